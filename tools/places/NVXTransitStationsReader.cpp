/*
 * Turns two open-data station lists into NVXTransitStation records, appending to the caller's
 * vectors without clearing them. Both readers return false only when an input as a whole is
 * unusable; a single bad entry is noted in the skipped list and reading goes on. JSON is parsed
 * with exceptions off, so malformed text becomes a discarded value that fails the type checks that
 * follow. The VBB reader also filters out stops that are not railway or underground stations and
 * works out the town from the station's names.
 */
#include "tools/places/NVXTransitStationsReader.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

std::string text(const nlohmann::json& object, const char* key) {
  auto found = object.find(key);
  // A missing key and a value that is not a string both come back empty, so callers need to test
  // only for emptiness.
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool readCoordinate(const nlohmann::json& latitude, const nlohmann::json& longitude,
                    NVXTransitStation* station) {
  if (!latitude.is_number() || !longitude.is_number()) return false;
  // The fields are filled before the range check, so after a false return the station may hold
  // unusable values and must be dropped, as both readers do.
  station->latitude = latitude.get<double>();
  station->longitude = longitude.get<double>();
  return std::isfinite(station->latitude) && std::isfinite(station->longitude) &&
         std::abs(station->latitude) <= 90 && std::abs(station->longitude) <= 180;
}

// "Bhf" and "Hbf" stand as words after a comma ("Gransee, Bhf").
bool isVBBRailwayStation(const std::string& name) {
  // The trailing space belongs to the prefix: "U Alexanderplatz" passes, "Ulmenallee" does not.
  for (const char* prefix : {"S ", "U ", "S+U "})
    if (name.starts_with(prefix)) return true;
  for (const char* word : {"Bhf", "Hbf", "Bahnhof"}) {
    std::size_t at = name.find(word);
    if (at == std::string::npos) continue;
    // In "Gransee, Bhf" the word starts at 9 after a space and ends at 12, the end of the name, so
    // it counts. "Bahnhofstr." fails because a letter follows "Bahnhof".
    std::size_t end = at + std::string(word).size();
    bool startsWord = at == 0 || name[at - 1] == ' ';
    bool endsWord = end == name.size() || name[end] == ' ' || name[end] == ',';
    if (startsWord && endsWord) return true;
  }
  return false;
}

// The town of a VBB station: the full name's last parenthesis ("S Nordbahnhof (Berlin)"), or
// what stands before the first comma ("Potsdam, Hbf").
std::string vbbLocality(const std::string& fullName, const std::string& name) {
  if (fullName.ends_with(")")) {
    std::size_t open = fullName.rfind('(');
    // For "S Nordbahnhof (Berlin)" the parenthesis opens at 14 of 22 characters, so 6 are taken
    // from 15: "Berlin".
    if (open != std::string::npos) return fullName.substr(open + 1, fullName.size() - open - 2);
  }
  std::size_t comma = name.find(", ");
  return comma == std::string::npos ? std::string() : name.substr(0, comma);
}

}  // namespace

bool NVXTransitStationsReader::readDBStationsSkippedError(const std::string& path,
                                                          std::vector<NVXTransitStation>* stations,
                                                          std::vector<std::string>* skipped,
                                                          std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  std::string line;
  std::size_t number = 0;
  while (std::getline(file, line)) {
    // Counted before empty lines are passed over, so the number in a skip message matches the line
    // in the file.
    ++number;
    if (line.empty()) continue;
    nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
    NVXTransitStation station;
    if (entry.is_object()) {
      station.id = text(entry, "id");
      station.name = text(entry, "name");
    }
    const nlohmann::json* location = entry.is_object() && entry.contains("location")
                                         ? &entry["location"]
                                         : nullptr;
    // The order matters: each test guards the next, and the coordinate keys must be known to exist
    // before the const lookups, which do not allow a missing key.
    if (station.id.empty() || station.name.empty() || !location || !location->is_object() ||
        !location->contains("latitude") || !location->contains("longitude") ||
        !readCoordinate((*location)["latitude"], (*location)["longitude"], &station)) {
      skipped->push_back("db-stations line " + std::to_string(number) +
                         ": no ID, name or coordinate");
      continue;
    }
    station.category = "train_station";
    // Weight and address are optional; without them the station keeps weight 0 and empty street
    // and locality.
    if (entry.contains("weight") && entry["weight"].is_number())
      station.weight = entry["weight"].get<double>();
    if (entry.contains("address") && entry["address"].is_object()) {
      const auto& address = entry["address"];
      std::string town = text(address, "city"), postcode = text(address, "zipcode");
      station.street = text(address, "street");
      station.locality = postcode.empty() ? town : postcode + " " + town;
    }
    stations->push_back(std::move(station));
  }
  return true;
}

bool NVXTransitStationsReader::readVBBStationsFullNamesSkippedError(
    const std::string& path, const std::string& fullNamesPath,
    std::vector<NVXTransitStation>* stations, std::vector<std::string>* skipped,
    std::string* error) {
  std::ifstream file(path, std::ios::binary), fullFile(fullNamesPath, std::ios::binary);
  // The streams are not tested on opening: an unreadable file parses to a discarded value and is
  // reported below as not being an array or object.
  nlohmann::json rows = nlohmann::json::parse(file, nullptr, false);
  nlohmann::json full = nlohmann::json::parse(fullFile, nullptr, false);
  if (!rows.is_array()) {
    *error = path + " is not a JSON array";
    return false;
  }
  if (!full.is_object()) {
    *error = fullNamesPath + " is not a JSON object";
    return false;
  }
  for (const auto& row : rows) {
    NVXTransitStation station;
    if (row.is_array() && row.size() >= 5 && row[0].is_string() && row[1].is_string()) {
      station.id = row[0].get<std::string>();
      station.name = row[1].get<std::string>();
    }
    // A row of the wrong shape leaves the ID empty, and the short circuit then keeps row[3] and
    // row[4] from being read on it.
    if (station.id.empty() || station.name.empty() || !readCoordinate(row[3], row[4], &station)) {
      skipped->push_back("a vbb-stations row without an ID, name or coordinate");
      continue;
    }
    // Other stops are dropped silently, since they are valid rows that are merely not wanted; the
    // skipped list holds only unusable ones.
    if (!isVBBRailwayStation(station.name)) continue;
    // "U Alexanderplatz [Tram]": the stop's platform group, not part of the name.
    if (station.name.ends_with("]")) {
      std::size_t open = station.name.rfind(" [");
      if (open != std::string::npos) station.name.erase(open);
    }
    // Only a plain "U " makes an underground station. "S+U " names count as train stations, as do
    // those kept for "Bhf" or "Hbf".
    station.category = station.name.starts_with("U ") ? "subway_station" : "train_station";
    if (row[2].is_number()) station.weight = row[2].get<double>();
    std::string fullName;
    // An ID absent from the full names leaves fullName empty, and the town then comes from the
    // short name's comma, if it has one.
    if (auto entry = full.find(station.id); entry != full.end() && entry->is_object())
      fullName = text(*entry, "name");
    station.locality = vbbLocality(fullName, station.name);
    stations->push_back(std::move(station));
  }
  return true;
}
