#pragma once

#include <string>

#include "sdk/places/NVXSQLiteStatus.h"

class NVXSQLiteDatabase;

// The layout of a places database file, shared by the writers and the service.
//
//   places        one row per place; `id` orders text search ties (the open-data import numbers
//                 places most prominent first); `search_name` is the name folded for matching
//                 (NVXSearchText); `types` is space-separated; `radius_m` how far the place
//                 reaches from its point; `country_code` the ISO 3166-1 alpha-2 code of the
//                 country the address ends in (NULL when it names none); `search_alternates`
//                 the place's other names and codes folded, as indexed, each after a " _ "
//   attributions  the distinct attribution lists, as JSON arrays of HTML fragments
//   place_names   contentless FTS5 index of each place's search_name and search_alternates,
//                 row ID the place's, with prefix indexes for 1 to 4 characters
//   place_cells   for each grid-cell key of the places' name words (NVXPlacesGridCells),
//                 the rising row IDs of its places as one blob (NVXPlacesCellLists)
//   country_names country names by ISO 3166-1 alpha-2 code and language ("CH", "de",
//                 "Schweiz"); the addresses' country names are the "en" ones
//   metadata      key-value notes: what the file was built from; "open_data.last_id", the
//                 last row the open-data import wrote (the rows after it are a user's own)
//
// The file carries an application ID and a format version; a file with others is refused.
class NVXPlacesDatabaseSchema {
 public:
  static constexpr int kApplicationID = 0x4E565850;  // "NVXP"
  static constexpr int kFormatVersion = 3;

  // Creates the tables in an empty database.
  static NVXSQLiteStatus createInDatabase(NVXSQLiteDatabase& database);
  // Whether the database is a places database of this format; the reason when it is not (a
  // file that is no SQLite database fails with its SQLite code).
  static NVXSQLiteStatus checkDatabase(NVXSQLiteDatabase& database);

  NVXPlacesDatabaseSchema() = delete;
};
