/*
 * Creates fixed RGBA bitmaps, reads single pixels and cuts out rectangles. Both ways to a bitmap
 * end in createWithRGBA, which calls the private constructor only after its size check, so the
 * other code can compute byte offsets from width and height alone. The free functions accept a
 * nullptr image.
 */
#include "platform/graphics/CGImage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSString.h"

CGImage::CGImage(std::size_t width, std::size_t height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {}

std::shared_ptr<CGImage> CGImage::createWithRGBA(std::size_t width, std::size_t height,
                                                 std::vector<uint8_t> rgba) {
  if (width == 0 || height == 0) return nullptr;
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  // Dividing first keeps the test itself from overflowing; once it passes, width * height * 4 fits
  // in size_t. A 2 x 3 bitmap needs exactly 24 bytes.
  if (width > kMax / 4 / height || rgba.size() != width * height * 4) return nullptr;
  return std::shared_ptr<CGImage>(new CGImage(width, height, std::move(rgba)));
}

uint32_t CGImage::pixelAt(std::size_t x, std::size_t y) const {
  if (x >= width_ || y >= height_) {
    NSException::raise(
        NSRangeException,
        NSStringWithFormat("pixel (%@, %@) is outside a %@ x %@ bitmap", x, y, width_, height_));
  }
  const uint8_t* p = rgba_.data() + y * bytesPerRow() + x * 4;
  // Bytes 11 22 33 44 (hex) give 0x11223344. The casts come before the shifts so that a red value
  // of 0x80 or more never reaches the sign bit of an int.
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::size_t CGImageGetWidth(const std::shared_ptr<CGImage>& image) {
  return image ? image->width() : 0;
}

std::size_t CGImageGetHeight(const std::shared_ptr<CGImage>& image) {
  return image ? image->height() : 0;
}

std::shared_ptr<CGImage> CGImageCreateWithImageInRect(const std::shared_ptr<CGImage>& image,
                                                      CGRect rect) {
  if (!image) return nullptr;
  // NaN would slip through the "< 1" tests below, and converting it to size_t is undefined.
  for (double v : {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}) {
    if (!std::isfinite(v)) return nullptr;
  }
  CGRect whole = CGRectIntegral(rect);
  CGRect bounds =
      CGRectMake(0, 0, static_cast<double>(image->width()), static_cast<double>(image->height()));
  CGRect clipped = CGRectIntersection(whole, bounds);
  // For x 1.5 and width 2, rounding outward gives columns 1 to 3; a bitmap 3 pixels wide leaves
  // columns 1 and 2.
  if (CGRectIsNull(clipped) || clipped.size.width < 1 || clipped.size.height < 1) return nullptr;

  // Whole numbers within the bitmap from here on.
  auto left = static_cast<std::size_t>(clipped.origin.x);
  auto top = static_cast<std::size_t>(clipped.origin.y);
  auto width = static_cast<std::size_t>(clipped.size.width);
  auto height = static_cast<std::size_t>(clipped.size.height);
  std::vector<uint8_t> pixels(width * height * 4);
  for (std::size_t row = 0; row < height; ++row) {
    const uint8_t* source = image->data() + (top + row) * image->bytesPerRow() + left * 4;
    std::copy(source, source + width * 4, pixels.data() + row * width * 4);
  }
  return CGImage::createWithRGBA(width, height, std::move(pixels));
}
