#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/graphics/CGImage.h"
#include "render/NVXCairoSurface.h"

// The Cairo surfaces of the bitmaps drawn lately, so that an icon is converted once rather
// than on every frame. An entry goes with its bitmap (held weakly) or after a few frames
// without use.
class NVXImageSurfaceCache {
 public:
  // nullptr for a nullptr bitmap.
  cairo_surface_t* surfaceForImage(const std::shared_ptr<CGImage>& image);
  // Drops what was not used in the last kKeptFrames frames.
  void endFrame();
  std::size_t count() const { return entries_.size(); }

  static constexpr uint64_t kKeptFrames = 120;

 private:
  struct Entry {
    std::weak_ptr<CGImage> image;
    NVXCairoSurfaceRef surface;
    uint64_t lastUsedFrame = 0;
  };
  std::unordered_map<const CGImage*, Entry> entries_;
  uint64_t frame_ = 0;
};
