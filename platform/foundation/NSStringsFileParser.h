#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One problem found in a strings table: the 1-based line where it was found and a short reason.
struct NSStringsFileError {
  std::size_t line = 0;
  std::string reason;
  friend bool operator==(const NSStringsFileError&, const NSStringsFileError&) = default;
};

// What a strings table holds: every well-formed entry (for a repeated key, the last one) and
// the problems met on the way. Keys and values are UTF-8.
struct NSStringsFileContents {
  std::unordered_map<std::string, std::string> entries;
  std::vector<NSStringsFileError> errors;
};

// Reads the platform's strings-table text: `"key" = "value";` entries, `"key";` (the value is
// the key), unquoted words of letters, digits and `_ . - / $ :`, block and line comments
// between tokens, and the usual backslash escapes. The bytes may be UTF-8 (with or without a
// byte-order mark) or UTF-16 with a byte-order mark. A malformed entry is reported and skipped
// up to the next `;` or the next line, so that the entries around it still load. Runs in time
// linear in the input and accepts any bytes.
class NSStringsFileParser {
 public:
  // At most this many errors are listed; one more entry then says that the rest were dropped.
  static constexpr std::size_t kMaxListedErrors = 100;

  static NSStringsFileContents parse(std::string_view bytes);

  NSStringsFileParser() = delete;
};
