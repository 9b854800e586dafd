/*
 * Folds names and queries to a common form and compares or splits the result. fromText() holds the
 * full rules and also notes where words start, which matchesPrefix() uses. NVXSearchTextFolded()
 * gives the same folded string from a table that is itself filled by fromText(), and goes back to
 * fromText() for characters outside the table. The offsets and views handed out are in bytes of
 * UTF-8.
 */
#include "sdk/places/NVXSearchText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/foundation/NSUnicode.h"

namespace {

// Accents are combining marks once the text is decomposed.
icu::UnicodeString withoutMarks(const icu::UnicodeString& decomposed) {
  icu::UnicodeString result;
  for (int32_t i = 0; i < decomposed.length();) {
    UChar32 c = decomposed.char32At(i);
    i += U16_LENGTH(c);
    if (u_charType(c) != U_NON_SPACING_MARK) result.append(c);
  }
  return result;
}

// Basic Latin to Latin Extended-B: below the combining marks, so each character folds alone
// exactly as within any text (decomposition, mark removal and case folding are per character).
constexpr char32_t kTableFoldLimit = 0x250;

struct TableFold {
  std::string folded;
  bool whiteSpace = false;
};

// Built on first use, once even with several threads. The builder calls fromText(), which
// therefore must not use this table: re-entering the initialization of a static is undefined.
const std::vector<TableFold>& tableFolds() {
  static const std::vector<TableFold> table = [] {
    std::vector<TableFold> folds(kTableFoldLimit);
    // Entry 0 stays empty, since NVXSearchTextFolded() sends NUL to the full rules.
    for (char32_t c = 1; c < kTableFoldLimit; ++c) {
      folds[c].whiteSpace = u_isUWhiteSpace(static_cast<UChar32>(c));
      std::string text;
      NSUnicodeAppendUTF8(text, c);
      folds[c].folded = NVXSearchText::fromText(text).folded;
    }
    return folds;
  }();
  return table;
}

}  // namespace

NVXSearchText NVXSearchText::fromText(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_SUCCESS(status)) {
    icu::UnicodeString decomposed = nfd->normalize(unicode, status);
    // If normalization fails the text keeps its accents but is still case-folded below.
    if (U_SUCCESS(status)) unicode = withoutMarks(decomposed);
  }
  unicode.foldCase();

  NVXSearchText result;
  bool pendingSpace = false;
  bool previousWasWordCharacter = false;
  for (int32_t i = 0; i < unicode.length();) {
    UChar32 c = unicode.char32At(i);
    i += U16_LENGTH(c);
    if (u_isUWhiteSpace(c)) {
      // A space is only noted here and written before the next visible character, so leading and
      // trailing white space vanish and runs shrink to one: " São  Paulo" gives "sao paulo" with
      // word starts 0 and 4.
      pendingSpace = !result.folded.empty();
      previousWasWordCharacter = false;
      continue;
    }
    if (pendingSpace) result.folded += ' ';
    pendingSpace = false;
    bool wordCharacter = u_isalnum(c);
    // Taken after the pending space and before the character is appended, so the offset is that of
    // the character itself. "o'hara" has word starts 0 and 2.
    if (wordCharacter && !previousWasWordCharacter)
      result.wordStarts.push_back(result.folded.size());
    previousWasWordCharacter = wordCharacter;
    icu::UnicodeString(c).toUTF8String(result.folded);
  }
  return result;
}

// The whole text is tried first because it may begin with a character that is no word start, such
// as "(". An empty prefix matches there too. Without a match startsWholeText is left untouched.
bool NVXSearchText::matchesPrefix(std::string_view foldedPrefix, bool* startsWholeText) const {
  std::string_view text(folded);
  if (text.starts_with(foldedPrefix)) {
    if (startsWholeText) *startsWholeText = true;
    return true;
  }
  for (std::size_t start : wordStarts) {
    if (text.substr(start).starts_with(foldedPrefix)) {
      if (startsWholeText) *startsWholeText = false;
      return true;
    }
  }
  return false;
}

std::vector<std::string_view> NVXSearchTokens(std::string_view folded) {
  std::vector<std::string_view> tokens;
  std::size_t start = std::string_view::npos;
  for (std::size_t offset = 0; offset < folded.size();) {
    // Decoding moves offset past the character, so its beginning is kept to mark where a token
    // starts or ends. "st. john_s" gives "st" and "john_s".
    std::size_t at = offset;
    char32_t c = NSUnicodeDecodeUTF8(folded, offset);
    int8_t type = u_charType(static_cast<UChar32>(c));
    bool tokenCharacter = c == U'_' || (U_GC_L_MASK & U_MASK(type)) ||
                          (U_GC_N_MASK & U_MASK(type)) || type == U_PRIVATE_USE_CHAR;
    if (tokenCharacter && start == std::string_view::npos) start = at;
    if (!tokenCharacter && start != std::string_view::npos) {
      tokens.push_back(folded.substr(start, at - start));
      start = std::string_view::npos;
    }
  }
  // A token that runs to the end has no separator after it to close it.
  if (start != std::string_view::npos) tokens.push_back(folded.substr(start));
  return tokens;
}

std::string_view NVXSearchTextFirstCodePoints(std::string_view text, std::size_t count) {
  std::size_t offset = 0;
  // For "zürich" and a count of 2 the offset ends at 3, as "ü" takes two bytes.
  for (std::size_t i = 0; i < count && offset < text.size(); ++i)
    NSUnicodeDecodeUTF8(text, offset);
  return text.substr(0, offset);
}

std::string NVXSearchTextFolded(std::string_view text) {
  const std::vector<TableFold>& table = tableFolds();
  std::string folded;
  folded.reserve(text.size());
  bool pendingSpace = false;
  for (std::size_t offset = 0; offset < text.size();) {
    char32_t c = NSUnicodeDecodeUTF8(text, offset);
    // Other scripts, combining marks, NUL and invalid bytes (U+FFFD): the full rules.
    if (c == 0 || c >= kTableFoldLimit) return NVXSearchText::fromText(text).folded;
    const TableFold& fold = table[c];
    if (fold.whiteSpace) {
      // The same spacing rule as in fromText(); both must change together or the two functions
      // would disagree.
      pendingSpace = !folded.empty();
      continue;
    }
    if (pendingSpace) folded += ' ';
    pendingSpace = false;
    folded += fold.folded;
  }
  return folded;
}
