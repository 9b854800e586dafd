/*
 * Runs one prepared statement: values are bound, step() moves from row to row, and the column
 * readers look at the row it stopped on. Each step leaves its outcome in status_, which run()
 * returns after stepping to the end and resetting.
 */
#include "sdk/places/NVXSQLiteStatement.h"

#include <sqlite3.h>

#include "sdk/places/NVXSQLiteDatabase.h"

NVXSQLiteStatement::~NVXSQLiteStatement() {
  // Runs before the members are destroyed, so database_ still holds the connection while the
  // statement is finalized.
  sqlite3_finalize(statement_);
}

void NVXSQLiteStatement::bindInt64(int index, int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
}

void NVXSQLiteStatement::bindDouble(int index, double value) {
  sqlite3_bind_double(statement_, index, value);
}

void NVXSQLiteStatement::bindText(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the view's memory need not outlive this
  // call.
  sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void NVXSQLiteStatement::bindBlob(int index, std::string_view bytes) {
  sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

void NVXSQLiteStatement::bindNull(int index) {
  sqlite3_bind_null(statement_, index);
}

bool NVXSQLiteStatement::step() {
  int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) {
    status_ = NVXSQLiteStatus::success();
    return true;
  }
  // A failure's message is fetched straight after the step, as a later call on the same connection
  // can replace it.
  if (code == SQLITE_DONE)
    status_ = NVXSQLiteStatus::success();
  else
    status_ = NVXSQLiteStatus::failure(code, database_->errorMessage());
  return false;
}

NVXSQLiteStatus NVXSQLiteStatement::run() {
  while (step()) {
  }
  NVXSQLiteStatus result = status_;
  reset();
  return result;
}

void NVXSQLiteStatement::reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

int64_t NVXSQLiteStatement::int64At(int column) const {
  return sqlite3_column_int64(statement_, column);
}

double NVXSQLiteStatement::doubleAt(int column) const {
  return sqlite3_column_double(statement_, column);
}

std::string_view NVXSQLiteStatement::textAt(int column) const {
  // The text is asked for before its length: a conversion to UTF-8 here can change what
  // sqlite3_column_bytes counts.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (!text) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

std::string_view NVXSQLiteStatement::blobAt(int column) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
  // SQL NULL and a zero-length blob both give an empty view; isNullAt() tells them apart.
  if (!bytes) return {};
  return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

bool NVXSQLiteStatement::isNullAt(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}
