/*
 * Sorts SQLite result codes into the few groups a caller can act on.
 */
#include "sdk/places/NVXSQLiteStatus.h"

#include <sqlite3.h>

bool NVXSQLiteStatus::isBusy() const {
  // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 517 & 0xff = 5, which is
  // SQLITE_BUSY.
  int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool NVXSQLiteStatus::isCorrupt() const {
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool NVXSQLiteStatus::isCannotOpen() const {
  int primary = code & 0xff;
  return primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

NVXSQLiteStatus NVXSQLiteStatus::notADatabase(std::string message) {
  return failure(SQLITE_NOTADB, std::move(message));
}
