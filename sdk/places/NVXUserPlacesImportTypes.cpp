/*
 * Turns the text of places files into IDs and numbers, and words the message for a category that
 * is not known. Nothing here keeps state between calls.
 */
#include "sdk/places/NVXUserPlacesImportTypes.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "sdk/places/NVXPlaceCategories.h"

std::string NVXGeneratedPlaceIDForRow(const std::string& source, const std::string& name,
                                      CLLocationCoordinate2D coordinate) {
  char coordinateText[64];
  // The number of decimals is part of the ID: another format here would give every generated ID a
  // new value, and a file imported again would no longer find its places.
  std::snprintf(coordinateText, sizeof coordinateText, "|%.7f|%.7f", coordinate.latitude,
                coordinate.longitude);
  // FNV-1a, 64 bits: stable across runs and builds, unlike std::hash.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : name + coordinateText) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char id[32];
  std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(hash));
  return source + ":" + id;
}

std::string_view NVXTrimmedText(std::string_view text) {
  const char* space = " \t\r\n";
  std::size_t begin = text.find_first_not_of(space);
  if (begin == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(space);
  return text.substr(begin, end - begin + 1);
}

bool NVXParseDecimal(std::string_view text, double* value) {
  text = NVXTrimmedText(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  const char* end = text.data() + text.size();
  // from_chars takes no leading plus, hence its removal above, and stops at the first character it
  // cannot use. "47,37" stores 47 in *value, but rest then points at the comma, so the result is
  // false.
  auto [rest, failure] = std::from_chars(text.data(), end, *value, std::chars_format::general);
  return !text.empty() && failure == std::errc() && rest == end && std::isfinite(*value);
}

std::string NVXUnknownCategoryReason(const std::string& category) {
  std::string reason = "\"" + category + "\" is not a category; the categories are ";
  const auto& names = NVXPlaceCategoryNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    reason += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return reason;
}
