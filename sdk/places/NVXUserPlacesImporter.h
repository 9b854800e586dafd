#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "sdk/places/NVXUserPlacesImportTypes.h"

class NVXPlacesDatabaseWriter;

// Imports a user's own places into a places database: GeoJSON points (NVXGeoJSONPlacesReader),
// CSV with named columns (NVXCSVPlacesReader) or OpenStreetMap XML nodes
// (NVXOSMPlacesReader). Every place imported is also kept apart, in the database's user places
// store (NVXUserPlacesStore), where it survives a rebuild of the database from the open data,
// and from where it is listed and removed.
//
// An import is one transaction: either every good row of the file is in the database, or,
// when the file cannot be read as a whole, changes while it is read or the database fails,
// none is and the database is as it was. A bad row never stops the import: it is left out and
// reported with its line and the reason. A place whose ID is already in the database is
// replaced (so importing a file again updates it); an ID used twice in one file keeps the
// first and rejects the second.
class NVXUserPlacesImporter final : public NSObject {
 public:
  enum class Format { GeoJSON, CSV, OSMXML };

  // What a removal did, by ID.
  struct RemovalReport {
    std::vector<std::string> removed;
    // IDs that are no user place of this database (none such, or a place of the open data).
    std::vector<std::string> notFound;
  };

  // From the file name: .geojson and .json, .csv and .tsv, .osm and .xml.
  static std::optional<Format> formatForPath(const std::string& path);

  // The database must exist; its user places store is made when missing.
  static std::shared_ptr<NVXUserPlacesImporter> initWithDatabasePathError(
      const std::string& databasePath, std::shared_ptr<const NSError>* error);
  ~NVXUserPlacesImporter() override;

  // Told of the bytes read now and then while a file is read.
  void setProgressHandler(NVXUserPlacesProgressHandler handler) {
    progressHandler_ = std::move(handler);
  }

  // False with *error when nothing was imported (the report then tells the rows read so far).
  bool importFileFormatOptionsReportError(const std::string& path, Format format,
                                          const NVXUserPlacesImportOptions& options,
                                          NVXUserPlacesImportReport* report,
                                          std::shared_ptr<const NSError>* error);

  // Removes the user places with these IDs from the database and its store, all or none.
  bool removePlacesWithIDsReportError(const std::vector<std::string>& placeIDs,
                                      RemovalReport* report, std::shared_ptr<const NSError>* error);

  // The IDs the good rows of a file give (as an import with the same options would), without
  // writing anything: to remove what a file added.
  static bool placeIDsInFileFormatOptionsError(const std::string& path, Format format,
                                               const NVXUserPlacesImportOptions& options,
                                               std::vector<std::string>* placeIDs,
                                               std::shared_ptr<const NSError>* error);

  const std::string& storePath() const { return storePath_; }

 private:
  NVXUserPlacesImporter(std::shared_ptr<NVXPlacesDatabaseWriter> writer,
                        std::shared_ptr<NVXPlacesDatabaseWriter> store, std::string storePath);
  // Reads the file's rows into the handler; false with the reason when the file as a whole
  // cannot be read (or changed while it was read).
  static bool readFileFormatOptionsRowsProgressReportError(
      const std::string& path, Format format, const NVXUserPlacesImportOptions& options,
      const NVXUserPlacesRowHandler& rows, const NVXUserPlacesProgressHandler& progress,
      NVXUserPlacesImportReport* report, std::string* error);
  void rollBack();

  std::shared_ptr<NVXPlacesDatabaseWriter> writer_;
  std::shared_ptr<NVXPlacesDatabaseWriter> store_;
  std::string storePath_;
  NVXUserPlacesProgressHandler progressHandler_;
};
