/*
 * Converts between UTF-8 bytes, code points and UTF-16 counts. NSUnicodeDecodeUTF8 does the
 * validation, and the counting and cleaning functions loop over it, so they agree on what is
 * invalid. It advances at least one byte per call, which is what ends those loops.
 */
#include "platform/foundation/NSUnicode.h"

// Requires i < s.size(), because the first byte is read unchecked.
char32_t NSUnicodeDecodeUTF8(std::string_view s, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || s.size() - i <= static_cast<std::size_t>(extra)) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is skipped: E2 41 gives U+FFFD, then 'A'.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Indexed by extra; rejects overlong forms such as C0 80, which decodes to 0.
  static const char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += extra + 1;
  return cp;
}

void NSUnicodeAppendUTF8(std::string& out, char32_t cp) {
  // Keeps the output valid UTF-8 for any argument.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t NSUnicodeUTF16Length(std::string_view s) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < s.size();)
    units += NSUnicodeDecodeUTF8(s, i) >= 0x10000 ? 2 : 1;
  return units;
}

// A target inside a surrogate pair rounds up: in 'a' followed by U+1F600, target 2 returns 5.
std::size_t NSUnicodeUTF8OffsetForUTF16Offset(std::string_view s, std::size_t target) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < s.size() && units < target)
    units += NSUnicodeDecodeUTF8(s, i) >= 0x10000 ? 2 : 1;
  return i;
}

std::string NSUnicodeReplacingInvalidUTF8(std::string_view text) {
  std::string clean;
  // Only a starting size, since one bad byte grows to three.
  clean.reserve(text.size());
  for (std::size_t i = 0; i < text.size();)
    NSUnicodeAppendUTF8(clean, NSUnicodeDecodeUTF8(text, i));
  return clean;
}
