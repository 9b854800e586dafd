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

// NVXSearchText::fromText(text).folded, about ten times quicker for text of Latin letters
// (up to U+024F): those are folded from a table made once with the full rules, anything else
// takes the full rules. For checking many names against a query.
std::string NVXSearchTextFolded(std::string_view text);

// The words of folded text as the name index splits them: runs of letters, digits, private-use
// characters and '_' (FTS5's unicode61 tokenizer with '_' as a token character). Views into
// `folded`.
std::vector<std::string_view> NVXSearchTokens(std::string_view folded);

// The text up to its `count`-th code point (all of it when it has fewer), never cut inside a
// UTF-8 sequence.
std::string_view NVXSearchTextFirstCodePoints(std::string_view text, std::size_t count);
