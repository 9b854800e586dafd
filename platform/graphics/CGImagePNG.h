#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/CGImage.h"

// A decoded bitmap, or why there is none (the error is then not empty).
struct CGImageDecodeResult {
  std::shared_ptr<CGImage> image;
  std::string error;
};

// The largest width and height a PNG may declare; larger ones are refused before any pixel
// memory is taken.
inline constexpr std::size_t kCGImagePNGMaxDimension = 16384;

// Decodes a PNG of any colour type and bit depth (palette, grey, 16-bit, transparency chunk,
// interlaced) to 8-bit RGBA. Errors say whether the data is not a PNG, truncated, corrupt or
// too large.
CGImageDecodeResult CGImageCreateWithPNGData(const uint8_t* data, std::size_t size);
// The same for a file; errors start with the path.
CGImageDecodeResult CGImageCreateWithPNGFile(const std::string& path);

// Writes the bitmap as an 8-bit RGBA PNG. Returns an empty string on success, else the reason;
// a failed write leaves no file behind.
std::string CGImageWritePNGFile(const std::shared_ptr<CGImage>& image, const std::string& path);
