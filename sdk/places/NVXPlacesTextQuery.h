#pragma once

#include <string>
#include <string_view>

// The FTS5 phrase for names that a user's text starts the words of: the text folded like the
// indexed names (NVXSearchText), written as one FTS5 string with each double quote doubled,
// and marked as a prefix. Whatever the text holds (quotes, AND, OR, NOT, NEAR, *, ^, :, -,
// parentheses), it is only ever words to match, never query syntax. The caller puts it
// behind a column filter (search_name : ...).
//
//   Zürich        ->  "zurich"*
//   new yo        ->  "new yo"*      (the words in order, the last one a prefix)
//   a" OR "b      ->  "a"" or ""b"*
//
// Empty when the text holds no letter or digit, which matches nothing.
std::string NVXFTS5PrefixQueryForText(std::string_view text);
