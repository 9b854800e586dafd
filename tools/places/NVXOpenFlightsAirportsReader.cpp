/*
 * Reads a JSON array of airport objects whose values, coordinates included, are text. A file that
 * does not open or is not an array fails the read, while an entry without an ID, a name or a
 * readable coordinate is noted in `skipped` and the rest still go through.
 */
#include "tools/places/NVXOpenFlightsAirportsReader.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

// A missing key, a value that is not text and the table's null mark \N all come back empty, so
// callers need to test only for that.
std::string field(const nlohmann::json& airport, const char* key) {
  auto found = airport.find(key);
  if (found == airport.end() || !found->is_string()) return {};
  std::string value = found->get<std::string>();
  return value == "\\N" ? std::string() : value;
}

bool parseDegrees(const std::string& text, double* value) {
  const char* end = text.data() + text.size();
  auto [rest, failure] = std::from_chars(text.data(), end, *value);
  // The number must use up the whole text, so "52.5 N" fails, as does an empty field, which
  // therefore never becomes 0 degrees. from_chars also accepts "inf" and "nan", hence the last
  // test.
  return failure == std::errc() && rest == end && std::isfinite(*value);
}

}  // namespace

bool NVXOpenFlightsAirportsReader::readFileAirportsSkippedError(
    const std::string& path, std::vector<NVXOpenFlightsAirport>* airports,
    std::vector<std::string>* skipped, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
  if (document.is_discarded() || !document.is_array()) {
    *error = path + " is not a JSON array";
    return false;
  }
  for (const auto& entry : document) {
    if (!entry.is_object()) {
      skipped->push_back("an entry that is not an object");
      continue;
    }
    NVXOpenFlightsAirport airport;
    airport.openFlightsID = field(entry, "id");
    airport.name = field(entry, "name");
    airport.city = field(entry, "city");
    airport.country = field(entry, "country");
    airport.iata = field(entry, "iata");
    airport.icao = field(entry, "icao");
    if (airport.openFlightsID.empty() || airport.name.empty()) {
      skipped->push_back("airport " + airport.openFlightsID + " \"" + airport.name +
                         "\": no ID or no name");
      continue;
    }
    if (!parseDegrees(field(entry, "latitude"), &airport.latitude) ||
        !parseDegrees(field(entry, "longitude"), &airport.longitude)) {
      skipped->push_back("airport " + airport.openFlightsID + ": no readable coordinate");
      continue;
    }
    airports->push_back(std::move(airport));
  }
  return true;
}
