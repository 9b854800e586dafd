#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sdk/places/NVXPlacesDatabaseWriter.h"
#include "sdk/places/NVXUserPlacesImporter.h"
#include "tests/support/TemporaryFolder.h"

// The committed fixture: 43 real places from GeoNames and OpenFlights around central Zurich,
// Kloten, Taveuni in Fiji (across the antimeridian) and Longyearbyen on Svalbard, as
// tools/make-places-fixture.sh wrote them from the full database.
inline std::string placesFixturePath() {
  return std::string(NVX_SOURCE_DIR) + "/tests/sdk/places/fixtures/places.geojson";
}

// An empty places database at the path.
inline void createEmptyPlacesDatabase(const std::string& path) {
  std::shared_ptr<const NSError> error;
  auto writer = NVXPlacesDatabaseWriter::createDatabaseAtPathError(path, &error);
  ASSERT_NE(writer, nullptr) << error->description();
}

// Imports a places file into the database; the report for the test to look at.
inline NVXUserPlacesImportReport importPlaces(const std::string& database, const std::string& file,
                                              NVXUserPlacesImportOptions options = {}) {
  std::shared_ptr<const NSError> error;
  NVXUserPlacesImportReport report;
  auto importer = NVXUserPlacesImporter::initWithDatabasePathError(database, &error);
  EXPECT_NE(importer, nullptr) << (error ? error->description() : "");
  if (!importer) return report;
  auto format = NVXUserPlacesImporter::formatForPath(file);
  EXPECT_TRUE(format.has_value()) << file;
  bool imported =
      importer->importFileFormatOptionsReportError(file, *format, options, &report, &error);
  EXPECT_TRUE(imported) << (error ? error->description() : "");
  return report;
}

// A fresh database of the fixture's places in a temporary folder.
class FixturePlacesDatabase {
 public:
  FixturePlacesDatabase() : path_(folder_.string() + "/places.db") {
    createEmptyPlacesDatabase(path_);
    importPlaces(path_, placesFixturePath());
  }
  const std::string& path() const { return path_; }
  const TemporaryFolder& folder() const { return folder_; }

 private:
  TemporaryFolder folder_;
  std::string path_;
};
