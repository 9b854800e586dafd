// Feeds arbitrary bytes to the PNG decoder and, for the images it accepts, checks the bitmap's
// shape and reads every pixel, so that a wrong size shows up as an out-of-bounds read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/graphics/CGImagePNG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CGImageDecodeResult result = CGImageCreateWithPNGData(data, size);
  if (!result.image) {
    if (result.error.empty()) std::abort();
    return 0;
  }
  const CGImage& image = *result.image;
  if (!result.error.empty() || image.width() == 0 || image.height() == 0 ||
      image.width() > kCGImagePNGMaxDimension || image.height() > kCGImagePNGMaxDimension) {
    std::abort();
  }
  unsigned sum = 0;
  const uint8_t* pixels = image.data();
  for (size_t i = 0; i < image.bytesPerRow() * image.height(); ++i)
    sum += pixels[i];
  volatile unsigned keep = sum;  // the reads must not be optimised away
  (void)keep;
  return 0;
}
