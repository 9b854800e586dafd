/*
 * Renders the window once with a renderer made for this call and writes the image out as PNG.
 */
#include "desktop/NVXWindowImage.h"

#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UIWindow.h"
#include "render/NVXViewRenderer.h"

std::string NVXWriteWindowPNG(const UIWindow& window, const std::string& path, double scale) {
  if (!(scale > 0)) return "the scale must be positive";
  NVXViewRenderer renderer(scale);
  // Running animations are drawn as they stand at this time.
  auto image = renderer.renderWindow(window, NSRunLoop::mainRunLoop().currentTime());
  if (!image) return "the window has no area to draw";
  return NVXViewRenderer::writePNG(image, path);
}
