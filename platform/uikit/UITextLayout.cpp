/*
 * Breaks an attributed text into lines once, in the constructor, and answers hit tests, caret
 * placement, selection rectangles and word lookups from the stored result. Construction runs in
 * passes: the characters are measured, words are filled into lines greedily, line heights are
 * taken, and then glyph and line boxes are written. That order matters, since a glyph's box needs
 * the final height and top of its line. The const queries rely on glyphs being in text order, on
 * their ranges joining without gaps, and on there being at least one line.
 */
#include "platform/uikit/UITextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/NSUnicode.h"
#include "platform/uikit/UITextMeasure.h"

namespace {

// Widths are sums of whole points; the slack only absorbs rounding of other measures.
constexpr double kFitSlack = 1e-9;

struct MeasuredCharacter {
  char32_t character;
  NSRange range;
  double width;
  double lineHeight;
};

bool isSpace(char32_t c) {
  return c == ' ' || c == '\t';
}

// Scripts written without spaces between words: a line may break before any of their characters.
bool breaksAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

bool isWordCharacter(char32_t c) {
  if (c < 0x80) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           c == '\'';
  }
  // No-break space, general punctuation and the replacement character are not letters.
  return c != 0xA0 && !(c >= 0x2000 && c <= 0x206F) && c != 0xFFFD && !breaksAnywhere(c);
}

// A measure installed by a renderer may return anything; a length that is not a finite,
// positive number takes no room.
double usableLength(double value) {
  return std::isfinite(value) && value > 0 ? value : 0;
}

// Walks the UTF-8 bytes, the UTF-16 offset and the runs forward together, so one pass serves all
// three. A character beyond U+FFFF takes two units: for "a" followed by U+1F600 the ranges are {0,
// 1} and {1, 2}.
std::vector<MeasuredCharacter> measureCharacters(const NSAttributedString& text,
                                                 const UIFont& defaultFont) {
  const std::string& s = text.string();
  const auto& runs = text.runs();
  std::vector<MeasuredCharacter> characters;
  characters.reserve(s.size());
  std::size_t run = 0;
  std::size_t unit = 0;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t start = i;
    char32_t c = NSUnicodeDecodeUTF8(s, i);
    std::size_t units = c >= 0x10000 ? 2 : 1;
    while (run < runs.size() && runs[run].range.end() <= unit)
      ++run;
    const UIFont& font =
        run < runs.size() && runs[run].attributes.font ? *runs[run].attributes.font : defaultFont;
    double width =
        c == '\n' ? 0 : usableLength(UITextMeasure(s.substr(start, i - start), font).width);
    characters.push_back({c, {unit, units}, width, usableLength(font.lineHeight())});
    unit += units;
  }
  return characters;
}

}  // namespace

UITextLayout::UITextLayout(const NSAttributedString& text, const UIFont& defaultFont, double width,
                           double lineFragmentPadding) {
  double padding = usableLength(lineFragmentPadding);
  double available = std::isfinite(width) ? std::max(0.0, width - 2 * padding)
                                          : std::numeric_limits<double>::infinity();
  auto characters = measureCharacters(text, defaultFont);
  length_ = characters.empty() ? 0 : characters.back().range.end();
  const std::size_t count = characters.size();

  // Greedy filling: each character gets a line and a position along it.
  std::vector<std::size_t> lineOf(count);
  std::vector<double> xOf(count);
  std::size_t line = 0;
  double x = 0;
  bool lineEmpty = true;
  auto place = [&](std::size_t k) {
    lineOf[k] = line;
    xOf[k] = x;
    x += characters[k].width;
    lineEmpty = false;
  };
  auto breakLine = [&] {
    ++line;
    x = 0;
    lineEmpty = true;
  };
  for (std::size_t k = 0; k < count;) {
    char32_t c = characters[k].character;
    if (c == '\n') {
      place(k++);
      breakLine();
      continue;
    }
    if (isSpace(c)) {
      // Spaces hang past the end of a line rather than start the next one.
      place(k++);
      continue;
    }
    std::size_t end = k + 1;
    double wordWidth = characters[k].width;
    if (!breaksAnywhere(c)) {
      while (end < count) {
        char32_t next = characters[end].character;
        if (next == '\n' || isSpace(next) || breaksAnywhere(next)) break;
        wordWidth += characters[end].width;
        ++end;
      }
    }
    // With 30 points available, four letters of 7 end at 28 and a space of 4 hangs to 32. A
    // following word of 21 would end at 53, so it starts the next line.
    if (!lineEmpty && x + wordWidth > available + kFitSlack) breakLine();
    if (x + wordWidth <= available + kFitSlack) {
      while (k < end)
        place(k++);
      continue;
    }
    // Wider than a whole line: break between characters, at least one on each line.
    for (; k < end; ++k) {
      // The lineEmpty test places a character wider than the line where it is; without it an empty
      // line would be left in front. With 20 points and letters of 7, each line takes two, as a
      // third would end at 21.
      if (!lineEmpty && x + characters[k].width > available + kFitSlack) breakLine();
      place(k);
    }
  }

  const std::size_t lineCount = line + 1;
  std::vector<double> heights(lineCount, 0);
  for (std::size_t k = 0; k < count; ++k)
    heights[lineOf[k]] = std::max(heights[lineOf[k]], characters[k].lineHeight);
  // Only the last line can be empty; it takes the line height of the break before it.
  if (lineCount > 0 && (count == 0 || lineOf[count - 1] != lineCount - 1)) {
    heights.back() =
        count > 0 ? characters.back().lineHeight : usableLength(defaultFont.lineHeight());
  }

  lines_.resize(lineCount);
  glyphs_.reserve(count);
  double y = 0;
  for (std::size_t l = 0; l < lineCount; ++l) {
    lines_[l].rect = CGRectMake(padding, y, 0, heights[l]);
    // These values remain only on an empty last line: its range sits at the end of the text and
    // loops over its glyphs run zero times.
    lines_[l].range = {length_, 0};
    lines_[l].firstGlyph = count;
    y += heights[l];
  }
  for (std::size_t k = 0; k < count; ++k) {
    auto& owner = lines_[lineOf[k]];
    const auto& ch = characters[k];
    if (owner.glyphCount == 0) {
      owner.firstGlyph = glyphs_.size();
      owner.range = {ch.range.location, 0};
    }
    owner.range.length = ch.range.end() - owner.range.location;
    ++owner.glyphCount;
    // A space adds nothing at once, but the end of a later letter includes it. "ab " with 7-point
    // letters gives 14, while "ab c" with a 4-point space gives 25.
    if (ch.character != '\n' && !isSpace(ch.character)) {
      owner.rect.size.width = xOf[k] + ch.width;
    }
    glyphs_.push_back(
        {ch.character, ch.range,
         CGRectMake(padding + xOf[k], owner.rect.origin.y, ch.width, owner.rect.size.height),
         lineOf[k]});
  }
  double widest = 0;
  for (const auto& l : lines_)
    widest = std::max(widest, l.rect.size.width);
  usedSize_ = CGSizeMake(widest + 2 * padding, y);
}

// Finds the first line whose bottom is below y, so a y exactly on a border belongs to the lower
// line. A y above the text gives the first line and one past the end the last.
const UITextLayoutLine& UITextLayout::lineAtHeight(double y) const {
  auto it = std::upper_bound(
      lines_.begin(), lines_.end(), y,
      [](double v, const UITextLayoutLine& l) { return v < l.rect.origin.y + l.rect.size.height; });
  return it == lines_.end() ? lines_.back() : *it;
}

std::optional<std::size_t> UITextLayout::characterIndexAtPoint(CGPoint point) const {
  if (point.y < 0 || !(point.y < usedSize_.height)) return std::nullopt;
  const auto& line = lineAtHeight(point.y);
  for (std::size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
    const CGRect& r = glyphs_[g].rect;
    if (r.size.width > 0 && point.x >= r.origin.x && point.x < r.origin.x + r.size.width) {
      return glyphs_[g].range.location;
    }
  }
  return std::nullopt;
}

std::size_t UITextLayout::closestPositionToPoint(CGPoint point) const {
  const auto& line = lineAtHeight(point.y);
  for (std::size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
    const auto& glyph = glyphs_[g];
    // A box 7 wide starting at 5 has its middle at 8.5: x = 8 gives the position before the
    // character, x = 9 moves on. At a line break the answer is the position before it, because the
    // one after it belongs to the next line.
    if (glyph.character == '\n' || point.x < CGRectGetMidX(glyph.rect)) {
      return glyph.range.location;
    }
  }
  return line.range.end();
}

std::vector<CGRect> UITextLayout::rectsForRange(NSRange range) const {
  std::size_t start = std::min(range.location, length_);
  // Comparing with the room left avoids adding location and length, which could overflow for a
  // huge length.
  std::size_t end = start + std::min(range.length, length_ - start);
  std::vector<CGRect> rects;
  if (start == end) return rects;
  for (const auto& line : lines_) {
    if (line.range.end() <= start) continue;
    if (line.range.location >= end) break;
    CGRect united = CGRectNull;
    for (std::size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
      const auto& glyph = glyphs_[g];
      if (glyph.rect.size.width > 0 && glyph.range.location < end && glyph.range.end() > start) {
        united = CGRectUnion(united, glyph.rect);
      }
    }
    if (!CGRectIsNull(united)) rects.push_back(united);
  }
  return rects;
}

// Binary search for the first glyph ending after the index. An index on the second half of a
// surrogate pair therefore finds the whole character, and one at or past the end finds nothing.
std::optional<std::size_t> UITextLayout::glyphIndexForCharacter(std::size_t index) const {
  auto it =
      std::upper_bound(glyphs_.begin(), glyphs_.end(), index,
                       [](std::size_t i, const UITextLayoutGlyph& g) { return i < g.range.end(); });
  if (it == glyphs_.end()) return std::nullopt;
  return static_cast<std::size_t>(it - glyphs_.begin());
}

// Walks over glyphs, not lines, so a word broken across lines is returned whole. In "don't stop",
// index 2 gives {0, 5}, because the apostrophe counts as a word character. Empty text gives {0,
// 0}.
NSRange UITextLayout::wordRangeAtIndex(std::size_t index) const {
  auto found = glyphIndexForCharacter(std::min(index, length_ == 0 ? 0 : length_ - 1));
  if (!found) return {length_, 0};
  std::size_t first = *found;
  std::size_t last = *found;
  if (isWordCharacter(glyphs_[first].character)) {
    while (first > 0 && isWordCharacter(glyphs_[first - 1].character))
      --first;
    while (last + 1 < glyphs_.size() && isWordCharacter(glyphs_[last + 1].character))
      ++last;
  }
  std::size_t location = glyphs_[first].range.location;
  return {location, glyphs_[last].range.end() - location};
}
