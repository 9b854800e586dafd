#pragma once

#include <string>
#include <vector>

// A railway or transit station from an open-data station list.
struct NVXTransitStation {
  // The list's own ID ("8000105", "de:11000:900100003").
  std::string id;
  std::string name;
  // "train_station" or "subway_station".
  std::string category;
  // Street and postcode with the town ("Bahnhofstr. 27, 93326 Abensberg"), or the town alone,
  // or empty.
  std::string street;
  std::string locality;
  // How busy the station is, in the list's own units; orders stations of one list.
  double weight = 0;
  double latitude = 0;
  double longitude = 0;
};

// Reads the station lists of the npm packages db-stations (data.ndjson: one JSON station a
// line, Deutsche Bahn's stations with their addresses) and vbb-stations (data.json: [id, short
// name, weight, latitude, longitude] rows; full.json: the full names by ID, "S Nordbahnhof
// (Berlin)"). Of VBB's stops only railway and underground stations are kept (names starting
// "S ", "U ", "S+U " or holding "Bhf" or "Hbf"); its bus and tram stops are left out. Entries
// without an ID, a name or a coordinate are counted in *skipped.
class NVXTransitStationsReader {
 public:
  static bool readDBStationsSkippedError(const std::string& path,
                                         std::vector<NVXTransitStation>* stations,
                                         std::vector<std::string>* skipped, std::string* error);
  static bool readVBBStationsFullNamesSkippedError(const std::string& path,
                                                   const std::string& fullNamesPath,
                                                   std::vector<NVXTransitStation>* stations,
                                                   std::vector<std::string>* skipped,
                                                   std::string* error);

  NVXTransitStationsReader() = delete;
};
