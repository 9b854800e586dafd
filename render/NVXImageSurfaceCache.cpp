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
    Entry entry{image, NVXCairoSurfaceCreateWithCGImage(*image), frame_};
    it = entries_.emplace(image.get(), std::move(entry)).first;
  }
  it->second.lastUsedFrame = frame_;
  return it->second.surface.get();
}

void NVXImageSurfaceCache::endFrame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    bool stale = frame_ - it->second.lastUsedFrame >= kKeptFrames || it->second.image.expired();
    it = stale ? entries_.erase(it) : std::next(it);
  }
  ++frame_;
}
