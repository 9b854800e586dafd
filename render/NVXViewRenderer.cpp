#include "render/NVXViewRenderer.h"

#include <cairo.h>

#include <cmath>

#include "platform/foundation/NSLog.h"
#include "platform/graphics/CGImagePNG.h"
#include "platform/uikit/UIWindow.h"
#include "render/NVXBaseMapData.h"
#include "render/NVXCairoSurface.h"
#include "render/NVXMapWays.h"
#include "render/NVXViewTreePainter.h"

namespace {

// Screens go up to 3; beyond a few the pixels would only cost memory.
double sanitisedScale(double scale) {
  return std::isfinite(scale) && scale > 0 ? std::min(scale, 8.0) : 1;
}

// The window's size in pixels, or 0 x 0 for a window with no finite area.
void pixelSize(const UIWindow& window, double scale, int& width, int& height) {
  CGSize size = window.bounds().size;
  width = height = 0;
  if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) ||
      !std::isfinite(size.height)) {
    return;
  }
  double w = std::ceil(size.width * scale - 1e-9), h = std::ceil(size.height * scale - 1e-9);
  if (w > 32768 || h > 32768) return;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
}

}  // namespace

struct NVXViewRenderer::Impl {
  explicit Impl(double scale) : painter(scale) {
    painter.maps().setBaseMapData(
        NVXBaseMapData::dataWithSources(NVXBaseMapData::defaultSources()));
    painter.maps().setMapWays(NVXMapWays::defaultWays());
  }

  void draw(cairo_surface_t* surface, const UIWindow& window, double time) {
    cairo_t* cr = cairo_create(surface);
    // Behind every view: black, as the platform's screen is, where no opaque view hides it.
    painter.fillUncoveredArea(cr, window, time, UIColor{0, 0, 0, 1});
    painter.drawWindow(cr, window, time);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    painter.endFrame();
  }

  NVXViewTreePainter painter;
  // Reused from frame to frame while the size stays.
  NVXCairoSurfaceRef frame;
};

NVXViewRenderer::NVXViewRenderer(double scale)
    : impl_(std::make_unique<Impl>(sanitisedScale(scale))) {}

NVXViewRenderer::~NVXViewRenderer() = default;

double NVXViewRenderer::scale() const {
  return impl_->painter.scale();
}

std::shared_ptr<CGImage> NVXViewRenderer::renderWindow(const UIWindow& window, double time) {
  int width, height;
  pixelSize(window, scale(), width, height);
  if (width == 0) {
    NSLog("NVXViewRenderer: the window has no area to render: " +
          NSStringFromCGRect(window.bounds()));
    return nullptr;
  }
  auto& frame = impl_->frame;
  if (!frame || cairo_image_surface_get_width(frame.get()) != width ||
      cairo_image_surface_get_height(frame.get()) != height) {
    frame = NVXCairoSurfaceAdopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (!frame) {
      NSLog("NVXViewRenderer: no memory for a frame of " + std::to_string(width) + " x " +
            std::to_string(height) + " pixels");
      return nullptr;
    }
  }
  impl_->draw(frame.get(), window, time);
  return NVXCGImageCreateWithCairoSurface(frame.get());
}

void NVXViewRenderer::renderWindowIntoBGRA(const UIWindow& window, double time, uint8_t* pixels,
                                           int width, int height, int stride) {
  if (!pixels || width <= 0 || height <= 0 || stride % 4 != 0 || stride / 4 < width ||
      width > 32767 || height > 32767) {
    NSLog("NVXViewRenderer: cannot render into a buffer of " + std::to_string(width) + " x " +
          std::to_string(height) + " pixels with a stride of " + std::to_string(stride) + " bytes" +
          (pixels ? "" : " (no buffer)"));
    return;
  }
  auto surface = NVXCairoSurfaceAdopt(
      cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride));
  if (!surface) {
    NSLog("NVXViewRenderer: Cairo refused the buffer");
    return;
  }
  impl_->draw(surface.get(), window, time);
}

std::string NVXViewRenderer::writePNG(const std::shared_ptr<CGImage>& image,
                                      const std::string& path) {
  if (!image) return "no image to write to " + path;
  return CGImageWritePNGFile(image, path);
}

void NVXViewRenderer::setPlaceDotProvider(NVXPlaceDotProvider provider) {
  impl_->painter.maps().dots().setProvider(std::move(provider));
}

void NVXViewRenderer::setBaseMapData(std::shared_ptr<NVXBaseMapData> data) {
  impl_->painter.maps().setBaseMapData(std::move(data));
}

std::shared_ptr<NVXBaseMapData> NVXViewRenderer::baseMapData() const {
  return impl_->painter.maps().baseMapData();
}

void NVXViewRenderer::setMapWays(std::shared_ptr<const NVXMapWays> ways) {
  impl_->painter.maps().setMapWays(std::move(ways));
}

std::shared_ptr<const NVXMapWays> NVXViewRenderer::mapWays() const {
  return impl_->painter.maps().mapWays();
}

NVXMapTileCacheStatistics NVXViewRenderer::tileCacheStatistics() const {
  auto& maps = impl_->painter.maps();
  auto& cache = maps.tileCache();
  return {cache.drawCount(), cache.count(), cache.byteCount(), maps.prefetcher().drawCount()};
}

void NVXViewRenderer::setPrefetchesMapTiles(bool prefetches) {
  impl_->painter.maps().setPrefetchesTiles(prefetches);
}

void NVXViewRenderer::waitForPrefetchedMapTiles() {
  impl_->painter.maps().prefetcher().waitUntilIdle();
}

// Fontconfig keeps the values of its patterns behind pointers stored as offsets, which the leak
// sanitizer cannot follow: the fonts loaded once per process would be reported as lost. Here,
// in the file every program that renders links, so that sanitized builds of the tests and the
// demo read the suppression by default.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
