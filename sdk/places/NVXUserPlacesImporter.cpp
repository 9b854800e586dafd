/*
 * Reads a user's places file row by row and writes each good row to two databases, the places
 * database and the user places store, with a transaction open on each. The reader for the format
 * hands its rows to a handler, which checks for repeated IDs, writes, counts, and returns false to
 * stop when a write fails. A failed import or removal goes through a local function that rolls
 * back what is still open and fills in the error. Removal asks the store first, and listing a
 * file's IDs reuses the reading step without opening a database.
 */
#include "sdk/places/NVXUserPlacesImporter.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "sdk/places/NVXCSVPlacesReader.h"
#include "sdk/places/NVXGeoJSONPlacesReader.h"
#include "sdk/places/NVXOSMPlacesReader.h"
#include "sdk/places/NVXPlacesDatabaseWriter.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "sdk/places/NVXUserPlacesStore.h"

namespace {

// What tells one version of a file from another without reading it again: a file cut, grown,
// rewritten or replaced while it is read changes at least one of these.
struct FileVersion {
  // Inode numbers are unique only within one device, so the two are compared together. They show a
  // file replaced by renaming another over it, even at the same size.
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified;
  // The status change time moves even when a tool sets the modification time back after writing.
  timespec changed;

  bool operator==(const FileVersion& other) const {
    // timespec has no operator== of its own; nanoseconds count too, so that two writes within one
    // second can differ.
    auto same = [](const timespec& a, const timespec& b) {
      return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return device == other.device && inode == other.inode && size == other.size &&
           same(modified, other.modified) && same(changed, other.changed);
  }
};

// Follows symbolic links, so the version is that of the target; empty when stat fails.
std::optional<FileVersion> fileVersionAtPath(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileVersion{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

}  // namespace

// Goes by the last extension alone, in lower case, and never opens the file: "Shops.GeoJSON" is
// GeoJSON, while "shops.csv.gz" gives nothing.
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
  // Opened before the store is looked for, so that when this fails no store is created for the
  // path.
  auto writer = NVXPlacesDatabaseWriter::openDatabaseAtPathError(databasePath, error);
  if (!writer) return nullptr;
  std::string storePath = NVXUserPlacesStore::storePathForDatabasePath(databasePath);
  // This overload of exists does not throw. A check that fails counts as a missing store and leads
  // to the create call.
  std::error_code ignored;
  auto store = std::filesystem::exists(storePath, ignored)
                   ? NVXPlacesDatabaseWriter::openDatabaseAtPathError(storePath, error)
                   : NVXPlacesDatabaseWriter::createDatabaseAtPathError(storePath, error);
  if (!store) return nullptr;
  return std::shared_ptr<NVXUserPlacesImporter>(
      new NVXUserPlacesImporter(std::move(writer), std::move(store), std::move(storePath)));
}

NVXUserPlacesImporter::NVXUserPlacesImporter(std::shared_ptr<NVXPlacesDatabaseWriter> writer,
                                             std::shared_ptr<NVXPlacesDatabaseWriter> store,
                                             std::string storePath)
    : writer_(std::move(writer)), store_(std::move(store)), storePath_(std::move(storePath)) {}

NVXUserPlacesImporter::~NVXUserPlacesImporter() = default;

// Each side is checked on its own, because a failure can come before both transactions are open:
// when the database's begin fails, the store's is not even tried.
void NVXUserPlacesImporter::rollBack() {
  if (writer_->inTransaction()) writer_->rollbackTransaction();
  if (store_->inTransaction()) store_->rollbackTransaction();
}

bool NVXUserPlacesImporter::readFileFormatOptionsRowsProgressReportError(
    const std::string& path, Format format, const NVXUserPlacesImportOptions& options,
    const NVXUserPlacesRowHandler& rows, const NVXUserPlacesProgressHandler& progress,
    NVXUserPlacesImportReport* report, std::string* error) {
  std::error_code sizeError;
  uint64_t size = std::filesystem::file_size(path, sizeError);
  if (sizeError) {
    *error = "the file cannot be read (" + sizeError.message() + ")";
    return false;
  }
  // Taken before the file is opened, so that a change at any point from here to the end of the
  // reading shows in the comparison below.
  std::optional<FileVersion> versionRead = fileVersionAtPath(path);
  std::ifstream input;
  // The OSM reader is given the path instead of the stream, so input stays closed for that format.
  if (format != Format::OSMXML) {
    input.open(path, std::ios::binary);
    if (!input) {
      *error = "the file cannot be read";
      return false;
    }
  }
  bool read = false;
  switch (format) {
    case Format::GeoJSON:
      read = NVXGeoJSONPlacesReader::readStreamSizeOptionsRowsProgressError(input, size, options,
                                                                            rows, progress, error);
      break;
    case Format::CSV:
      read = NVXCSVPlacesReader::readStreamSizeOptionsRowsProgressError(
          input, size, options, rows, progress, &report->notes, error);
      break;
    case Format::OSMXML:
      read = NVXOSMPlacesReader::readFileSizeOptionsRowsProgressSkippedError(
          path, size, options, rows, progress, &report->skipped, error);
      break;
  }
  // Compared before the reader's own result is returned, so that an error caused by a half-written
  // file is told as a change and not as bad content.
  if (fileVersionAtPath(path) != versionRead) {
    // Rows read from a file being written are not the file: a cut one loses the rest silently.
    *error = "the file changed while it was read (import it again once it is written in full)";
    return false;
  }
  return read;
}

bool NVXUserPlacesImporter::importFileFormatOptionsReportError(
    const std::string& path, Format format, const NVXUserPlacesImportOptions& options,
    NVXUserPlacesImportReport* report, std::shared_ptr<const NSError>* error) {
  *report = {};
  // Sets the counts back to 0, since rows rolled back are not imported, but leaves the rejections
  // and notes for the caller to show.
  auto fail = [&](const std::string& description) {
    rollBack();
    report->inserted = report->updated = 0;
    if (error)
      *error = NVXPlacesErrorWithCodeDescription(
          NVXPlacesErrorQueryFailed, "Nothing was imported from " + path + ": " + description);
    return false;
  };
  std::shared_ptr<const NSError> databaseError;
  if (!writer_->beginTransactionError(&databaseError) ||
      !store_->beginTransactionError(&databaseError))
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
    auto result = writer_->writePlaceReason(*row.record, &reason);
    // Returning true lets the reading go on: a rejected row costs only itself.
    if (result == NVXPlacesDatabaseWriter::WriteResult::Rejected) {
      report->rejected.push_back({row.location, reason});
      return true;
    }
    // The store takes what the database took.
    if (result != NVXPlacesDatabaseWriter::WriteResult::Failed) {
      // Here a rejection counts as a failure, unlike above: the database has already taken the
      // row, and going on would leave the two different.
      auto kept = store_->writePlaceReason(*row.record, &reason);
      if (kept == NVXPlacesDatabaseWriter::WriteResult::Inserted ||
          kept == NVXPlacesDatabaseWriter::WriteResult::Updated) {
        // Counted by what the database did, not the store: a place the store already holds but the
        // database lacks counts as inserted.
        ++(result == NVXPlacesDatabaseWriter::WriteResult::Inserted ? report->inserted
                                                                    : report->updated);
        return true;
      }
      reason = "the user places store " + storePath_ + ": " + reason;
    }
    // This text is what marks the stop as a database failure; the false below only ends the
    // reading.
    databaseFailure = row.location + ": " + reason;
    return false;
  };

  std::string readError;
  bool read = readFileFormatOptionsRowsProgressReportError(path, format, options, rows,
                                                           progressHandler_, report, &readError);
  // Tested before the result of the reading, because the handler may have ended it, and then only
  // this text holds the cause.
  if (!databaseFailure.empty()) return fail("the database failed at " + databaseFailure);
  if (!read) return fail(readError);
  // The store first: a place kept there comes back at the next rebuild even if the database
  // then fails.
  if (!store_->commitTransactionError(&databaseError) ||
      !writer_->commitTransactionError(&databaseError))
    return fail(databaseError->localizedDescription());
  return true;
}

bool NVXUserPlacesImporter::removePlacesWithIDsReportError(const std::vector<std::string>& placeIDs,
                                                           RemovalReport* report,
                                                           std::shared_ptr<const NSError>* error) {
  *report = {};
  // Takes back only the list of removed IDs; those not found stay in the report.
  auto fail = [&](const std::string& description) {
    rollBack();
    report->removed.clear();
    if (error)
      *error = NVXPlacesErrorWithCodeDescription(NVXPlacesErrorQueryFailed,
                                                 "Nothing was removed: " + description);
    return false;
  };
  std::shared_ptr<const NSError> databaseError;
  if (!writer_->beginTransactionError(&databaseError) ||
      !store_->beginTransactionError(&databaseError))
    return fail(databaseError->localizedDescription());
  for (const auto& placeID : placeIDs) {
    // The store's answer in kept decides the outcome. What the database puts in removed is not
    // looked at, so an ID the store held is reported as removed even if the database had no such
    // place.
    bool kept = false, removed = false;
    std::string reason;
    // Only the user's own places: a place of the open data is not the user's to remove.
    if (!store_->removePlaceWithIDRemovedReason(placeID, &kept, &reason))
      return fail("the user places store " + storePath_ + " failed: " + reason);
    if (!kept) {
      report->notFound.push_back(placeID);
      continue;
    }
    if (!writer_->removePlaceWithIDRemovedReason(placeID, &removed, &reason))
      return fail("the database failed: " + reason);
    report->removed.push_back(placeID);
  }
  if (!store_->commitTransactionError(&databaseError) ||
      !writer_->commitTransactionError(&databaseError))
    return fail(databaseError->localizedDescription());
  return true;
}

bool NVXUserPlacesImporter::placeIDsInFileFormatOptionsError(
    const std::string& path, Format format, const NVXUserPlacesImportOptions& options,
    std::vector<std::string>* placeIDs, std::shared_ptr<const NSError>* error) {
  placeIDs->clear();
  // Needed only by the reading step and dropped afterwards; rejected rows carry no record and add
  // no ID.
  NVXUserPlacesImportReport report;
  std::string readError;
  bool read = readFileFormatOptionsRowsProgressReportError(
      path, format, options,
      [&](NVXUserPlacesRow&& row) {
        if (row.record) placeIDs->push_back(row.record->placeID);
        return true;
      },
      nullptr, &report, &readError);
  if (!read) {
    // IDs gathered before the failure are dropped, so that a caller never acts on part of a file.
    placeIDs->clear();
    if (error)
      *error = NVXPlacesErrorWithCodeDescription(NVXPlacesErrorQueryFailed,
                                                 "Cannot read " + path + ": " + readError);
  }
  return read;
}
