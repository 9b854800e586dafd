/*
 * Replaces the platform's text measure with one that takes widths from the renderer and heights
 * from the default estimate. The callback holds a bare pointer to text_, so the destructor must
 * put the old measure back before that member is destroyed.
 */
#include "render/NVXFontTextMeasure.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "render/NVXTextRenderer.h"

NVXFontTextMeasure::NVXFontTextMeasure() : text_(std::make_unique<NVXTextRenderer>(1)) {
  if (!text_->hasFonts()) return;
  NVXTextRenderer* text = text_.get();
  previous_ = UITextMeasureSetMeasurer([text](const std::string& string, const UIFont& font) {
    CGSize estimate = UITextMeasureDefault(string, font);
    double widest = 0;
    std::string_view rest(string);
    // Measures line by line, since the widest one sets the width; empty lines add nothing.
    while (true) {
      std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      if (!line.empty()) widest = std::max(widest, text->sizeOfText(std::string(line), font).width);
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    return CGSizeMake(std::ceil(widest), estimate.height);
  });
  installed_ = true;
}

NVXFontTextMeasure::~NVXFontTextMeasure() {
  if (installed_) UITextMeasureSetMeasurer(std::move(previous_));
}
