/*
 * Draws small vector pictures through a cache of pixel images, found by kind, look, scale and
 * pixel placement. draw either runs the drawing straight on the context or renders it once into an
 * image and copies that. The frame counter stamps a sprite when it is used, and endFrame, meant to
 * run once per frame, drops those left unused.
 */
#include "render/NVXSpriteCache.h"

#include <bit>
#include <cmath>

std::size_t NVXSpriteCache::KeyHash::operator()(const Key& k) const {
  uint64_t h = static_cast<uint64_t>(k.kind) * 0x9e3779b97f4a7c15ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (double v : k.look)
    mix(std::bit_cast<uint64_t>(v));
  mix(std::bit_cast<uint64_t>(k.scaleX));
  mix(std::bit_cast<uint64_t>(k.scaleY));
  h = k.pixels.mixedInto(h);
  return static_cast<std::size_t>(h ^ (h >> 29));
}

void NVXSpriteCache::draw(cairo_t* cr, int kind, const Look& look, CGRect rect,
                          const Drawing& drawing) {
  // Written as negations so that a NaN size draws nothing too.
  if (!(rect.size.width > 0) || !(rect.size.height > 0)) return;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  NVXPixelPlacement at = NVXPixelPlacementOfRect(cr, rect, NVXPixelRounding::Covering);
  bool keepable = at.upright && std::isfinite(at.left) && std::isfinite(at.top) &&
                  at.width * at.height <= kMaximumPixels;
  if (!keepable) {
    drawing(cr, rect);
    return;
  }
  Key key{kind, look, m.xx, m.yy, at.key()};
  auto it = sprites_.find(key);
  if (it == sprites_.end()) {
    auto image = NVXCairoSurfaceAdopt(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, key.pixels.width, key.pixels.height));
    if (!image) return;
    cairo_t* sc = cairo_create(image.get());
    cairo_matrix_t moved = m;
    // Brings the corner of the covered pixels to the image's origin; the scale stays.
    moved.x0 -= at.left;
    moved.y0 -= at.top;
    cairo_set_matrix(sc, &moved);
    drawing(sc, rect);
    cairo_destroy(sc);
    cairo_surface_flush(image.get());
    it = sprites_.emplace(key, Sprite{std::move(image), frame_}).first;
  }
  it->second.lastUsedFrame = frame_;
  NVXCopySurfaceOnPixels(cr, it->second.image.get(), at.left, at.top, at.width, at.height);
}

void NVXSpriteCache::endFrame() {
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    // A sprite last used in frame 10 goes at the end of frame 40.
    bool stale = frame_ - it->second.lastUsedFrame >= kKeptFrames;
    it = stale ? sprites_.erase(it) : std::next(it);
  }
  ++frame_;
}
