/*
 * Turns a window into an image, a caller's pixel buffer or a PNG file through one view renderer
 * made in the constructor. A build without the renderer compiles the same methods as refusals: a
 * null image, false or a reason text. writePNG goes through render, while the buffer path calls
 * the renderer directly.
 */
#include "demo/NVXDemoFrameRenderer.h"

#include <filesystem>

#include "demo/NVXDemoPlaceDots.h"
#include "platform/graphics/CGImagePNG.h"

// The build defines it to 1 when it links the renderer.
#ifndef NVX_DEMO_HAS_RENDERER
#define NVX_DEMO_HAS_RENDERER 0
#endif

#if NVX_DEMO_HAS_RENDERER
#include "render/NVXFontTextMeasure.h"
#include "render/NVXViewRenderer.h"
#else
// Only ever held as empty pointers in a build without the renderer.
class NVXViewRenderer {};
class NVXFontTextMeasure {};
#endif

bool NVXDemoFrameRenderer::isAvailable() {
  return NVX_DEMO_HAS_RENDERER != 0;
}

const char* NVXDemoFrameRenderer::unavailableReason() {
  return "screenshots, frames and the window need the renderer (library nvx_render), which "
         "this placepicker-demo was built without";
}

NVXDemoFrameRenderer::NVXDemoFrameRenderer(double scale,
                                           std::shared_ptr<NVXPlacesAreaQuery> placeDots)
    : scale_(scale) {
#if NVX_DEMO_HAS_RENDERER
  // The picker is laid out for the text as it is drawn.
  measure_ = std::make_unique<NVXFontTextMeasure>();
  renderer_ = std::make_unique<NVXViewRenderer>(scale);
  renderer_->setPlaceDotProvider(NVXDemoPlaceDots::providerForAreaQuery(std::move(placeDots)));
#else
  (void)placeDots;
#endif
}

// Defined here because unique_ptr needs the complete classes to delete them, and the header only
// declares them.
NVXDemoFrameRenderer::~NVXDemoFrameRenderer() = default;

std::shared_ptr<CGImage> NVXDemoFrameRenderer::render(const UIWindow& window, double time) {
#if NVX_DEMO_HAS_RENDERER
  return renderer_->renderWindow(window, time);
#else
  (void)window;
  (void)time;
  return nullptr;
#endif
}

bool NVXDemoFrameRenderer::renderIntoBGRA(const UIWindow& window, double time, uint8_t* pixels,
                                          int width, int height, int stride) {
#if NVX_DEMO_HAS_RENDERER
  renderer_->renderWindowIntoBGRA(window, time, pixels, width, height, stride);
  return true;
#else
  (void)window, (void)time, (void)pixels, (void)width, (void)height, (void)stride;
  return false;
#endif
}

std::string NVXDemoFrameRenderer::writePNG(const UIWindow& window, double time,
                                           const std::string& path) {
  // Asked first, so that the caller reads the build's reason and not the message for a null image.
  if (!isAvailable()) return unavailableReason();
  auto image = render(window, time);
  if (!image) return "the renderer drew nothing";
  // An error in making the folder is dropped, and the result comes from the PNG write alone. A
  // bare name such as shot.png has an empty parent path and needs no folder.
  std::error_code ignored;
  auto folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
  return CGImageWritePNGFile(image, path);
}
