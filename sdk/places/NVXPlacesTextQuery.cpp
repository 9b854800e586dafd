#include "sdk/places/NVXPlacesTextQuery.h"

#include "sdk/places/NVXSearchText.h"

std::string NVXFTS5PrefixQueryForText(std::string_view text) {
  NVXSearchText folded = NVXSearchText::fromText(text);
  if (folded.wordStarts.empty()) return {};
  std::string query = "\"";
  for (char c : folded.folded) {
    if (c == '"') query += '"';
    query += c;
  }
  query += "\"*";
  return query;
}
