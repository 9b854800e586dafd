#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/foundation/NSAttributedString.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIFont.h"

// One character (a code point) as set: its range in UTF-16 units, its box (as tall as its line)
// and the line it is on. A line break is a glyph of zero width at the end of its line.
struct UITextLayoutGlyph {
  char32_t character = 0;
  NSRange range;
  CGRect rect;
  std::size_t line = 0;
};

// One line: its glyphs (first and count) and its box, as wide as the text it shows (trailing
// spaces left out) and as tall as the tallest font on it.
struct UITextLayoutLine {
  std::size_t firstGlyph = 0;
  std::size_t glyphCount = 0;
  NSRange range;
  CGRect rect;
};

// Where the characters of an attributed text lie in a text container of a width, in the
// container's coordinates.
//
// Each character is measured on its own with UITextMeasure in its run's font (the default font
// where a run sets none). Lines are filled greedily: a word goes on the line when it fits,
// otherwise it starts the next one; a word wider than a whole line is broken between
// characters; spaces may hang past the end of a line; '\n' ends a line. Ideographs, kana and
// hangul can break anywhere, as they do not separate words with spaces. Each line is as tall as
// the tallest line height on it, and there is always a line to hold the caret: an empty text,
// or a text ending in '\n', ends with an empty line. Lines are inset on both sides by the line
// fragment padding.
class UITextLayout {
 public:
  // An infinite (or NaN) width sets the text without wrapping; a width with no room left after
  // the padding puts each character on a line of its own.
  UITextLayout(const NSAttributedString& text, const UIFont& defaultFont, double width,
               double lineFragmentPadding);

  const std::vector<UITextLayoutGlyph>& glyphs() const { return glyphs_; }
  const std::vector<UITextLayoutLine>& lines() const { return lines_; }
  // The text's length in UTF-16 units.
  std::size_t length() const { return length_; }
  // The extent of the set text: the widest line plus the padding on both sides, by the height
  // of all lines. Not rounded.
  CGSize usedSize() const { return usedSize_; }

  // The character whose box holds the point, or nothing when the point lies on no character
  // (the padding, past the end of a line, above or below the text).
  std::optional<std::size_t> characterIndexAtPoint(CGPoint point) const;
  // The caret position nearest to the point: the line at its height (the first or last line
  // beyond the text), then the character boundary nearest along that line.
  std::size_t closestPositionToPoint(CGPoint point) const;
  // One rectangle per line that the range covers, the union of its characters' boxes there.
  std::vector<CGRect> rectsForRange(NSRange range) const;
  // The word around a character: a run of letters and digits, or the character alone when it
  // is a space, a punctuation mark or an ideograph. Clamped to the text.
  NSRange wordRangeAtIndex(std::size_t index) const;

 private:
  std::optional<std::size_t> glyphIndexForCharacter(std::size_t index) const;
  const UITextLayoutLine& lineAtHeight(double y) const;

  std::vector<UITextLayoutGlyph> glyphs_;
  std::vector<UITextLayoutLine> lines_;
  std::size_t length_ = 0;
  CGSize usedSize_;
};
