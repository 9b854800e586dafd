#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "sdk/places/NVXPlaceRecord.h"
#include "sdk/places/NVXPlacesCellLists.h"
#include "sdk/places/NVXSQLiteStatus.h"

class NVXSQLiteDatabase;
class NVXSQLiteStatement;

// Writes places into a places database file (NVXPlacesDatabaseSchema): the open-data import
// and the import of a user's own places. Keeps the name index and the grid-cell lists in step
// with the places (the lists are written at commit). One thread at a time.
//
// Writes belong in a transaction (beginTransaction ... commitTransaction): a reader sees all of
// an import or none of it, and a failure midway rolls everything back.
class NVXPlacesDatabaseWriter final : public NSObject {
 public:
  enum class WriteResult {
    Inserted,
    // A place with the same placeID was there and is replaced.
    Updated,
    // The record is not valid (see NVXPlaceRecordValidationError) or breaks a rule of the
    // database; nothing was written and the import can go on.
    Rejected,
    // The database failed (disk full, I/O error): the import must stop and roll back.
    Failed,
  };

  // How long a write waits for another program's lock on the file before failing.
  static constexpr int kBusyTimeoutMilliseconds = 5000;

  // A new places database at the path. An existing file there is an error: nothing is ever
  // overwritten (the open-data import builds a new file beside the old one and renames it).
  static std::shared_ptr<NVXPlacesDatabaseWriter> createDatabaseAtPathError(
      const std::string& path, std::shared_ptr<const NSError>* error);
  // An existing places database, to add places to.
  static std::shared_ptr<NVXPlacesDatabaseWriter> openDatabaseAtPathError(
      const std::string& path, std::shared_ptr<const NSError>* error);
  ~NVXPlacesDatabaseWriter() override;

  bool beginTransactionError(std::shared_ptr<const NSError>* error);
  bool commitTransactionError(std::shared_ptr<const NSError>* error);
  // Drops everything written since beginTransaction.
  void rollbackTransaction();
  bool inTransaction() const { return inTransaction_; }

  // Adds the place, or replaces the one with the same placeID. `reason` says why a record was
  // rejected or what failed.
  WriteResult writePlaceReason(const NVXPlaceRecord& record, std::string* reason);
  // Removes the place with the ID and its name from the index. False with `reason` when the
  // database failed; *removed tells whether there was such a place.
  bool removePlaceWithIDRemovedReason(const std::string& placeID, bool* removed,
                                      std::string* reason);
  bool setMetadataValueForKeyError(const std::string& value, const std::string& key,
                                   std::shared_ptr<const NSError>* error);
  // The country's name in the language (a BCP 47 tag: "de", "pt-BR"), added or replaced.
  bool setCountryNameForCodeLanguageError(const std::string& name, const std::string& code,
                                          const std::string& language,
                                          std::shared_ptr<const NSError>* error);
  // The metadata value, or empty.
  std::string metadataValueForKey(const std::string& key);
  // Merges the name index into one segment after a large import; outside a transaction.
  bool optimizeError(std::shared_ptr<const NSError>* error);

  int64_t placeCount();

 private:
  explicit NVXPlacesDatabaseWriter(std::shared_ptr<NVXSQLiteDatabase> database);
  bool prepareStatementsError(std::shared_ptr<const NSError>* error);
  // The row ID of the attribution list, inserted when new; 0 with `reason` set on failure.
  int64_t attributionIDReason(const std::vector<std::string>& fragments, std::string* reason);
  // Adds the place's entries to the name index, or removes those made from the same texts.
  NVXSQLiteStatus indexPlace(int64_t id, const std::string& searchName,
                             const std::string& searchAlternates);
  NVXSQLiteStatus unindexPlace(int64_t id, const std::string& searchName,
                               const std::string& searchAlternates);

  std::shared_ptr<NVXSQLiteDatabase> database_;
  std::shared_ptr<NVXSQLiteStatement> findPlace_;
  std::shared_ptr<NVXSQLiteStatement> insertPlace_;
  std::shared_ptr<NVXSQLiteStatement> updatePlace_;
  std::shared_ptr<NVXSQLiteStatement> indexName_;
  std::shared_ptr<NVXSQLiteStatement> unindexName_;
  std::shared_ptr<NVXSQLiteStatement> insertCountryName_;
  std::shared_ptr<NVXSQLiteStatement> findAttribution_;
  std::shared_ptr<NVXSQLiteStatement> insertAttribution_;
  std::shared_ptr<NVXSQLiteStatement> beginPlace_;
  std::shared_ptr<NVXSQLiteStatement> undoPlace_;
  std::shared_ptr<NVXSQLiteStatement> endPlace_;
  // Made on first use by removePlaceWithIDRemovedReason.
  std::shared_ptr<NVXSQLiteStatement> removePlace_;
  std::map<std::string, int64_t> attributionIDs_;
  NVXPlacesCellListEdits cellEdits_;
  bool inTransaction_ = false;
};
