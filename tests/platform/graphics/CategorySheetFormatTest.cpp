// The place picker's category sheets, as committed in its bundle: the picker slices them into
// cells by index and anchors the red balloons by their tip, so a sheet of the wrong size, an
// empty or clipped cell, a tinted white icon or a tip off the anchor shows on screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGImagePNG.h"

namespace {

constexpr std::size_t kCategoryCount = 32;
constexpr std::size_t kCellWidthPoints = 32;
constexpr double kAnchorY = 0.843;

struct SheetCase {
  const char* file;
  std::size_t scale;
  std::size_t cellHeightPoints;
};

void PrintTo(const SheetCase& sheet, std::ostream* out) {
  *out << sheet.file;
}

constexpr SheetCase kWhiteSheets[] = {{"white_icons@2x.png", 2, 32}, {"white_icons@3x.png", 3, 32}};
constexpr SheetCase kRedSheets[] = {{"red_icons@2x.png", 2, 44}, {"red_icons@3x.png", 3, 44}};

std::string sourceDir() {
  if (const char* dir = std::getenv("NVX_SOURCE_DIR"); dir && *dir) return dir;
  return NVX_SOURCE_DIR;
}

struct Pixel {
  uint8_t r, g, b, a;
};

class CategorySheet : public testing::TestWithParam<SheetCase> {
 protected:
  void SetUp() override {
    std::string path =
        sourceDir() + "/placepicker/bundle/VorlenPlacePicker.bundle/" + GetParam().file;
    CGImageDecodeResult decoded = CGImageCreateWithPNGFile(path);
    ASSERT_NE(decoded.image, nullptr) << decoded.error;
    image_ = decoded.image;
    ASSERT_EQ(image_->width() % cellWidth(), 0u) << "not a whole number of cells";
    ASSERT_EQ(image_->width() / cellWidth(), kCategoryCount);
    ASSERT_EQ(image_->height(), GetParam().cellHeightPoints * GetParam().scale);
  }

  std::size_t cellWidth() const { return kCellWidthPoints * GetParam().scale; }
  std::size_t height() const { return image_->height(); }
  // (x, y) within the cell.
  Pixel pixel(std::size_t cell, std::size_t x, std::size_t y) const {
    const uint8_t* p = image_->data() + y * image_->bytesPerRow() + (cell * cellWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }

  std::shared_ptr<CGImage> image_;
};

bool isOpaque(Pixel p) {
  return p.a >= 128;
}
bool isRed(Pixel p) {
  return isOpaque(p) && p.r >= 96 && p.r >= 2 * p.g && p.r >= 2 * p.b;
}
bool isWhite(Pixel p) {
  return p.a == 255 && p.r >= 240 && p.g >= 240 && p.b >= 240;
}

TEST_P(CategorySheet, EveryCellHasArtworkClearOfItsEdges) {
  std::size_t w = cellWidth(), h = height();
  for (std::size_t cell = 0; cell < kCategoryCount; ++cell) {
    std::size_t opaque = 0;
    for (std::size_t y = 0; y < h; ++y) {
      for (std::size_t x = 0; x < w; ++x)
        opaque += isOpaque(pixel(cell, x, y));
    }
    // A glyph is far more than a speck: the thinnest covers over a tenth of the cell.
    EXPECT_GT(opaque, w * h / 20) << "cell " << cell;

    // Artwork touching the border was clipped, or bleeds into the neighbour when sliced.
    std::size_t touching = 0;
    for (std::size_t x = 0; x < w; ++x)
      touching += pixel(cell, x, 0).a != 0 || pixel(cell, x, h - 1).a != 0;
    for (std::size_t y = 0; y < h; ++y)
      touching += pixel(cell, 0, y).a != 0 || pixel(cell, w - 1, y).a != 0;
    EXPECT_EQ(touching, 0u) << "cell " << cell;
  }
}

INSTANTIATE_TEST_SUITE_P(White, CategorySheet, testing::ValuesIn(kWhiteSheets));
INSTANTIATE_TEST_SUITE_P(Red, CategorySheet, testing::ValuesIn(kRedSheets));

using WhiteCategorySheet = CategorySheet;

// Tinted at run time, so any colour but white would show through the tint.
TEST_P(WhiteCategorySheet, HoldsOnlyWhite) {
  std::size_t w = cellWidth(), h = height();
  for (std::size_t cell = 0; cell < kCategoryCount; ++cell) {
    std::size_t coloured = 0;
    for (std::size_t y = 0; y < h; ++y) {
      for (std::size_t x = 0; x < w; ++x) {
        Pixel p = pixel(cell, x, y);
        coloured += p.a != 0 && (p.r != 255 || p.g != 255 || p.b != 255);
      }
    }
    EXPECT_EQ(coloured, 0u) << "cell " << cell;
  }
}

INSTANTIATE_TEST_SUITE_P(White, WhiteCategorySheet, testing::ValuesIn(kWhiteSheets));

using RedCategorySheet = CategorySheet;

TEST_P(RedCategorySheet, BalloonTipSitsOnTheAnchorWithAGlyphInTheHead) {
  std::size_t w = cellWidth(), h = height();
  double tipY = kAnchorY * static_cast<double>(h);
  for (std::size_t cell = 0; cell < kCategoryCount; ++cell) {
    std::size_t lowestRedRow = 0, left = w, right = 0, glyph = 0;
    for (std::size_t y = 0; y < h; ++y) {
      for (std::size_t x = 0; x < w; ++x) {
        glyph += isWhite(pixel(cell, x, y));
        if (isRed(pixel(cell, x, y))) lowestRedRow = y;
      }
    }
    for (std::size_t x = 0; x < w; ++x) {
      if (isRed(pixel(cell, x, lowestRedRow))) left = std::min(left, x), right = x + 1;
    }
    // The lowest red row ends where the tip's point is, and is centred on the cell.
    EXPECT_NEAR(static_cast<double>(lowestRedRow + 1), tipY, 1.0) << "cell " << cell;
    EXPECT_NEAR((left + right) / 2.0, w / 2.0, 1.0) << "cell " << cell;
    EXPECT_GT(glyph, w * h / 50) << "cell " << cell << ": no white glyph in the head";

    // Below the tip there is at most its contact shadow.
    std::size_t belowShadow = 0;
    for (std::size_t y = static_cast<std::size_t>(tipY + 3.0 * GetParam().scale); y < h; ++y) {
      for (std::size_t x = 0; x < w; ++x)
        belowShadow += pixel(cell, x, y).a != 0;
    }
    EXPECT_EQ(belowShadow, 0u) << "cell " << cell;
  }
}

INSTANTIATE_TEST_SUITE_P(Red, RedCategorySheet, testing::ValuesIn(kRedSheets));

}  // namespace
