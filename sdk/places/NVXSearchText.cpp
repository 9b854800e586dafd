#include "sdk/places/NVXSearchText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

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

}  // namespace

NVXSearchText NVXSearchText::fromText(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_SUCCESS(status)) {
    icu::UnicodeString decomposed = nfd->normalize(unicode, status);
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
      pendingSpace = !result.folded.empty();
      previousWasWordCharacter = false;
      continue;
    }
    if (pendingSpace) result.folded += ' ';
    pendingSpace = false;
    bool wordCharacter = u_isalnum(c);
    if (wordCharacter && !previousWasWordCharacter)
      result.wordStarts.push_back(result.folded.size());
    previousWasWordCharacter = wordCharacter;
    icu::UnicodeString(c).toUTF8String(result.folded);
  }
  return result;
}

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
