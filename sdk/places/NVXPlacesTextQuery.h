#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What a user's text asks of the name index, bounded so that no text costs more than a
// name's worth of work: at most kNVXMaxSearchTextWords words and kNVXMaxSearchTextCharacters
// characters of the folded text are kept (a pasted page matches what its start matches), and
// only the first kNVXMaxSearchTextInputBytes of the input are read at all.
inline constexpr std::size_t kNVXMaxSearchTextWords = 8;
inline constexpr std::size_t kNVXMaxSearchTextCharacters = 100;
inline constexpr std::size_t kNVXMaxSearchTextInputBytes = 4 * 4 * kNVXMaxSearchTextCharacters;

struct NVXPlacesTextQuery {
  // The text folded like the indexed names (NVXSearchText) and cut to the bounds; empty when it
  // holds no letter or digit, which matches nothing.
  std::string folded;
  // Its words as the name index splits them (NVXSearchTokens).
  std::vector<std::string> words;

  static NVXPlacesTextQuery fromText(std::string_view text);

  bool isEmpty() const { return words.empty(); }
  // The words as one FTS5 string, each double quote doubled, marked as a prefix: the words in
  // order, the last one a prefix. Whatever the text holds (quotes, AND, OR, NOT, NEAR, *, ^, :,
  // -, parentheses), it is only ever words to match, never query syntax.
  //   Zürich        ->  "zurich"*
  //   new yo        ->  "new yo"*
  //   a" OR "b      ->  "a"" or ""b"*
  std::string ftsPhrase() const;
  // Whether the first word may be the start of a longer one (it is the only word).
  bool firstWordIsPrefix() const { return words.size() == 1; }
};

// The FTS5 phrase for the text (NVXPlacesTextQuery::ftsPhrase), or empty when it matches
// nothing. The caller puts it behind a column filter ({search_name alternates} : ...).
std::string NVXFTS5PrefixQueryForText(std::string_view text);
