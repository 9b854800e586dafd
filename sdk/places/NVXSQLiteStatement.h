#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/NSObject.h"
#include "sdk/places/NVXSQLiteStatus.h"

struct sqlite3_stmt;
class NVXSQLiteDatabase;

// One prepared SQLite statement. Values only ever reach SQL through the bind calls, never
// through the statement's text. Used by one thread at a time, like its database.
//
//   auto select = database->prepareStatement("SELECT name FROM places WHERE id = ?1", &status);
//   select->bindInt64(1, id);
//   while (select->step()) use(select->textAt(0));
//   if (!select->status().ok()) ... the query failed ...
class NVXSQLiteStatement final : public NSObject {
 public:
  ~NVXSQLiteStatement() override;

  // Parameters count from 1. Text is copied.
  void bindInt64(int index, int64_t value);
  void bindDouble(int index, double value);
  void bindText(int index, std::string_view value);
  void bindBlob(int index, std::string_view bytes);
  void bindNull(int index);

  // Runs to the next row: true when there is one; false when done or failed (see status()).
  bool step();
  // Runs a statement that yields no rows; the status of the run.
  NVXSQLiteStatus run();
  // The status of the last step: ok while rows come and once done.
  const NVXSQLiteStatus& status() const { return status_; }
  // Back to the start, bindings cleared, ready to run again.
  void reset();

  // Columns of the current row, counting from 0.
  int64_t int64At(int column) const;
  double doubleAt(int column) const;
  // Valid until the next step or reset.
  std::string_view textAt(int column) const;
  // The bytes as stored, without conversion; valid until the next step or reset.
  std::string_view blobAt(int column) const;
  bool isNullAt(int column) const;

 private:
  friend class NVXSQLiteDatabase;
  NVXSQLiteStatement(std::shared_ptr<NVXSQLiteDatabase> database, sqlite3_stmt* statement)
      : database_(std::move(database)), statement_(statement) {}

  // Keeps the connection open while the statement lives.
  std::shared_ptr<NVXSQLiteDatabase> database_;
  sqlite3_stmt* statement_;
  NVXSQLiteStatus status_;
};
