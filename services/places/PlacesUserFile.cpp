/*
 * Turns one user file into a places database in a fresh temporary folder: the constructor creates
 * the database, picks the format from the path and runs the import, and the destructor deletes the
 * folder.
 */
#include "services/places/PlacesUserFile.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "sdk/places/NVXPlacesDatabaseWriter.h"
#include "sdk/places/NVXUserPlacesImporter.h"

PlacesUserFile::PlacesUserFile(const std::string& file) {
  std::string pattern = (std::filesystem::temp_directory_path() / "nvx-places-load-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  folder_ = pattern;
  databasePath_ = folder_ + "/places.db";
  // A constructor that throws never gets its destructor run, so the folder is removed here first.
  // Since this ends in a throw, the code after each call can rely on the check before it.
  auto fail = [&](const std::shared_ptr<const NSError>& error, const std::string& what) {
    std::filesystem::remove_all(folder_);
    throw std::runtime_error(what + (error ? ": " + error->localizedDescription() : ""));
  };
  std::shared_ptr<const NSError> error;
  {
    // The block lets go of the writer before the importer is given the same path.
    auto writer = NVXPlacesDatabaseWriter::createDatabaseAtPathError(databasePath_, &error);
    if (!writer) fail(error, "cannot make a places database for " + file);
  }
  auto format = NVXUserPlacesImporter::formatForPath(file);
  if (!format) fail(nullptr, file + " is not a .geojson, .json, .csv, .tsv, .osm or .xml file");
  auto importer = NVXUserPlacesImporter::initWithDatabasePathError(databasePath_, &error);
  if (!importer) fail(error, "cannot import " + file);
  NVXUserPlacesImportReport report;
  if (!importer->importFileFormatOptionsReportError(file, *format, {}, &report, &error))
    fail(error, "cannot import " + file);
}

PlacesUserFile::~PlacesUserFile() {
  std::error_code ignored;
  // With the error_code a failed removal is dropped; an exception leaving a destructor would end
  // the program.
  std::filesystem::remove_all(folder_, ignored);
}
