/*
 * Finds the query's words in a name and turns the matches into ranges to draw bold. Name and query
 * go through the same fold(), which keeps for each folded character its place in the original, so
 * matching is done on folded text while the ranges refer to the name as written. The matches of
 * all words are then sorted and merged.
 */
#include "sdk/places/NVXSearchHighlight.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <string>

#include "platform/foundation/NSUnicode.h"

namespace {

// One character of folded text and the stretch of the original (UTF-16 units) it came from.
struct FoldedCharacter {
  char32_t c;
  std::size_t from;
  std::size_t to;
};

// Case-folded, accents removed, one entry per folded character; "ß" gives "ss", both
// pointing at the "ß".
std::vector<FoldedCharacter> fold(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  std::vector<FoldedCharacter> folded;
  std::size_t units = 0;
  std::string owned(text);
  for (std::size_t i = 0; i < owned.size();) {
    char32_t c = NSUnicodeDecodeUTF8(owned, i);
    std::size_t from = units;
    // Characters above U+FFFF take a surrogate pair, two units. The count advances even when the
    // character folds to nothing, such as a lone combining accent, so later offsets stay right.
    units += c >= 0x10000 ? 2 : 1;
    icu::UnicodeString decomposed;
    // getDecomposition() returns false for a character that has no decomposition; it then stands
    // for itself.
    if (U_FAILURE(status) || !nfd->getDecomposition(static_cast<UChar32>(c), decomposed))
      decomposed = icu::UnicodeString(static_cast<UChar32>(c));
    icu::UnicodeString kept;
    for (int32_t k = 0; k < decomposed.length();) {
      UChar32 part = decomposed.char32At(k);
      k += U16_LENGTH(part);
      if (u_charType(part) != U_NON_SPACING_MARK) kept.append(part);
    }
    kept.foldCase();
    for (int32_t k = 0; k < kept.length();) {
      UChar32 part = kept.char32At(k);
      k += U16_LENGTH(part);
      folded.push_back({static_cast<char32_t>(part), from, units});
    }
  }
  return folded;
}

bool isWordCharacter(char32_t c) {
  return u_isalnum(static_cast<UChar32>(c));
}

// The query's words, folded.
std::vector<std::u32string> queryWords(std::string_view query) {
  // The last entry is the word being built, so the list starts with an empty one. A separator
  // opens a new entry only after a non-empty word: "San, José" gives "san" and "jose".
  std::vector<std::u32string> words(1);
  for (const auto& folded : fold(query)) {
    if (isWordCharacter(folded.c)) {
      words.back() += folded.c;
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  // An empty word must not get through: the search below reads the character at start + size - 1,
  // which for size 0 would lie before the match.
  if (words.back().empty()) words.pop_back();
  return words;
}

}  // namespace

std::vector<NSRange> NVXSearchHighlightRanges(std::string_view name, std::string_view query) {
  std::vector<FoldedCharacter> text = fold(name);
  std::vector<NSRange> ranges;
  for (const auto& word : queryWords(query)) {
    // Written as a sum because text.size() - word.size() would wrap around for a word longer than
    // the name.
    for (std::size_t start = 0; start + word.size() <= text.size(); ++start) {
      bool startsWord = start == 0 || !isWordCharacter(text[start - 1].c);
      if (!startsWord) continue;
      bool matches = true;
      for (std::size_t k = 0; k < word.size() && matches; ++k)
        matches = text[start + k].c == word[k];
      if (!matches) continue;
      // For "zur" in "Bad Zürich" the match covers folded characters 4 to 6, so from is 4, to is 7
      // and the length is 3.
      std::size_t from = text[start].from, to = text[start + word.size() - 1].to;
      ranges.push_back(NSMakeRange(from, to - from));
    }
  }
  // Matches were collected word by word in query order, while merging looks only at the last range
  // and needs ascending locations.
  std::sort(ranges.begin(), ranges.end(),
            [](const NSRange& a, const NSRange& b) { return a.location < b.location; });
  std::vector<NSRange> merged;
  for (const auto& range : ranges) {
    if (!merged.empty() && range.location <= merged.back().end()) {
      // The later range may end earlier, hence the maximum. The query "z zur" on "Zürich" finds
      // (0, 1) and (0, 3), which become (0, 3) in either order.
      std::size_t end = std::max(merged.back().end(), range.end());
      merged.back().length = end - merged.back().location;
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

std::shared_ptr<NSAttributedString> NVXHighlightedName(const std::string& name,
                                                       std::string_view query, const UIFont& font) {
  auto text = NSMutableAttributedString::initWithString(name);
  NSTextAttributes bold;
  // Only the point size comes from the given font; the face is the system's bold one.
  bold.font = UIFont::boldSystemFontOfSize(font.pointSize);
  for (const auto& range : NVXSearchHighlightRanges(name, query))
    text->addAttributesRange(bold, range);
  return text;
}
