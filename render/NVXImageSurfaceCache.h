#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/graphics/CGImage.h"
#include "render/NVXCairoSurface.h"

// The Cairo surfaces of the bitmaps drawn lately, so that an icon is converted once rather
// than on every frame, and of the bitmaps as they were shown scaled or turned, so that a
// scaled icon is filtered once rather than on every frame. An entry goes with its bitmap
// (held weakly) or after some frames without use.
class NVXImageSurfaceCache {
 public:
  // nullptr for a nullptr bitmap.
  cairo_surface_t* surfaceForImage(const std::shared_ptr<CGImage>& image);

  // How a bitmap is shown: turned (the orientation's number) and scaled into a surface of
  // whole pixels, as NVXPixelPlacement places its rectangle.
  struct ShownKey {
    const CGImage* image = nullptr;
    int orientation = 0;
    NVXPixelKey pixels;
    friend bool operator==(const ShownKey&, const ShownKey&) = default;
  };
  // The surface of the bitmap shown so: the cached one, or a transparent one of the key's size
  // that `draw` draws into now (in device pixels from its top left). nullptr for a nullptr
  // bitmap or a surface that cannot be made.
  cairo_surface_t* shownSurface(const std::shared_ptr<CGImage>& image, const ShownKey& key,
                                const std::function<void(cairo_t*)>& draw);

  // Drops what was not used lately (shown surfaces sooner: a moving or resizing image makes a
  // new one on every frame).
  void endFrame();
  std::size_t count() const { return entries_.size(); }
  std::size_t shownCount() const { return shown_.size(); }

  static constexpr uint64_t kKeptFrames = 120;
  static constexpr uint64_t kKeptShownFrames = 2;

 private:
  struct Entry {
    std::weak_ptr<CGImage> image;
    NVXCairoSurfaceRef surface;
    uint64_t lastUsedFrame = 0;
  };
  struct ShownKeyHash {
    std::size_t operator()(const ShownKey& k) const;
  };
  std::unordered_map<const CGImage*, Entry> entries_;
  std::unordered_map<ShownKey, Entry, ShownKeyHash> shown_;
  uint64_t frame_ = 0;
};
