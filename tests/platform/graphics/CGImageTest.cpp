/*
 * These tests pin down how a bitmap is created, read and cropped. Most crop tests use a bitmap
 * whose pixels encode their own coordinates, so checking two opposite corners shows both where a
 * crop began and how far it reached. Creation and cropping report bad input with a null result,
 * whereas reading a pixel out of range throws.
 */
#include "platform/graphics/CGImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/foundation/NSException.h"

namespace {

// A bitmap whose pixel (x, y) is 0xXXYY80FF, so any pixel names its own place.
std::shared_ptr<CGImage> labelledBitmap(std::size_t width, std::size_t height) {
  // Coordinates are stored in single bytes, so sizes above 256 would repeat labels.
  std::vector<uint8_t> rgba;
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      rgba.insert(rgba.end(), {uint8_t(x), uint8_t(y), 0x80, 0xFF});
    }
  }
  return CGImage::createWithRGBA(width, height, std::move(rgba));
}

// Must produce the same layout as labelledBitmap: label(6, 7) is 0x060780FF.
uint32_t label(std::size_t x, std::size_t y) {
  return uint32_t(x) << 24 | uint32_t(y) << 16 | 0x80FF;
}

TEST(CGImage, HoldsAnRGBABitmapOfTheGivenSize) {
  auto image = CGImage::createWithRGBA(2, 1, {1, 2, 3, 4, 5, 6, 7, 0});
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 2u);
  EXPECT_EQ(image->height(), 1u);
  EXPECT_EQ(image->bytesPerRow(), 8u);
  EXPECT_EQ(image->pixelAt(0, 0), 0x01020304u);
  // Colour under zero alpha is returned unchanged.
  EXPECT_EQ(image->pixelAt(1, 0), 0x05060700u);
  EXPECT_EQ(image->data()[4], 5);
  EXPECT_EQ(CGImageGetWidth(image), 2u);
  EXPECT_EQ(CGImageGetHeight(image), 1u);
  EXPECT_EQ(CGImageGetWidth(nullptr), 0u);
  EXPECT_EQ(CGImageGetHeight(nullptr), 0u);
  // Width and height are themselves out of range: the last valid pixel here is (1, 0).
  EXPECT_THROW(image->pixelAt(2, 0), NSException);
  EXPECT_THROW(image->pixelAt(0, 1), NSException);
}

TEST(CGImage, RefusesABufferThatDoesNotMatch) {
  // 2 x 2 pixels need exactly 16 bytes, so one too few and one too many are both refused.
  EXPECT_EQ(CGImage::createWithRGBA(2, 2, std::vector<uint8_t>(15)), nullptr);
  EXPECT_EQ(CGImage::createWithRGBA(2, 2, std::vector<uint8_t>(17)), nullptr);
  EXPECT_EQ(CGImage::createWithRGBA(0, 2, {}), nullptr);
  EXPECT_EQ(CGImage::createWithRGBA(2, 0, {}), nullptr);
  // width x height x 4 wraps around to 0 here.
  const std::size_t half = std::size_t(1) << (std::numeric_limits<std::size_t>::digits / 2);
  // With a 64-bit size_t this is 2^32 x 2^30 x 4 = 2^64. The wrapped product equals the empty
  // buffer's size, so comparing sizes alone would accept it.
  EXPECT_EQ(CGImage::createWithRGBA(half, half / 4, {}), nullptr);
}

TEST(CGImageCreateWithImageInRect, SlicesASpriteSheetRoundingOutward) {
  // 32 slices of a 100-pixel sheet are 3.125 pixels wide; neighbours may share a column.
  auto sheet = labelledBitmap(100, 2);
  const double width = double(100.0f / 32.0f);
  struct Case {
    int slice;
    std::size_t firstColumn, columns;
  };
  // The left edge rounds down and the right edge up: slice 1 covers 3.125 to 6.25, so columns 3 to
  // 6, sharing column 3 with slice 0. Slice 7 ends exactly at 25 and takes no extra column.
  const Case cases[] = {{0, 0, 4}, {1, 3, 4}, {2, 6, 4}, {7, 21, 4}, {8, 25, 4}, {31, 96, 4}};
  for (const auto& c : cases) {
    auto icon = CGImageCreateWithImageInRect(sheet, CGRectMake(c.slice * width, 0, width, 2));
    ASSERT_NE(icon, nullptr) << c.slice;
    EXPECT_EQ(icon->width(), c.columns) << c.slice;
    EXPECT_EQ(icon->height(), 2u) << c.slice;
    EXPECT_EQ(icon->pixelAt(0, 0), label(c.firstColumn, 0)) << c.slice;
    EXPECT_EQ(icon->pixelAt(c.columns - 1, 1), label(c.firstColumn + c.columns - 1, 1)) << c.slice;
  }
}

TEST(CGImageCreateWithImageInRect, ClipsToTheBitmap) {
  auto image = labelledBitmap(4, 4);
  struct Case {
    const char* name;
    CGRect rect;
    std::size_t x, y, width, height;
  };
  // Edges are rounded outward and clipped: -2.5 + 5 = 2.5 gives columns 0 to 2. A negative size
  // extends back from the origin, so x = 3 with width -2 covers columns 1 and 2.
  const Case cases[] = {
      {"inside", CGRectMake(1, 1, 2, 2), 1, 1, 2, 2},
      {"whole", CGRectMake(0, 0, 4, 4), 0, 0, 4, 4},
      {"partly outside, fractional", CGRectMake(-2.5, -1, 5, 3.2), 0, 0, 3, 3},
      {"larger on every side", CGRectMake(-10, -10, 100, 100), 0, 0, 4, 4},
      {"negative size", CGRectMake(3, 3, -2, -1), 1, 2, 2, 1},
      {"a sliver becomes a pixel", CGRectMake(2.4, 0.5, 0.1, 0.1), 2, 0, 1, 1},
  };
  for (const auto& c : cases) {
    auto part = CGImageCreateWithImageInRect(image, c.rect);
    ASSERT_NE(part, nullptr) << c.name;
    EXPECT_EQ(part->width(), c.width) << c.name;
    EXPECT_EQ(part->height(), c.height) << c.name;
    EXPECT_EQ(part->pixelAt(0, 0), label(c.x, c.y)) << c.name;
    EXPECT_EQ(part->pixelAt(c.width - 1, c.height - 1),
              label(c.x + c.width - 1, c.y + c.height - 1))
        << c.name;
  }
}

TEST(CGImageCreateWithImageInRect, GivesNothingWhenNothingIsLeft) {
  auto image = labelledBitmap(4, 4);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Rectangles that merely touch an edge share no pixel with the bitmap. NaN and infinity need
  // refusing before conversion to integers, which is undefined for them; an infinite width is not
  // clipped as a large finite one is.
  const std::pair<const char*, CGRect> cases[] = {
      {"entirely outside", CGRectMake(10, 10, 5, 5)},
      {"left of the bitmap", CGRectMake(-5, 0, 5, 4)},
      {"touching the right edge", CGRectMake(4, 0, 2, 2)},
      {"zero size", CGRectMake(1, 1, 0, 0)},
      {"NaN origin", CGRectMake(nan, 0, 2, 2)},
      {"NaN size", CGRectMake(0, 0, 2, nan)},
      {"infinite size", CGRectMake(0, 0, inf, 2)},
      {"null rectangle", CGRectNull},
  };
  for (const auto& [name, rect] : cases) {
    EXPECT_EQ(CGImageCreateWithImageInRect(image, rect), nullptr) << name;
  }
  EXPECT_EQ(CGImageCreateWithImageInRect(nullptr, CGRectMake(0, 0, 1, 1)), nullptr);
}

TEST(CGImageCreateWithImageInRect, TheCropOutlivesItsSource) {
  auto sheet = labelledBitmap(8, 8);
  // Observes the sheet without owning it, so expiry after the reset proves that the crop holds no
  // reference to its source.
  std::weak_ptr<CGImage> watch = sheet;
  auto part = CGImageCreateWithImageInRect(sheet, CGRectMake(5, 6, 2, 2));
  sheet.reset();
  EXPECT_TRUE(watch.expired());
  ASSERT_NE(part, nullptr);
  // Read after the source is gone, so the crop must have its own pixels: (5 + 1, 6 + 1) in the
  // sheet.
  EXPECT_EQ(part->pixelAt(1, 1), label(6, 7));
}

}  // namespace
