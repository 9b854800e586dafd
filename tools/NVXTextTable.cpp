/*
 * Lays out a text table by terminal columns instead of bytes, using ICU's character properties.
 * Rows are kept as given until print, which first cleans and cuts the cells of a copy, then takes
 * each column's width from the results, and only then writes the lines.
 */
#include "tools/NVXTextTable.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "platform/foundation/NSUnicode.h"

namespace {

std::size_t widthOf(char32_t c) {
  auto code = static_cast<UChar32>(c);
  if (u_getCombiningClass(code) != 0 || u_charType(code) == U_NON_SPACING_MARK ||
      u_charType(code) == U_ENCLOSING_MARK ||
      u_hasBinaryProperty(code, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
    return 0;
  // East Asian ambiguous characters, the ellipsis among them, count as one column.
  auto eastAsian = u_getIntPropertyValue(code, UCHAR_EAST_ASIAN_WIDTH);
  return eastAsian == U_EA_WIDE || eastAsian == U_EA_FULLWIDTH ? 2 : 1;
}

// The text made fit for a terminal cell: valid UTF-8, no control characters, at most `width`
// columns.
std::string cellText(const std::string& text, std::size_t width) {
  std::string valid = NSUnicodeReplacingInvalidUTF8(text);
  std::string out;
  std::size_t used = 0;
  for (std::size_t offset = 0; offset < valid.size();) {
    std::size_t start = offset;
    char32_t c = NSUnicodeDecodeUTF8(valid, offset);
    if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) {
      out += ' ';
      ++used;
      continue;
    }
    std::size_t w = widthOf(c);
    if (used + w > width) {
      // Room for the ellipsis: drop what does not fit with it.
      while (!out.empty() && used + 1 > width) {
        std::size_t last = out.size() - 1;
        // Steps back over UTF-8 continuation bytes, so that a whole character is erased.
        while (last > 0 && (static_cast<unsigned char>(out[last]) & 0xc0) == 0x80)
          --last;
        // Decoding advances its offset, and last is still needed for the erase.
        std::size_t lastOffset = last;
        used -= widthOf(NSUnicodeDecodeUTF8(out, lastOffset));
        out.erase(last);
      }
      return out + "…";
    }
    out.append(valid, start, offset - start);
    used += w;
  }
  return out;
}

}  // namespace

std::size_t NVXTextTable::displayWidth(const std::string& text) {
  std::string valid = NSUnicodeReplacingInvalidUTF8(text);
  std::size_t width = 0;
  for (std::size_t offset = 0; offset < valid.size();) {
    char32_t c = NSUnicodeDecodeUTF8(valid, offset);
    width += c < 0x20 ? 1 : widthOf(c);
  }
  return width;
}

void NVXTextTable::alignRight(std::size_t column) {
  if (right_.size() <= column) right_.resize(column + 1, false);
  right_[column] = true;
}

void NVXTextTable::addRow(std::vector<std::string> cells) {
  // Short rows gain empty cells and long ones lose their surplus, which keeps the index into
  // widths in print within range.
  cells.resize(header_.size());
  rows_.push_back(std::move(cells));
}

void NVXTextTable::print(std::FILE* out) const {
  std::vector<std::vector<std::string>> lines{header_};
  lines.insert(lines.end(), rows_.begin(), rows_.end());
  std::vector<std::size_t> widths(header_.size(), 0);
  for (auto& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      line[i] = cellText(line[i], kMaxColumnWidth);
      widths[i] = std::max(widths[i], displayWidth(line[i]));
    }
  }
  for (const auto& line : lines) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      // Cannot wrap below zero, since widths holds the maximum over these same cells.
      std::string padding(widths[i] - displayWidth(line[i]), ' ');
      bool right = i < right_.size() && right_[i];
      bool last = i + 1 == line.size();
      text += right ? padding + line[i] : line[i] + (last ? "" : padding);
      if (!last) text += "  ";
    }
    // An empty last cell would leave padding at the end. For a blank line the search gives npos,
    // and npos + 1 is 0, so the whole line is cleared.
    text.erase(text.find_last_not_of(' ') + 1);
    std::fprintf(out, "%s\n", text.c_str());
  }
}
