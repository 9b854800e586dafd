/*
 * Writes place records into a places database together with what is derived from them: the name
 * index entry and the grid-cell lists. Most statements are prepared when the writer is made and
 * bound anew for each place. A place is written inside its own savepoint, while its cell changes
 * gather in cellEdits_ and reach the file at commit, or with the place when no transaction is
 * open. attributionIDs_ and cellEdits_ may refer to rows of the open transaction, so a rollback
 * clears both.
 */
#include "sdk/places/NVXPlacesDatabaseWriter.h"

#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <nlohmann/json.hpp>

#include "sdk/places/NVXPlacesDatabaseSchema.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "sdk/places/NVXPlacesGridCells.h"
#include "sdk/places/NVXSQLiteDatabase.h"
#include "sdk/places/NVXSQLiteStatement.h"
#include "sdk/places/NVXSearchText.h"

namespace {

std::shared_ptr<const NSError> databaseError(NVXPlacesErrorCode code, const std::string& what,
                                             const NVXSQLiteStatus& status) {
  return NVXPlacesErrorWithCodeDescription(code, what + ": " + status.message);
}

// Callers may pass a null error pointer; they then learn of the failure from the return value
// alone.
void setError(std::shared_ptr<const NSError>* error, std::shared_ptr<const NSError> value) {
  if (error) *error = std::move(value);
}

std::shared_ptr<const NSError> openError(const std::string& path, const NVXSQLiteStatus& status) {
  // A lock is reported as a failed query rather than an unavailable database, because the file
  // itself may be fine and a later try can succeed. The wait is given in seconds: 5000 / 1000 = 5.
  if (status.isBusy())
    return NVXPlacesErrorWithCodeDescription(
        NVXPlacesErrorQueryFailed,
        "The places database " + path + " is locked by another program (waited " +
            std::to_string(NVXPlacesDatabaseWriter::kBusyTimeoutMilliseconds / 1000) +
            " s); try again (" + status.message + ").");
  return databaseError(NVXPlacesErrorDatabaseUnavailable, "Cannot open the places database " + path,
                       status);
}

std::string joinedTypes(const std::vector<std::string>& types) {
  std::string joined;
  // The separator goes before each type but the first, so {"locality", "political"} gives
  // "locality political" and an empty list gives an empty string.
  for (const auto& type : types)
    joined += (joined.empty() ? "" : " ") + type;
  return joined;
}

bool isConstraintFailure(const NVXSQLiteStatus& status) {
  // SQLite's extended codes keep the primary code in the low byte. A UNIQUE failure is 2067, and
  // 2067 & 0xff is 19, SQLITE_CONSTRAINT.
  return (status.code & 0xff) == SQLITE_CONSTRAINT;
}

// The alternate names folded, without those that fold to the name or to one before them, each
// after " _ ": the index's '_' token between two names keeps a phrase from running across them.
std::string searchAlternatesFor(const std::string& searchName,
                                const std::vector<std::string>& alternateNames) {
  // Starting with the name itself in the set drops the alternates that fold to it. With the name
  // "munich" and alternates folding to "munich", "muenchen", "muenchen" and "monaco", the result
  // is "_ muenchen _ monaco".
  std::set<std::string> seen = {searchName};
  std::string joined;
  for (const auto& name : alternateNames) {
    std::string folded = NVXSearchText::fromText(name).folded;
    // A text without any token would add nothing but a separator to the index.
    if (NVXSearchTokens(folded).empty() || !seen.insert(folded).second) continue;
    joined += (joined.empty() ? "_ " : " _ ") + folded;
  }
  return joined;
}

// The grid-cell keys of the place's name words.
std::vector<int64_t> cellKeysFor(const std::string& searchName, CLLocationCoordinate2D coordinate) {
  // The keys depend on the folded name and the coordinate alone. That lets an update work out a
  // place's old keys from its stored row, without keeping them anywhere. Alternate names get no
  // cell keys.
  return NVXGridCellKeysForCoordinateWords(coordinate, NVXSearchTokens(searchName));
}

}  // namespace

std::shared_ptr<NVXPlacesDatabaseWriter> NVXPlacesDatabaseWriter::createDatabaseAtPathError(
    const std::string& path, std::shared_ptr<const NSError>* error) {
  // If the existence test itself fails, it answers false and the code goes on to the open, which
  // then reports the trouble with the path.
  std::error_code ignored;
  if (std::filesystem::exists(path, ignored)) {
    setError(error, NVXPlacesErrorWithCodeDescription(
                        NVXPlacesErrorDatabaseUnavailable,
                        "Cannot create the places database " + path + ": the file exists."));
    return nullptr;
  }
  NVXSQLiteStatus status;
  auto database = NVXSQLiteDatabase::openWithPathAccess(
      path, NVXSQLiteDatabase::Access::ReadWriteCreate, &status);
  // When the open failed, status still holds its reason and the test below reports it.
  if (database) status = NVXPlacesDatabaseSchema::createInDatabase(*database);
  if (!status.ok()) {
    setError(error, databaseError(NVXPlacesErrorDatabaseUnavailable,
                                  "Cannot create the places database " + path, status));
    return nullptr;
  }
  // The constructor is private, which rules out std::make_shared here.
  std::shared_ptr<NVXPlacesDatabaseWriter> writer(new NVXPlacesDatabaseWriter(database));
  if (!writer->prepareStatementsError(error)) return nullptr;
  return writer;
}

std::shared_ptr<NVXPlacesDatabaseWriter> NVXPlacesDatabaseWriter::openDatabaseAtPathError(
    const std::string& path, std::shared_ptr<const NSError>* error) {
  NVXSQLiteStatus status;
  auto database =
      NVXSQLiteDatabase::openWithPathAccess(path, NVXSQLiteDatabase::Access::ReadWrite, &status);
  if (database) {
    // Reading the schema needs the lock too: another program writing must be waited for here.
    database->setBusyTimeoutMilliseconds(kBusyTimeoutMilliseconds);
    status = NVXPlacesDatabaseSchema::checkDatabase(*database);
  }
  if (!status.ok()) {
    setError(error, openError(path, status));
    return nullptr;
  }
  std::shared_ptr<NVXPlacesDatabaseWriter> writer(new NVXPlacesDatabaseWriter(database));
  if (!writer->prepareStatementsError(error)) return nullptr;
  return writer;
}

NVXPlacesDatabaseWriter::NVXPlacesDatabaseWriter(std::shared_ptr<NVXSQLiteDatabase> database)
    : database_(std::move(database)) {
  // A reader busy for a moment (the service loading) should not fail an import.
  database_->setBusyTimeoutMilliseconds(kBusyTimeoutMilliseconds);
}

NVXPlacesDatabaseWriter::~NVXPlacesDatabaseWriter() {
  // A writer dropped between begin and commit, as when an import stops early, leaves none of that
  // transaction behind.
  if (inTransaction_) rollbackTransaction();
}

// Ties each statement member to its SQL and stops at the first that does not prepare; the
// factories then discard the writer. removePlace_ and insertCountryName_ are not in the table, as
// the methods using them prepare them on first use.
bool NVXPlacesDatabaseWriter::prepareStatementsError(std::shared_ptr<const NSError>* error) {
  struct Entry {
    std::shared_ptr<NVXSQLiteStatement>* statement;
    const char* sql;
  };
  // The insert and the update number their first twelve parameters alike, so that writePlaceReason
  // can bind either through the same code; the update adds ?13 for the row ID. Keep the two lists
  // in the same order when adding a column.
  const Entry entries[] = {
      {&findPlace_,
       "SELECT id, search_name, search_alternates, latitude, longitude FROM places "
       "WHERE place_id = ?1"},
      {&insertPlace_,
       "INSERT INTO places(place_id, name, search_name, formatted_address, latitude, longitude, "
       "types, population, radius_m, attribution_id, country_code, search_alternates) "
       "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"},
      {&updatePlace_,
       "UPDATE places SET place_id = ?1, name = ?2, search_name = ?3, formatted_address = ?4, "
       "latitude = ?5, longitude = ?6, types = ?7, population = ?8, radius_m = ?9, "
       "attribution_id = ?10, country_code = ?11, search_alternates = ?12 WHERE id = ?13"},
      {&indexName_, "INSERT INTO place_names(rowid, search_name, alternates) VALUES(?1, ?2, ?3)"},
      {&unindexName_,
       "INSERT INTO place_names(place_names, rowid, search_name, alternates) "
       "VALUES('delete', ?1, ?2, ?3)"},
      {&findAttribution_, "SELECT id FROM attributions WHERE fragments = ?1"},
      {&insertAttribution_, "INSERT INTO attributions(fragments) VALUES(?1)"},
      {&beginPlace_, "SAVEPOINT place"},
      {&undoPlace_, "ROLLBACK TO place"},
      {&endPlace_, "RELEASE place"},
  };
  for (const auto& entry : entries) {
    NVXSQLiteStatus status;
    *entry.statement = database_->prepareStatement(entry.sql, &status);
    if (!*entry.statement) {
      setError(error, databaseError(NVXPlacesErrorDatabaseUnavailable,
                                    "The places database " + database_->path() + " is not usable",
                                    status));
      return false;
    }
  }
  return true;
}

bool NVXPlacesDatabaseWriter::beginTransactionError(std::shared_ptr<const NSError>* error) {
  // IMMEDIATE: take the write lock now, so that a second writer fails here rather than midway.
  NVXSQLiteStatus status = database_->executeStatements("BEGIN IMMEDIATE");
  if (!status.ok()) {
    setError(error, databaseError(NVXPlacesErrorQueryFailed, "Cannot start writing", status));
    return false;
  }
  // Set only after BEGIN has worked. A second begin inside a transaction fails in SQLite and
  // leaves the flag true, so the open transaction can still be committed or rolled back.
  inTransaction_ = true;
  return true;
}

bool NVXPlacesDatabaseWriter::commitTransactionError(std::shared_ptr<const NSError>* error) {
  // The cell lists are written before COMMIT, inside the same transaction, so that readers see the
  // places and their lists change together. If either step fails the whole import is rolled back,
  // and the caller has to begin again.
  NVXSQLiteStatus status = cellEdits_.applyToDatabase(*database_);
  if (status.ok()) status = database_->executeStatements("COMMIT");
  if (!status.ok()) {
    setError(error, databaseError(NVXPlacesErrorQueryFailed, "Cannot commit the import", status));
    rollbackTransaction();
    return false;
  }
  inTransaction_ = false;
  return true;
}

void NVXPlacesDatabaseWriter::rollbackTransaction() {
  // The result is not looked at: after some errors, a full disk for one, SQLite may already have
  // rolled back by itself, and then there is no transaction left to end.
  database_->executeStatements("ROLLBACK");
  inTransaction_ = false;
  // Lists inserted in the transaction are gone with it.
  attributionIDs_.clear();
  // The pending edits name places whose rows have just been undone; a later commit would otherwise
  // write them into the lists.
  cellEdits_.clear();
}

int64_t NVXPlacesDatabaseWriter::attributionIDReason(const std::vector<std::string>& fragments,
                                                     std::string* reason) {
  // The JSON text serves as the key in the cache and in the table. Order counts: ["a","b"] and
  // ["b","a"] are two lists with two rows.
  std::string key = nlohmann::json(fragments).dump();
  if (auto found = attributionIDs_.find(key); found != attributionIDs_.end()) return found->second;
  // SQLite numbers new rows of this table from 1, which leaves 0 free to mean "not found" here and
  // "failed" to the caller.
  int64_t id = 0;
  findAttribution_->bindText(1, key);
  if (findAttribution_->step()) id = findAttribution_->int64At(0);
  NVXSQLiteStatus status = findAttribution_->status();
  findAttribution_->reset();
  if (status.ok() && id == 0) {
    insertAttribution_->bindText(1, key);
    status = insertAttribution_->run();
    if (status.ok()) id = database_->lastInsertRowID();
  }
  if (!status.ok()) {
    if (reason) *reason = status.message;
    return 0;
  }
  // Remembered only after success, so a list that failed is looked up again next time.
  attributionIDs_[key] = id;
  return id;
}

// Validates the record, looks for a row with the same place ID, then updates or inserts that row,
// its index entry and its cell keys as one unit. The old texts and coordinate are read first,
// because removing the old index entry and cell keys needs them.
NVXPlacesDatabaseWriter::WriteResult NVXPlacesDatabaseWriter::writePlaceReason(
    const NVXPlaceRecord& record, std::string* reason) {
  std::string invalid = NVXPlaceRecordValidationError(record);
  if (!invalid.empty()) {
    if (reason) *reason = invalid;
    return WriteResult::Rejected;
  }
  std::string searchName = NVXSearchText::fromText(record.name).folded;
  std::string searchAlternates = searchAlternatesFor(searchName, record.alternateNames);

  // Stays 0 when the place is new; the rest of the method tells an update from an insert by it.
  int64_t existingID = 0;
  std::string existingSearchName, existingSearchAlternates;
  CLLocationCoordinate2D existingCoordinate;
  findPlace_->bindText(1, record.placeID);
  if (findPlace_->step()) {
    existingID = findPlace_->int64At(0);
    // The texts are copied into strings because they are needed after the statement is reset.
    existingSearchName = std::string(findPlace_->textAt(1));
    existingSearchAlternates = std::string(findPlace_->textAt(2));
    existingCoordinate = {findPlace_->doubleAt(3), findPlace_->doubleAt(4)};
  }
  NVXSQLiteStatus status = findPlace_->status();
  findPlace_->reset();
  if (!status.ok()) {
    if (reason) *reason = status.message;
    return WriteResult::Failed;
  }

  int64_t attributionID = 0;
  // The attribution list is settled before the savepoint opens. Were its row inserted inside,
  // undoing the place would remove the row while attributionIDs_ kept its ID, and later places
  // would refer to a row that is gone.
  if (!record.htmlAttributions.empty()) {
    attributionID = attributionIDReason(record.htmlAttributions, reason);
    if (attributionID == 0) return WriteResult::Failed;
  }

  // Each place is written whole or not at all, whatever happens to the rest of the import.
  status = beginPlace_->run();
  if (!status.ok()) {
    if (reason) *reason = status.message;
    return WriteResult::Failed;
  }
  // Updating in place keeps the row ID, to which the name index and the cell lists refer.
  auto& write = existingID ? updatePlace_ : insertPlace_;
  write->bindText(1, record.placeID);
  write->bindText(2, record.name);
  write->bindText(3, searchName);
  if (record.formattedAddress)
    write->bindText(4, *record.formattedAddress);
  else
    write->bindNull(4);
  write->bindDouble(5, record.coordinate.latitude);
  write->bindDouble(6, record.coordinate.longitude);
  write->bindText(7, joinedTypes(record.types));
  write->bindInt64(8, record.population);
  write->bindDouble(9, record.radiusMetres);
  // No attributions are stored as NULL, because 0 would be a reference to a row that does not
  // exist.
  if (attributionID)
    write->bindInt64(10, attributionID);
  else
    write->bindNull(10);
  if (record.countryCode.empty())
    write->bindNull(11);
  else
    write->bindText(11, record.countryCode);
  write->bindText(12, searchAlternates);
  if (existingID) {
    write->bindInt64(13, existingID);
    // The index entries are removed with the texts they were made from.
    status = unindexPlace(existingID, existingSearchName, existingSearchAlternates);
  }
  // From here each step runs only if those before it worked, so status keeps the first failure for
  // the handling below.
  if (status.ok()) status = write->run();
  // Read before indexPlace, whose own insert can change the connection's last row ID. After a
  // failed write the value may be an old one, but then it is not used.
  int64_t id = existingID ? existingID : database_->lastInsertRowID();
  if (status.ok()) status = indexPlace(id, searchName, searchAlternates);
  if (status.ok()) {
    // Only a place written whole changes the cell lists; outside a transaction they are
    // written with it, so that nothing else is pending then.
    if (existingID)
      cellEdits_.removeRowIDFromKeys(existingID,
                                     cellKeysFor(existingSearchName, existingCoordinate));
    // The old keys are taken out before the new ones are added. When an update leaves name and
    // coordinate as they were, both calls get the same keys, and the place must end up listed.
    cellEdits_.addRowIDToKeys(id, cellKeysFor(searchName, record.coordinate));
    if (!inTransaction_) {
      status = cellEdits_.applyToDatabase(*database_);
      // These edits belong to the place that is about to be undone; left pending, they would be
      // written along with the next one.
      if (!status.ok()) cellEdits_.clear();
    }
  }
  if (!status.ok()) {
    if (reason) *reason = status.message;
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so it must be released as
    // well. Without that, savepoints would pile up with each rejected record.
    undoPlace_->run();
    endPlace_->run();
    // A broken constraint concerns this record alone and the import may go on; another error
    // concerns the database and should stop it.
    return isConstraintFailure(status) ? WriteResult::Rejected : WriteResult::Failed;
  }
  // Outside a transaction this release is the commit, so the write can still fail here, for
  // instance on a full disk.
  status = endPlace_->run();
  if (!status.ok()) {
    if (reason) *reason = status.message;
    return WriteResult::Failed;
  }
  return existingID ? WriteResult::Updated : WriteResult::Inserted;
}

bool NVXPlacesDatabaseWriter::removePlaceWithIDRemovedReason(const std::string& placeID,
                                                             bool* removed, std::string* reason) {
  *removed = false;
  NVXSQLiteStatus status;
  // On later calls the statement is already there and status keeps its initial ok, so the lookup
  // goes ahead.
  if (!removePlace_)
    removePlace_ = database_->prepareStatement("DELETE FROM places WHERE id = ?1", &status);
  int64_t id = 0;
  std::string searchName, searchAlternates;
  if (status.ok()) {
    findPlace_->bindText(1, placeID);
    if (findPlace_->step()) {
      id = findPlace_->int64At(0);
      searchName = std::string(findPlace_->textAt(1));
      searchAlternates = std::string(findPlace_->textAt(2));
    }
    status = findPlace_->status();
    findPlace_->reset();
  }
  // An unknown place ID is no failure: the method then changes nothing and returns true with
  // *removed false.
  if (status.ok() && id != 0) {
    // The index entry goes with the text it was made from, as when a place is replaced.
    status = unindexPlace(id, searchName, searchAlternates);
    if (status.ok()) {
      removePlace_->bindInt64(1, id);
      status = removePlace_->run();
    }
  }
  if (!status.ok()) {
    if (reason) *reason = status.message;
    return false;
  }
  *removed = id != 0;
  return true;
}

bool NVXPlacesDatabaseWriter::setMetadataValueForKeyError(const std::string& value,
                                                          const std::string& key,
                                                          std::shared_ptr<const NSError>* error) {
  NVXSQLiteStatus status;
  auto statement = database_->prepareStatement(
      "INSERT INTO metadata(key, value) VALUES(?1, ?2) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      &status);
  // When preparing failed, status already holds the reason and nothing is run.
  if (statement) {
    statement->bindText(1, key);
    statement->bindText(2, value);
    status = statement->run();
  }
  if (!status.ok()) {
    setError(error, databaseError(NVXPlacesErrorQueryFailed, "Cannot write metadata", status));
    return false;
  }
  return true;
}

// A missing key, a stored empty value and a failed read all give an empty string, so this cannot
// serve to detect errors.
std::string NVXPlacesDatabaseWriter::metadataValueForKey(const std::string& key) {
  NVXSQLiteStatus status;
  auto statement =
      database_->prepareStatement("SELECT value FROM metadata WHERE key = ?1", &status);
  if (!statement) return {};
  statement->bindText(1, key);
  return statement->step() ? std::string(statement->textAt(0)) : std::string();
}

bool NVXPlacesDatabaseWriter::optimizeError(std::shared_ptr<const NSError>* error) {
  // An insert into the column named like the table is how FTS5 takes commands. ANALYZE gathers the
  // statistics by which SQLite's planner picks indexes.
  NVXSQLiteStatus status = database_->executeStatements(
      "INSERT INTO place_names(place_names) VALUES('optimize'); "
      "ANALYZE;");
  if (!status.ok()) {
    setError(error,
             databaseError(NVXPlacesErrorQueryFailed, "Cannot optimise the name index", status));
    return false;
  }
  return true;
}

int64_t NVXPlacesDatabaseWriter::placeCount() {
  NVXSQLiteStatus status;
  auto statement = database_->prepareStatement("SELECT count(*) FROM places", &status);
  // Gives 0 for a failed query as well as for an empty table.
  return statement && statement->step() ? statement->int64At(0) : 0;
}

NVXSQLiteStatus NVXPlacesDatabaseWriter::indexPlace(int64_t id, const std::string& searchName,
                                                    const std::string& searchAlternates) {
  // The row ID ties the entry to its row in places; the index has no other link back, as it stores
  // no texts.
  indexName_->bindInt64(1, id);
  indexName_->bindText(2, searchName);
  indexName_->bindText(3, searchAlternates);
  return indexName_->run();
}

// Must get exactly the texts last given to indexPlace for this ID. FTS5 derives the entries to
// delete from them, and other texts would leave the index inconsistent. Hence callers pass the
// stored texts, never freshly folded ones.
NVXSQLiteStatus NVXPlacesDatabaseWriter::unindexPlace(int64_t id, const std::string& searchName,
                                                      const std::string& searchAlternates) {
  unindexName_->bindInt64(1, id);
  unindexName_->bindText(2, searchName);
  unindexName_->bindText(3, searchAlternates);
  return unindexName_->run();
}

bool NVXPlacesDatabaseWriter::setCountryNameForCodeLanguageError(
    const std::string& name, const std::string& code, const std::string& language,
    std::shared_ptr<const NSError>* error) {
  NVXSQLiteStatus status;
  if (!insertCountryName_)
    insertCountryName_ = database_->prepareStatement(
        "INSERT INTO country_names(code, language, name) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(code, language) DO UPDATE SET name = excluded.name",
        &status);
  // If preparing failed, the member stays null and the next call tries again. Code and language
  // together form the key, so a second name for "CH" and "de" replaces the first.
  if (insertCountryName_) {
    insertCountryName_->bindText(1, code);
    insertCountryName_->bindText(2, language);
    insertCountryName_->bindText(3, name);
    status = insertCountryName_->run();
  }
  if (!status.ok()) {
    setError(error, databaseError(NVXPlacesErrorQueryFailed, "Cannot write a country name", status));
    return false;
  }
  return true;
}
