#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"
#include "sdk/places/NVXSQLiteStatus.h"

struct sqlite3;
class NVXSQLiteStatement;

// An open SQLite connection, closed when the last reference goes (statements hold one). Used by
// one thread at a time: it is opened without SQLite's own locking.
class NVXSQLiteDatabase final : public NSObject {
 public:
  enum class Access {
    // Never writes and never creates: a missing file fails.
    ReadOnly,
    ReadWrite,
    // Creates the file when it is missing.
    ReadWriteCreate,
  };

  // Null with the reason in *status when the file cannot be opened. Opening is lazy in SQLite:
  // a file that is not a database shows only at the first statement.
  static std::shared_ptr<NVXSQLiteDatabase> openWithPathAccess(const std::string& path,
                                                               Access access,
                                                               NVXSQLiteStatus* status);
  ~NVXSQLiteDatabase() override;

  // Null with the reason in *status when the SQL does not compile (or the file is no database).
  std::shared_ptr<NVXSQLiteStatement> prepareStatement(const std::string& sql,
                                                       NVXSQLiteStatus* status);
  // Runs SQL text of one or more statements that bind nothing (schema, pragmas, transactions).
  NVXSQLiteStatus executeStatements(const std::string& sql);

  // How long a statement waits for another connection's lock before failing as busy.
  void setBusyTimeoutMilliseconds(int milliseconds);
  int64_t lastInsertRowID() const;
  // SQLite's message for the last failure on this connection.
  std::string errorMessage() const;
  const std::string& path() const { return path_; }
  sqlite3* handle() const { return handle_; }

 private:
  NVXSQLiteDatabase(sqlite3* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  sqlite3* handle_;
  std::string path_;
};
