#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "sdk/places/NVXUserPlacesImportTypes.h"

class NVXPlacesDatabaseWriter;

// Imports a user's own places into a places database: GeoJSON points (NVXGeoJSONPlacesReader),
// CSV with named columns (NVXCSVPlacesReader) or OpenStreetMap XML nodes
// (NVXOSMPlacesReader).
//
// An import is one transaction: either every good row of the file is in the database, or,
// when the file cannot be read as a whole or the database fails, none is and the database is
// as it was. A bad row never stops the import: it is left out and reported with its line and
// the reason. A place whose ID is already in the database is replaced (so importing a file
// again updates it); an ID used twice in one file keeps the first and rejects the second.
class NVXUserPlacesImporter final : public NSObject {
 public:
  enum class Format { GeoJSON, CSV, OSMXML };

  // From the file name: .geojson and .json, .csv and .tsv, .osm and .xml.
  static std::optional<Format> formatForPath(const std::string& path);

  static std::shared_ptr<NVXUserPlacesImporter> initWithDatabasePathError(
      const std::string& databasePath, std::shared_ptr<const NSError>* error);

  // Told of the bytes read now and then while a file is read.
  void setProgressHandler(NVXUserPlacesProgressHandler handler) {
    progressHandler_ = std::move(handler);
  }

  // False with *error when nothing was imported (the report then tells the rows read so far).
  bool importFileFormatOptionsReportError(const std::string& path, Format format,
                                          const NVXUserPlacesImportOptions& options,
                                          NVXUserPlacesImportReport* report,
                                          std::shared_ptr<const NSError>* error);

 private:
  explicit NVXUserPlacesImporter(std::shared_ptr<NVXPlacesDatabaseWriter> writer)
      : writer_(std::move(writer)) {}

  std::shared_ptr<NVXPlacesDatabaseWriter> writer_;
  NVXUserPlacesProgressHandler progressHandler_;
};
