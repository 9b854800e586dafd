#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CGImage;
class UIWindow;
class NVXPlacesAreaQuery;
class NVXFontTextMeasure;
class NVXViewRenderer;

// The demo's pixels: the renderer when the program was built with it, else nothing (a
// scripted session still runs; only screenshots and frames are refused). While it lives, text
// is laid out with the renderer's fonts (NVXFontTextMeasure). Maps show the places
// of the area query as dots (NVXDemoPlaceDots); none without one.
class NVXDemoFrameRenderer {
 public:
  static bool isAvailable();
  // What to tell a person who asked for pixels from a build without the renderer.
  static const char* unavailableReason();

  // Pixels per point of the frames. `placeDots` may be null.
  NVXDemoFrameRenderer(double scale, std::shared_ptr<NVXPlacesAreaQuery> placeDots);
  ~NVXDemoFrameRenderer();
  NVXDemoFrameRenderer(const NVXDemoFrameRenderer&) = delete;
  NVXDemoFrameRenderer& operator=(const NVXDemoFrameRenderer&) = delete;

  double scale() const { return scale_; }
  // The window's frame at the time (on the main run loop's clock); nullptr without renderer.
  std::shared_ptr<CGImage> render(const UIWindow& window, double time);
  // Into premultiplied BGRA rows (an SDL ARGB8888 streaming texture); false without renderer.
  bool renderIntoBGRA(const UIWindow& window, double time, uint8_t* pixels, int width, int height,
                      int stride);
  // Renders and writes a PNG. Returns an empty string on success, else the reason.
  std::string writePNG(const UIWindow& window, double time, const std::string& path);

 private:
  double scale_;
  std::unique_ptr<NVXFontTextMeasure> measure_;
  std::unique_ptr<NVXViewRenderer> renderer_;
};
