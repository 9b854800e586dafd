#pragma once

#include <memory>

#include "platform/uikit/UITextMeasure.h"

class NVXTextRenderer;

// While it lives, the platform measures text in the fonts the renderer draws with, so that
// labels, titles and rows are laid out for the room their drawn text takes (the platform's own
// measure is a fixed estimate). Widths are the real ones, rounded up; heights stay the fonts'
// line heights, as the layout expects. Installed only when the fonts are there; the measure
// that was installed before comes back when it goes. Main thread only, like layout.
class NVXFontTextMeasure {
 public:
  NVXFontTextMeasure();
  ~NVXFontTextMeasure();
  NVXFontTextMeasure(const NVXFontTextMeasure&) = delete;
  NVXFontTextMeasure& operator=(const NVXFontTextMeasure&) = delete;

  bool isInstalled() const { return installed_; }

 private:
  std::unique_ptr<NVXTextRenderer> text_;
  UITextMeasurer previous_;
  bool installed_ = false;
};
