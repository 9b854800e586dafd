/*
 * Fills a caller's map of geonameids with the alternate names that a tab-separated table lists for
 * them. The map's keys are the filter: a line whose ID is not yet a key is dropped, so the caller
 * has to insert the wanted IDs first. Lines that do not parse are passed over without an error.
 */
#include "tools/places/NVXGeoNamesAlternateNamesReader.h"

#include <charconv>
#include <fstream>
#include <sstream>

bool NVXGeoNamesAlternateNamesReader::readFileNamesError(
    const std::string& path, std::unordered_map<int64_t, std::vector<std::string>>* names,
    std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  readText(text.str(), names);
  return true;
}

void NVXGeoNamesAlternateNamesReader::readText(
    std::string_view text, std::unordered_map<int64_t, std::vector<std::string>>* names) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // npos + 1 would wrap to 0 and remove nothing, so a last line without a newline takes all that
    // is left and ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // geonameid, name, asciiname, alternatenames, ...
    std::size_t first = line.find('\t');
    if (first == std::string_view::npos) continue;
    int64_t id = 0;
    auto [stop, failure] = std::from_chars(line.data(), line.data() + first, id);
    // The number must fill its field: "12x" stops at the x and the line is passed over.
    if (failure != std::errc() || stop != line.data() + first) continue;
    auto wanted = names->find(id);
    if (wanted == names->end()) continue;
    std::size_t second = line.find('\t', first + 1);
    // A missing tab is carried on as npos, since searching from npos + 1 would start again at 0.
    std::size_t third = second == std::string_view::npos ? second : line.find('\t', second + 1);
    std::size_t fourth = third == std::string_view::npos ? third : line.find('\t', third + 1);
    if (fourth == std::string_view::npos) continue;
    std::string_view list = line.substr(third + 1, fourth - third - 1);
    auto& found = wanted->second;
    // A second line for the same ID replaces the first one's names.
    found.clear();
    while (!list.empty() && found.size() < kMaxNamesPerPlace) {
      std::size_t comma = list.find(',');
      std::string_view name = list.substr(0, comma);
      list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
      if (!name.empty() && name.size() <= kMaxNameBytes) found.emplace_back(name);
    }
  }
}
