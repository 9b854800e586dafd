#pragma once

#include <string>

#include "sdk/places/NVXSQLiteStatus.h"

class NVXSQLiteDatabase;

// The layout of a places database file, shared by the writers and the service.
//
//   places        one row per place; `id` orders text search ties (the open-data import numbers
//                 places by falling population); `search_name` is the name folded for matching
//                 (NVXSearchText); `types` is space-separated; `radius_m` how far the place
//                 reaches from its point
//   attributions  the distinct attribution lists, as JSON arrays of HTML fragments
//   place_names   contentless FTS5 index of each place's search_name and its grid cells
//                 (NVXPlacesGridCells), row ID the place's, with prefix indexes for 1 to 4
//                 characters
//   metadata      key-value notes: what the file was built from
//
// The file carries an application ID and a format version; a file with others is refused.
class NVXPlacesDatabaseSchema {
 public:
  static constexpr int kApplicationID = 0x4E565850;  // "NVXP"
  static constexpr int kFormatVersion = 1;

  // Creates the tables in an empty database.
  static NVXSQLiteStatus createInDatabase(NVXSQLiteDatabase& database);
  // Whether the database is a places database of this format; the reason when it is not (a
  // file that is no SQLite database fails with its SQLite code).
  static NVXSQLiteStatus checkDatabase(NVXSQLiteDatabase& database);

  NVXPlacesDatabaseSchema() = delete;
};
