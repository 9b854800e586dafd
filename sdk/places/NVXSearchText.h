#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text prepared for case- and diacritic-insensitive prefix matching: case-folded, accents
// removed ("Zürich" and "ZURICH" both give "zurich"), white space runs made one space and the
// ends trimmed. Invalid UTF-8 becomes U+FFFD.
struct NVXSearchText {
  std::string folded;
  // Byte offsets in `folded` where a word (a run of letters and digits) starts.
  std::vector<std::size_t> wordStarts;

  static NVXSearchText fromText(std::string_view text);

  // Whether the folded text or one of its words starts with the (already folded) prefix.
  // `startsWholeText` tells which, when it matches.
  bool matchesPrefix(std::string_view foldedPrefix, bool* startsWholeText = nullptr) const;
};
