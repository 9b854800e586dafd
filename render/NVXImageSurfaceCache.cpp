/*
 * Keeps two maps of surfaces, one of converted bitmaps and one of bitmaps as shown, both aged by
 * the counter frame_. Lookups stamp an entry with the current frame, and endFrame, meant to run
 * once per frame, drops old entries and then advances the counter. The returned pointers are
 * borrowed and last no longer than their entry.
 */
#include "render/NVXImageSurfaceCache.h"

cairo_surface_t* NVXImageSurfaceCache::surfaceForImage(const std::shared_ptr<CGImage>& image) {
  if (!image) return nullptr;
  auto it = entries_.find(image.get());
  // The same address may belong to a new bitmap once the old one is gone.
  if (it != entries_.end() && it->second.image.lock() != image) {
    entries_.erase(it);
    it = entries_.end();
  }
  if (it == entries_.end()) {
    // A failed conversion is stored too, as a nullptr surface, so it is not tried again on every
    // frame.
    Entry entry{image, NVXCairoSurfaceCreateWithCGImage(*image), frame_};
    it = entries_.emplace(image.get(), std::move(entry)).first;
  }
  it->second.lastUsedFrame = frame_;
  return it->second.surface.get();
}

std::size_t NVXImageSurfaceCache::ShownKeyHash::operator()(const ShownKey& k) const {
  uint64_t h = (reinterpret_cast<uintptr_t>(k.image) ^ static_cast<uint64_t>(k.orientation)) *
               1099511628211ull;
  h = k.pixels.mixedInto(h);
  return static_cast<std::size_t>(h ^ (h >> 29));
}

cairo_surface_t* NVXImageSurfaceCache::shownSurface(const std::shared_ptr<CGImage>& image,
                                                    const ShownKey& key,
                                                    const std::function<void(cairo_t*)>& draw) {
  // The key's bitmap must be the one passed in, because the entry's weak reference is checked
  // against it on later lookups.
  if (!image || key.image != image.get() || key.pixels.width <= 0 || key.pixels.height <= 0)
    return nullptr;
  auto it = shown_.find(key);
  if (it != shown_.end() && it->second.image.lock() != image) {
    shown_.erase(it);
    it = shown_.end();
  }
  if (it == shown_.end()) {
    auto surface = NVXCairoSurfaceAdopt(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, key.pixels.width, key.pixels.height));
    // Nothing is stored on failure, so the next call tries again.
    if (!surface) return nullptr;
    cairo_t* cr = cairo_create(surface.get());
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    it = shown_.emplace(key, Entry{image, std::move(surface), frame_}).first;
  }
  it->second.lastUsedFrame = frame_;
  return it->second.surface.get();
}

void NVXImageSurfaceCache::endFrame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    bool stale = frame_ - it->second.lastUsedFrame >= kKeptFrames || it->second.image.expired();
    it = stale ? entries_.erase(it) : std::next(it);
  }
  for (auto it = shown_.begin(); it != shown_.end();) {
    // A surface last used in frame 10 survives the ends of frames 10 and 11 and goes at the end of
    // frame 12.
    bool stale =
        frame_ - it->second.lastUsedFrame >= kKeptShownFrames || it->second.image.expired();
    it = stale ? shown_.erase(it) : std::next(it);
  }
  ++frame_;
}
