/*
 * Wraps a SQLite connection so that failures come back as a status instead of an exception.
 * openWithPathAccess makes the object only for a connection that opened, and prepareStatement
 * hands each statement a reference to it, which keeps the connection open as long as a statement
 * lives.
 */
#include "sdk/places/NVXSQLiteDatabase.h"

#include <sqlite3.h>

#include "sdk/places/NVXSQLiteStatement.h"

std::shared_ptr<NVXSQLiteDatabase> NVXSQLiteDatabase::openWithPathAccess(const std::string& path,
                                                                         Access access,
                                                                         NVXSQLiteStatus* status) {
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (access) {
    case Access::ReadOnly:
      flags |= SQLITE_OPEN_READONLY;
      break;
    case Access::ReadWrite:
      flags |= SQLITE_OPEN_READWRITE;
      break;
    case Access::ReadWriteCreate:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      break;
  }
  sqlite3* handle = nullptr;
  int code = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
  if (code != SQLITE_OK) {
    // SQLite usually gives a handle even when opening fails. It holds the message, which is copied
    // before the close, and has to be closed too; closing null does nothing.
    std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
    sqlite3_close(handle);
    if (status) *status = NVXSQLiteStatus::failure(code, message);
    return nullptr;
  }
  // Later failures then carry the detailed code, such as SQLITE_IOERR_READ rather than plain
  // SQLITE_IOERR.
  sqlite3_extended_result_codes(handle, 1);
  if (status) *status = NVXSQLiteStatus::success();
  return std::shared_ptr<NVXSQLiteDatabase>(new NVXSQLiteDatabase(handle, path));
}

NVXSQLiteDatabase::~NVXSQLiteDatabase() {
  // Every statement holds the database, so none is left open here.
  sqlite3_close(handle_);
}

std::shared_ptr<NVXSQLiteStatement> NVXSQLiteDatabase::prepareStatement(const std::string& sql,
                                                                        NVXSQLiteStatus* status) {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v3(handle_, sql.c_str(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  // Empty SQL or a lone comment compiles to no statement with SQLITE_OK; it is reported as misuse,
  // so a null result never comes with a success code.
  if (code != SQLITE_OK || !statement) {
    sqlite3_finalize(statement);
    if (status)
      *status = NVXSQLiteStatus::failure(code == SQLITE_OK ? SQLITE_MISUSE : code, errorMessage());
    return nullptr;
  }
  if (status) *status = NVXSQLiteStatus::success();
  return std::shared_ptr<NVXSQLiteStatement>(
      new NVXSQLiteStatement(selfPtr<NVXSQLiteDatabase>(), statement));
}

NVXSQLiteStatus NVXSQLiteDatabase::executeStatements(const std::string& sql) {
  char* message = nullptr;
  // Stops at the first statement that fails; what ran before it stays done unless a transaction is
  // rolled back.
  int code = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &message);
  if (code == SQLITE_OK) return NVXSQLiteStatus::success();
  std::string text = message ? message : sqlite3_errstr(code);
  // SQLite allocated the message, so it is freed here, after the copy.
  sqlite3_free(message);
  return NVXSQLiteStatus::failure(code, text);
}

// Zero or less turns waiting off.
void NVXSQLiteDatabase::setBusyTimeoutMilliseconds(int milliseconds) {
  sqlite3_busy_timeout(handle_, milliseconds);
}

int64_t NVXSQLiteDatabase::lastInsertRowID() const {
  return sqlite3_last_insert_rowid(handle_);
}

std::string NVXSQLiteDatabase::errorMessage() const {
  return sqlite3_errmsg(handle_);
}
