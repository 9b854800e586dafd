#include "sdk/places/NVXUserPlacesImporter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "sdk/places/NVXCSVPlacesReader.h"
#include "sdk/places/NVXGeoJSONPlacesReader.h"
#include "sdk/places/NVXOSMPlacesReader.h"
#include "sdk/places/NVXPlacesDatabaseWriter.h"
#include "sdk/places/NVXPlacesErrors.h"

std::optional<NVXUserPlacesImporter::Format> NVXUserPlacesImporter::formatForPath(
    const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".geojson" || extension == ".json") return Format::GeoJSON;
  if (extension == ".csv" || extension == ".tsv") return Format::CSV;
  if (extension == ".osm" || extension == ".xml") return Format::OSMXML;
  return std::nullopt;
}

std::shared_ptr<NVXUserPlacesImporter> NVXUserPlacesImporter::initWithDatabasePathError(
    const std::string& databasePath, std::shared_ptr<const NSError>* error) {
  auto writer = NVXPlacesDatabaseWriter::openDatabaseAtPathError(databasePath, error);
  if (!writer) return nullptr;
  return std::shared_ptr<NVXUserPlacesImporter>(new NVXUserPlacesImporter(std::move(writer)));
}

bool NVXUserPlacesImporter::importFileFormatOptionsReportError(
    const std::string& path, Format format, const NVXUserPlacesImportOptions& options,
    NVXUserPlacesImportReport* report, std::shared_ptr<const NSError>* error) {
  *report = {};
  auto fail = [&](const std::string& description) {
    if (error)
      *error = NVXPlacesErrorWithCodeDescription(
          NVXPlacesErrorQueryFailed, "Nothing was imported from " + path + ": " + description);
    return false;
  };
  std::error_code sizeError;
  uint64_t size = std::filesystem::file_size(path, sizeError);
  if (sizeError) return fail("the file cannot be read (" + sizeError.message() + ")");
  std::ifstream input;
  if (format != Format::OSMXML) {
    input.open(path, std::ios::binary);
    if (!input) return fail("the file cannot be read");
  }

  std::shared_ptr<const NSError> databaseError;
  if (!writer_->beginTransactionError(&databaseError))
    return fail(databaseError->localizedDescription());

  // Where each ID of this file was first seen.
  std::map<std::string, std::string> seen;
  std::string databaseFailure;
  NVXUserPlacesRowHandler rows = [&](NVXUserPlacesRow&& row) {
    if (!row.record) {
      report->rejected.push_back({row.location, row.rejection});
      return true;
    }
    auto [first, isNew] = seen.emplace(row.record->placeID, row.location);
    if (!isNew) {
      report->rejected.push_back(
          {row.location, "the ID " + row.record->placeID + " was used by " + first->second});
      return true;
    }
    std::string reason;
    switch (writer_->writePlaceReason(*row.record, &reason)) {
      case NVXPlacesDatabaseWriter::WriteResult::Inserted:
        ++report->inserted;
        return true;
      case NVXPlacesDatabaseWriter::WriteResult::Updated:
        ++report->updated;
        return true;
      case NVXPlacesDatabaseWriter::WriteResult::Rejected:
        report->rejected.push_back({row.location, reason});
        return true;
      case NVXPlacesDatabaseWriter::WriteResult::Failed:
        databaseFailure = row.location + ": " + reason;
        return false;
    }
    return false;
  };

  std::string readError;
  bool read = false;
  switch (format) {
    case Format::GeoJSON:
      read = NVXGeoJSONPlacesReader::readStreamSizeOptionsRowsProgressError(
          input, size, options, rows, progressHandler_, &readError);
      break;
    case Format::CSV:
      read = NVXCSVPlacesReader::readStreamSizeOptionsRowsProgressError(
          input, size, options, rows, progressHandler_, &readError);
      break;
    case Format::OSMXML:
      read = NVXOSMPlacesReader::readFileSizeOptionsRowsProgressSkippedError(
          path, size, options, rows, progressHandler_, &report->skipped, &readError);
      break;
  }
  if (!databaseFailure.empty()) {
    read = false;
    readError = "the database failed at " + databaseFailure;
  }
  if (!read) {
    writer_->rollbackTransaction();
    report->inserted = report->updated = 0;
    return fail(readError);
  }
  if (!writer_->commitTransactionError(&databaseError)) {
    report->inserted = report->updated = 0;
    return fail(databaseError->localizedDescription());
  }
  return true;
}
