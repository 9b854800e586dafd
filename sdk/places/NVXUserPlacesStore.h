#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "sdk/places/NVXPlaceRecord.h"

class NVXPlacesDatabaseWriter;

// Where a user's own places are kept apart from the database they were imported into: every
// place imported into "places.db" is also written to "places.user.db" beside it, a places
// database holding only those places. Rebuilding the database from the open data
// (nvx_places_import open-data) adds them to the new one, so that neither a rebuild nor a new
// version of the data loses them; they are listed and removed there too.
class NVXUserPlacesStore {
 public:
  // "…/places.db" -> "…/places.user.db"; "…/name" -> "…/name.user.db".
  static std::string storePathForDatabasePath(const std::string& databasePath);

  // The places kept at the path, in the order they were first kept (those after the row ID
  // only); none when there is no store yet. False with *error when the file is not a places
  // database.
  static bool readPlacesAtPathError(const std::string& storePath,
                                    std::vector<NVXPlaceRecord>* places,
                                    std::shared_ptr<const NSError>* error,
                                    int64_t afterRowID = 0);

  // A database built from the open data before its user's places were kept apart holds them
  // only after the open data's last row (metadata "open_data.last_id"): when the database has
  // such places and no store beside it yet, they are written to a new store, so that the next
  // rebuild keeps them. *count tells how many; nothing is done when there is a store already.
  static bool adoptPlacesOfDatabaseAtPathCountError(const std::string& databasePath,
                                                    std::size_t* count,
                                                    std::shared_ptr<const NSError>* error);

  // Writes every place kept at the store path into the writer (which should be in a
  // transaction), replacing places with the same IDs. *count tells how many.
  static bool addPlacesAtPathToWriterCountError(const std::string& storePath,
                                                NVXPlacesDatabaseWriter& writer, std::size_t* count,
                                                std::shared_ptr<const NSError>* error);

  NVXUserPlacesStore() = delete;
};
