#include "sdk/places/NVXPlacesTextQuery.h"

#include "sdk/places/NVXSearchText.h"

namespace {

// The input from its first non-blank byte, at most `limit` bytes, never cut inside a UTF-8
// sequence: leading blanks of any length cost nothing, and the rest is read only as far as
// the bounds could reach.
std::string_view boundedInput(std::string_view text, std::size_t limit) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' ||
                                 text[start] == '\n' || text[start] == '\r'))
    ++start;
  text.remove_prefix(start);
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  // Back to the start of the sequence the limit falls in.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return text.substr(0, end);
}

}  // namespace

NVXPlacesTextQuery NVXPlacesTextQuery::fromText(std::string_view text) {
  NVXPlacesTextQuery query;
  NVXSearchText search =
      NVXSearchText::fromText(boundedInput(text, kNVXMaxSearchTextInputBytes));
  std::string_view folded = NVXSearchTextFirstCodePoints(search.folded, kNVXMaxSearchTextCharacters);
  std::vector<std::string_view> words = NVXSearchTokens(folded);
  if (words.size() > kNVXMaxSearchTextWords) words.resize(kNVXMaxSearchTextWords);
  if (words.empty()) return query;
  // From the first word to the end of the last one kept, separators included, so that the
  // phrase splits into the same words.
  std::size_t begin = words.front().data() - folded.data();
  std::size_t end = words.back().data() + words.back().size() - folded.data();
  query.folded = std::string(folded.substr(begin, end - begin));
  for (std::string_view word : words) query.words.emplace_back(word);
  return query;
}

std::string NVXPlacesTextQuery::ftsPhrase() const {
  if (words.empty()) return {};
  std::string phrase = "\"";
  for (char c : folded) {
    if (c == '"') phrase += '"';
    // FTS5 reads its query as a C string: a NUL would end it inside the quotes. It separates
    // words, as the tokenizer would take it.
    phrase += c == '\0' ? ' ' : c;
  }
  phrase += "\"*";
  return phrase;
}

std::string NVXFTS5PrefixQueryForText(std::string_view text) {
  return NVXPlacesTextQuery::fromText(text).ftsPhrase();
}
