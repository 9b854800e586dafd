#pragma once

#include <string>

// A user's own places file (GeoJSON, CSV or OSM XML, as the places importer reads them) made
// into an embedded places database in a temporary folder, for the loader; the folder goes with
// the object. Throws std::runtime_error when the file cannot be imported.
class PlacesUserFile {
 public:
  explicit PlacesUserFile(const std::string& file);
  ~PlacesUserFile();
  PlacesUserFile(const PlacesUserFile&) = delete;
  PlacesUserFile& operator=(const PlacesUserFile&) = delete;

  const std::string& databasePath() const { return databasePath_; }

 private:
  std::string folder_;
  std::string databasePath_;
};
