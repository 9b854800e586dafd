/*
 * Keeps a user's own places in a second places database beside the main one and moves them between
 * the two. One reading method serves both files: for the main database it is given the row ID
 * after which the user's rows begin. Adoption copies those rows into a new store, and adding hands
 * a store's places to a writer the caller supplies. The methods share no state but the files
 * themselves, and report failure by returning false with a described error.
 */
#include "sdk/places/NVXUserPlacesStore.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "sdk/places/NVXPlacesDatabaseSchema.h"
#include "sdk/places/NVXPlacesDatabaseWriter.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "sdk/places/NVXSQLiteDatabase.h"
#include "sdk/places/NVXSQLiteStatement.h"

namespace {

// The error pointer may be null when the caller wants only the return value. Failures described
// through here share one error code, so the description alone tells them apart.
void setError(std::shared_ptr<const NSError>* error, const std::string& description) {
  if (error)
    *error = NVXPlacesErrorWithCodeDescription(NVXPlacesErrorDatabaseUnavailable, description);
}

// Splits on single spaces and drops the empty pieces that leading, trailing or doubled spaces
// leave: "a  b " gives "a" and "b", and empty text gives an empty list.
std::vector<std::string> splitTypes(std::string_view text) {
  std::vector<std::string> types;
  while (!text.empty()) {
    std::size_t space = text.find(' ');
    if (space != 0) types.emplace_back(text.substr(0, space));
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return types;
}

}  // namespace

std::string NVXUserPlacesStore::storePathForDatabasePath(const std::string& databasePath) {
  std::filesystem::path path(databasePath);
  // Only a ".db" extension is dropped. Another one stays in the name, so "a.sqlite" becomes
  // "a.sqlite.user.db" and does not share a store with "a.db".
  std::string stem = path.extension() == ".db" ? path.stem().string() : path.filename().string();
  return (path.parent_path() / (stem + ".user.db")).string();
}

bool NVXUserPlacesStore::readPlacesAtPathError(const std::string& storePath,
                                               std::vector<NVXPlaceRecord>* places,
                                               std::shared_ptr<const NSError>* error,
                                               int64_t afterRowID) {
  places->clear();
  std::error_code ignored;
  // Checked before opening, because a read-only open cannot create the file: a missing store then
  // counts as an empty one instead of an error.
  if (!std::filesystem::exists(storePath, ignored)) return true;
  NVXSQLiteStatus status;
  auto database = NVXSQLiteDatabase::openWithPathAccess(
      storePath, NVXSQLiteDatabase::Access::ReadOnly, &status);
  // A failed open, schema check or prepare leaves its reason in status and skips the steps after
  // it, so that one exit below reports them all.
  if (database) {
    database->setBusyTimeoutMilliseconds(NVXPlacesDatabaseWriter::kBusyTimeoutMilliseconds);
    status = NVXPlacesDatabaseSchema::checkDatabase(*database);
  }
  std::shared_ptr<NVXSQLiteStatement> select;
  if (status.ok())
    select = database->prepareStatement(
        "SELECT place_id, name, formatted_address, latitude, longitude, types, population, "
        "radius_m, fragments, country_code FROM places LEFT JOIN attributions ON "
        "attributions.id = places.attribution_id WHERE places.id > ?1 ORDER BY places.id",
        &status);
  // Row IDs above the bound are read: the default of 0 takes in every positive ID, while 500
  // starts at row 501.
  if (select) select->bindInt64(1, afterRowID);
  while (select && select->step()) {
    NVXPlaceRecord record;
    record.placeID = select->textAt(0);
    record.name = select->textAt(1);
    if (!select->isNullAt(2)) record.formattedAddress = std::string(select->textAt(2));
    record.coordinate = {select->doubleAt(3), select->doubleAt(4)};
    record.types = splitTypes(select->textAt(5));
    record.population = select->int64At(6);
    record.radiusMetres = select->doubleAt(7);
    if (!select->isNullAt(8)) {
      // With exceptions turned off, text that is not JSON parses to a discarded value, which is
      // not an array: the place is then read without attributions and the read goes on.
      auto fragments = nlohmann::json::parse(select->textAt(8), nullptr, false);
      if (fragments.is_array())
        for (const auto& fragment : fragments)
          if (fragment.is_string()) record.htmlAttributions.push_back(fragment);
    }
    if (!select->isNullAt(9)) record.countryCode = select->textAt(9);
    places->push_back(std::move(record));
  }
  // The loop ends both after the last row and on a failed step; the statement's status tells the
  // two apart.
  if (select) status = select->status();
  if (!status.ok()) {
    // Rows read before the failure are dropped, so a caller never takes part of the list for the
    // whole.
    places->clear();
    setError(error, "The user places kept in " + storePath + " cannot be read: " + status.message);
    return false;
  }
  return true;
}

bool NVXUserPlacesStore::addPlacesAtPathToWriterCountError(const std::string& storePath,
                                                           NVXPlacesDatabaseWriter& writer,
                                                           std::size_t* count,
                                                           std::shared_ptr<const NSError>* error) {
  *count = 0;
  std::vector<NVXPlaceRecord> places;
  // The whole store is read before the first write, so an unreadable store leaves the writer
  // untouched. A place refused later does not undo those written before it: that is left to the
  // caller's transaction.
  if (!readPlacesAtPathError(storePath, &places, error)) return false;
  for (const auto& place : places) {
    std::string reason;
    switch (writer.writePlaceReason(place, &reason)) {
      case NVXPlacesDatabaseWriter::WriteResult::Inserted:
      case NVXPlacesDatabaseWriter::WriteResult::Updated:
        ++*count;
        break;
      case NVXPlacesDatabaseWriter::WriteResult::Rejected:
      case NVXPlacesDatabaseWriter::WriteResult::Failed:
        // The store took the place, so the database must: anything else is a failure.
        setError(error, "The user place " + place.placeID + " kept in " + storePath +
                            " cannot be added: " + reason);
        return false;
    }
  }
  return true;
}

bool NVXUserPlacesStore::adoptPlacesOfDatabaseAtPathCountError(
    const std::string& databasePath, std::size_t* count, std::shared_ptr<const NSError>* error) {
  *count = 0;
  std::string storePath = storePathForDatabasePath(databasePath);
  std::error_code ignored;
  if (std::filesystem::exists(storePath, ignored) ||
      !std::filesystem::exists(databasePath, ignored))
    return true;
  int64_t lastOpenDataRowID = 0;
  {
    // This block closes the statement and its connection before the same file is opened again to
    // read the places.
    NVXSQLiteStatus status;
    auto database = NVXSQLiteDatabase::openWithPathAccess(
        databasePath, NVXSQLiteDatabase::Access::ReadOnly, &status);
    std::shared_ptr<NVXSQLiteStatement> select;
    if (database) {
      database->setBusyTimeoutMilliseconds(NVXPlacesDatabaseWriter::kBusyTimeoutMilliseconds);
      select = database->prepareStatement(
          "SELECT value FROM metadata WHERE key = 'open_data.last_id'", &status);
    }
    // Not a places database, or one never built from the open data: there is nothing of the
    // user's to tell apart, and the rebuild replaces it as it always did.
    if (!select || !select->step()) return true;
    lastOpenDataRowID = select->int64At(0);
  }
  std::vector<NVXPlaceRecord> places;
  if (!readPlacesAtPathError(databasePath, &places, error, lastOpenDataRowID)) return false;
  // No store is created when there is nothing to keep, so a later call looks at the database
  // again.
  if (places.empty()) return true;
  auto store = NVXPlacesDatabaseWriter::createDatabaseAtPathError(storePath, error);
  // From here ok carries the first failure: it ends the loop, skips the commit and leads to the
  // removal below.
  bool ok = store && store->beginTransactionError(error);
  for (std::size_t i = 0; ok && i < places.size(); ++i) {
    std::string reason;
    auto result = store->writePlaceReason(places[i], &reason);
    if (result == NVXPlacesDatabaseWriter::WriteResult::Rejected ||
        result == NVXPlacesDatabaseWriter::WriteResult::Failed) {
      setError(error, "The user place " + places[i].placeID + " in " + databasePath +
                          " cannot be kept in " + storePath + ": " + reason);
      ok = false;
    }
  }
  ok = ok && store->commitTransactionError(error);
  // The writer is let go before the file may be removed, so that it no longer holds the store by
  // then.
  store.reset();
  if (!ok) {
    // A store left behind by a failed attempt would make the next call return early at the
    // existence check, and the user's places would not be adopted.
    std::filesystem::remove(storePath, ignored);
    return false;
  }
  *count = places.size();
  return true;
}
