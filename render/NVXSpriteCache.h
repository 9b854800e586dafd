#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "platform/graphics/CGGeometry.h"
#include "render/NVXCairoSurface.h"

// Small vector drawings that look the same from frame to frame (a control's glyph, a badge),
// kept as images of the device pixels they cover: drawn once, then copied. An image is made
// again when the drawing's look, its size or its position within a pixel changes, so the
// copy shows the pixels the drawing itself would. Main thread only.
class NVXSpriteCache {
 public:
  // What tells one drawing of a kind from another: its colour and alpha, a count, a radius...
  using Look = std::array<double, 6>;
  using Drawing = std::function<void(cairo_t*, CGRect)>;
  // Beyond this many pixels a drawing is drawn directly rather than kept.
  static constexpr double kMaximumPixels = 512.0 * 512.0;
  static constexpr uint64_t kKeptFrames = 30;

  // Draws `drawing` (which draws into the rectangle it is given, in user space, and stays
  // inside it) at the rectangle of the context's user space.
  void draw(cairo_t* cr, int kind, const Look& look, CGRect rect, const Drawing& drawing);
  void endFrame();
  std::size_t count() const { return sprites_.size(); }

 private:
  struct Key {
    int kind = 0;
    Look look{};
    double scaleX = 0, scaleY = 0;
    NVXPixelKey pixels;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Sprite {
    NVXCairoSurfaceRef image;
    uint64_t lastUsedFrame = 0;
  };
  std::unordered_map<Key, Sprite, KeyHash> sprites_;
  uint64_t frame_ = 0;
};
