#pragma once

#include <string>
#include <utility>

// The outcome of an SQLite call: its primary result code (SQLITE_OK is 0) and a message saying
// what failed, for logs and error descriptions.
struct NVXSQLiteStatus {
  int code = 0;
  std::string message;

  bool ok() const { return code == 0; }
  // Another connection holds a lock that the call waited for in vain (SQLITE_BUSY, SQLITE_LOCKED).
  bool isBusy() const;
  // The file is not a database or its pages are damaged (SQLITE_NOTADB, SQLITE_CORRUPT).
  bool isCorrupt() const;
  // The file could not be opened (missing, a folder, no permission: SQLITE_CANTOPEN, SQLITE_PERM).
  bool isCannotOpen() const;

  static NVXSQLiteStatus success() { return {}; }
  static NVXSQLiteStatus failure(int code, std::string message) {
    return {code, std::move(message)};
  }
  // A failure that isCorrupt(): the file is not the database it should be.
  static NVXSQLiteStatus notADatabase(std::string message);
};
