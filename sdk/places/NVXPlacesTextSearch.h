#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/places/NVXPlacesGridCells.h"
#include "sdk/places/NVXSQLiteStatus.h"

class NVXPlaceStore;
class NVXSQLiteDatabase;
class NVXSQLiteStatement;
struct NVXPlacesTextQuery;

// The text search of a places database: the places whose name or other names (NVXPlaceRecord's
// alternateNames: other languages, codes) have words starting with the text's words, in order
// (NVXPlacesTextQuery), ranked
//   1. inside the bounds (the visible map),
//   2. near them (within half the bounds' size around them),
//   3. anywhere else,
// each by prominence: the user's own places (the rows after the open data's, metadata
// "open_data.last_id") first, then row order, which the open-data import made most prominent
// first (cities by population, airports, stations). The places inside and near come from the
// grid cells covering the grown bounds (NVXPlacesGridCells) and match by their names; the
// others from the name index, by names and other names. Everything is read in one read
// transaction.
//
// A search with bounds costs about a quarter more than one without (a few list reads beside the
// name index's query), measured by bench/places_text_search_bench.cpp.
class NVXPlacesTextSearch {
 public:
  explicit NVXPlacesTextSearch(std::shared_ptr<NVXSQLiteDatabase> connection);
  ~NVXPlacesTextSearch();

  // At most `limit` positions in the store, best first, into `indices`. `bounds` null for
  // none. The store must be the one loaded from the connection's database; a store loaded
  // anew (another object) is read anew.
  NVXSQLiteStatus searchTextBoxLimitInto(const std::string& text, const NVXGridBox* bounds,
                                         const NVXPlaceStore& store, std::size_t limit,
                                         std::vector<std::size_t>& indices);

  // How far around the bounds "near" reaches, as a fraction of their height and width.
  static constexpr double kNearFraction = 0.5;

 private:
  struct RowRange {
    int64_t after;
    int64_t upTo;
  };
  NVXSQLiteStatus prepare();
  NVXSQLiteStatus lastOpenDataRowID(std::optional<int64_t>* rowID);
  // The row ranges to read, the user's own places first.
  std::vector<RowRange> rangesFor(std::optional<int64_t> lastOpenDataRowID,
                                  const NVXPlaceStore& store) const;
  // Runs the match over the range; `take` gets each place's position and returns false to stop.
  template <class Take>
  NVXSQLiteStatus run(NVXSQLiteStatement& statement, const std::string& match, RowRange range,
                      const NVXPlaceStore& store, Take take);
  NVXSQLiteStatus searchInto(const NVXPlacesTextQuery& query, const NVXGridBox* bounds,
                             const NVXPlaceStore& store, std::size_t limit,
                             std::vector<std::size_t>& indices);
  // The places inside the bounds, then those near them, from the cells' lists, into `indices`
  // up to `limit`; the rows after `lastOpenDataRowID` (the user's own) first in each.
  NVXSQLiteStatus cellPlacesInto(const NVXPlacesTextQuery& query, const NVXGridBox& bounds,
                                 const NVXPlaceStore& store,
                                 std::optional<int64_t> lastOpenDataRowID, std::size_t limit,
                                 std::vector<std::size_t>& indices);

  std::shared_ptr<NVXSQLiteDatabase> connection_;
  std::shared_ptr<NVXSQLiteStatement> names_;
  std::shared_ptr<NVXSQLiteStatement> cellList_;
  std::shared_ptr<NVXSQLiteStatement> lastOpenDataRow_;
  std::shared_ptr<NVXSQLiteStatement> begin_;
  std::shared_ptr<NVXSQLiteStatement> commit_;
  // The open data's last row, read for the places last searched.
  const NVXPlaceStore* lastOpenDataStore_ = nullptr;
  std::size_t lastOpenDataCount_ = 0;
  std::optional<int64_t> lastOpenData_;
};
