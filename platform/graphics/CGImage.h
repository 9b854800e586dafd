#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/CGGeometry.h"

// An immutable bitmap: RGBA, 8 bits per channel, straight (not premultiplied) alpha, rows from
// top to bottom with no padding. Shared as std::shared_ptr<CGImage>, the platform's image
// reference; the pixels go when the last owner lets go.
class CGImage {
 public:
  // nullptr when a dimension is 0 or the buffer is not width x height x 4 bytes.
  static std::shared_ptr<CGImage> createWithRGBA(std::size_t width, std::size_t height,
                                                 std::vector<uint8_t> rgba);

  CGImage(const CGImage&) = delete;
  CGImage& operator=(const CGImage&) = delete;

  std::size_t width() const { return width_; }
  std::size_t height() const { return height_; }
  std::size_t bytesPerRow() const { return width_ * 4; }
  const uint8_t* data() const { return rgba_.data(); }
  // 0xRRGGBBAA; an NSException for a pixel outside the bitmap.
  uint32_t pixelAt(std::size_t x, std::size_t y) const;

 private:
  CGImage(std::size_t width, std::size_t height, std::vector<uint8_t> rgba);

  std::size_t width_;
  std::size_t height_;
  std::vector<uint8_t> rgba_;
};

// 0 for nullptr.
std::size_t CGImageGetWidth(const std::shared_ptr<CGImage>& image);
std::size_t CGImageGetHeight(const std::shared_ptr<CGImage>& image);

// A copy of the pixels inside the rectangle (in pixels, origin at the top left). The rectangle
// is first rounded outward to whole pixels, so slices with fractional edges may share a
// column, and then clipped to the bitmap. nullptr when nothing is left, for a nullptr image,
// and for a rectangle with a NaN or infinite value.
std::shared_ptr<CGImage> CGImageCreateWithImageInRect(const std::shared_ptr<CGImage>& image,
                                                      CGRect rect);
