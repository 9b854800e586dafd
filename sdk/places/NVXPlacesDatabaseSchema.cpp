/*
 * Creates the tables of a places database in an empty file and checks on opening that a file is
 * one of this kind and format. Creation runs as one transaction, so the tables and the two header
 * numbers appear together or not at all. The check reads those numbers first, then steps one small
 * query per table and stops at the first failure. A changed column has to be carried into the
 * check's queries as well.
 */
#include "sdk/places/NVXPlacesDatabaseSchema.h"

#include "sdk/places/NVXSQLiteDatabase.h"
#include "sdk/places/NVXSQLiteStatement.h"

namespace {

// place_names stores no copy of its texts, so an entry can be removed only by giving back the
// texts it was made from; places keeps search_name and search_alternates for that. With '_' as a
// token character, a lone " _ " in the alternates becomes a token of its own.
const char* const kCreateTables = R"SQL(
CREATE TABLE metadata(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE attributions(id INTEGER PRIMARY KEY, fragments TEXT NOT NULL UNIQUE);
CREATE TABLE places(
  id INTEGER PRIMARY KEY,
  place_id TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  search_name TEXT NOT NULL,
  formatted_address TEXT,
  latitude REAL NOT NULL CHECK (latitude BETWEEN -90 AND 90),
  longitude REAL NOT NULL CHECK (longitude BETWEEN -180 AND 180),
  types TEXT NOT NULL DEFAULT '',
  population INTEGER NOT NULL DEFAULT 0 CHECK (population >= 0),
  radius_m REAL NOT NULL CHECK (radius_m > 0),
  attribution_id INTEGER REFERENCES attributions(id),
  country_code TEXT,
  search_alternates TEXT NOT NULL DEFAULT ''
);
CREATE VIRTUAL TABLE place_names USING fts5(
  search_name, alternates, content='',
  tokenize="unicode61 remove_diacritics 2 tokenchars '_'", prefix='1 2 3 4');
CREATE TABLE place_cells(key INTEGER PRIMARY KEY, places BLOB NOT NULL);
CREATE TABLE country_names(
  code TEXT NOT NULL,
  language TEXT NOT NULL,
  name TEXT NOT NULL,
  PRIMARY KEY(code, language)
) WITHOUT ROWID;
)SQL";

// Gives 0 on failure as well as for a stored 0, so look at the status before the value.
int64_t pragmaValue(NVXSQLiteDatabase& database, const char* pragma, NVXSQLiteStatus* status) {
  auto statement = database.prepareStatement(std::string("PRAGMA ") + pragma, status);
  if (!statement) return 0;
  int64_t value = statement->step() ? statement->int64At(0) : 0;
  *status = statement->status();
  return value;
}

}  // namespace

NVXSQLiteStatus NVXPlacesDatabaseSchema::createInDatabase(NVXSQLiteDatabase& database) {
  std::string sql = "BEGIN;";
  sql += kCreateTables;
  sql += "PRAGMA application_id = " + std::to_string(kApplicationID) + ";";
  sql += "PRAGMA user_version = " + std::to_string(kFormatVersion) + ";";
  sql += "COMMIT;";
  NVXSQLiteStatus status = database.executeStatements(sql);
  // A statement that fails after BEGIN leaves the transaction open. The caller gets the first
  // failure, not the outcome of this rollback.
  if (!status.ok()) database.executeStatements("ROLLBACK");
  return status;
}

NVXSQLiteStatus NVXPlacesDatabaseSchema::checkDatabase(NVXSQLiteDatabase& database) {
  NVXSQLiteStatus status;
  int64_t applicationID = pragmaValue(database, "application_id", &status);
  if (!status.ok()) return status;
  // A new SQLite file has application ID 0, so it is refused here too. Testing this before the
  // version keeps another program's file from being reported as a wrong format.
  if (applicationID != kApplicationID)
    return NVXSQLiteStatus::notADatabase("the file is not a places database");
  int64_t version = pragmaValue(database, "user_version", &status);
  if (!status.ok()) return status;
  if (version != kFormatVersion)
    return NVXSQLiteStatus::notADatabase("the places database has format " +
                                         std::to_string(version) + ", this build reads format " +
                                         std::to_string(kFormatVersion));
  // The tables, each read once, so that a damaged schema shows here rather than in a query.
  for (const char* sql : {"SELECT count(*) FROM metadata", "SELECT id FROM attributions LIMIT 1",
                          "SELECT id, place_id, name, search_name, formatted_address, latitude, "
                          "longitude, types, population, radius_m, attribution_id, country_code, "
                          "search_alternates FROM places LIMIT 1",
                          "SELECT rowid FROM place_names WHERE place_names MATCH 'a*' LIMIT 1",
                          "SELECT key, places FROM place_cells LIMIT 1",
                          "SELECT name FROM country_names LIMIT 1"}) {
    // Preparing resolves the table and column names; stepping reads from the table. An empty table
    // passes, since the status decides and not the row.
    auto statement = database.prepareStatement(sql, &status);
    if (!statement) return status;
    statement->step();
    if (!statement->status().ok()) return statement->status();
  }
  return NVXSQLiteStatus::success();
}
