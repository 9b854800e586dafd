/*
 * Measures text through one process-wide replaceable function, falling back to fixed advances per
 * character when none is installed. UITextMeasure looks the function up on each call, so a change
 * affects later measurements but not sizes already computed.
 */
#include "platform/uikit/UITextMeasure.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSUnicode.h"

namespace {

UITextMeasurer& installedMeasurer() {
  static UITextMeasurer measurer;
  return measurer;
}

bool isWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

CGSize UITextMeasureDefault(const std::string& text, const UIFont& font) {
  if (text.empty()) return CGSizeZero;
  double widest = 0, line = 0;
  int lines = 1;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = NSUnicodeDecodeUTF8(text, i);
    if (c == '\n') {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
      continue;
    }
    line += font.pointSize * (c == ' ' ? 0.3 : isWide(c) ? 1.0 : 0.55);
  }
  widest = std::max(widest, line);
  // At 12 points "ab" is 2 * 6.6 = 13.2 wide and is reported as 14; rounding happens once, on the
  // widest line, not per character.
  return CGSizeMake(std::ceil(widest), std::ceil(font.lineHeight() * lines));
}

CGSize UITextMeasure(const std::string& text, const UIFont& font) {
  const auto& measurer = installedMeasurer();
  return measurer ? measurer(text, font) : UITextMeasureDefault(text, font);
}

UITextMeasurer UITextMeasureSetMeasurer(UITextMeasurer measurer) {
  // The moved-from function has an unspecified state until the next line assigns it.
  auto previous = std::move(installedMeasurer());
  installedMeasurer() = std::move(measurer);
  return previous;
}
