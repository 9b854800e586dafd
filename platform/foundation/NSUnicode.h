#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Text is kept as UTF-8; lengths and ranges are counted in UTF-16 code units, as the
// platform's strings count them. An invalid byte counts as one unit (U+FFFD).

// Decodes one code point at `offset` and advances it; invalid sequences give U+FFFD.
char32_t NSUnicodeDecodeUTF8(std::string_view text, std::size_t& offset);
void NSUnicodeAppendUTF8(std::string& out, char32_t codePoint);
// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string NSUnicodeReplacingInvalidUTF8(std::string_view text);
std::size_t NSUnicodeUTF16Length(std::string_view text);
// The byte offset where the UTF-16 offset falls (clamped to the text's end).
std::size_t NSUnicodeUTF8OffsetForUTF16Offset(std::string_view text, std::size_t utf16Offset);
