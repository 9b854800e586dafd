/*
 * Answers a text search with positions in a loaded store, nearest tier first.
 * searchTextBoxLimitInto folds the text, prepares the statements and opens a transaction;
 * searchInto then fills one result list in up to two passes, cellPlacesInto when there is a box,
 * then the name index for whatever room is left. Both passes put the user's own rows before the
 * open data's, and the second skips positions the first has found. The statements and the last
 * open-data row are kept between searches, so the reading statements are reset after use.
 */
#include "sdk/places/NVXPlacesTextSearch.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "sdk/places/NVXPlaceStore.h"
#include "sdk/places/NVXPlacesCellLists.h"
#include "sdk/places/NVXPlacesTextQuery.h"
#include "sdk/places/NVXSQLiteDatabase.h"
#include "sdk/places/NVXSQLiteStatement.h"
#include "sdk/places/NVXSearchText.h"

namespace {

// SQLite row IDs are signed 64-bit numbers, so a range up to and including this value has no upper
// bound in practice.
constexpr int64_t kLastRowID = std::numeric_limits<int64_t>::max();

// Whether the name's words hold the query's words in a row, the last one as a prefix: what
// the name index's phrase matches.
bool nameMatchesWords(std::string_view name, const std::vector<std::string>& words) {
  // The tokens are views into this string, so it has to outlive them.
  std::string folded = NVXSearchTextFolded(name);
  std::vector<std::string_view> tokens = NVXSearchTokens(folded);
  // Adding on the left keeps the bound from wrapping below zero when the name has fewer words than
  // the query. For "new yo" and the name "City of New York", starts 0 and 1 fail; start 2 matches,
  // as "new" is equal and "york" starts with "yo".
  for (std::size_t start = 0; start + words.size() <= tokens.size(); ++start) {
    bool matches = true;
    for (std::size_t i = 0; matches && i < words.size(); ++i) {
      matches = i + 1 == words.size() ? tokens[start + i].starts_with(words[i])
                                      : tokens[start + i] == words[i];
    }
    if (matches) return true;
  }
  return false;
}

bool contains(const std::vector<std::size_t>& indices, std::size_t index) {
  return std::find(indices.begin(), indices.end(), index) != indices.end();
}

// A place from the cells, in the order of its tier: the user's own first, then by row.
struct CellPlace {
  bool openData;
  int64_t rowID;
  std::size_t index;
  bool operator<(const CellPlace& other) const {
    // With open data up to row 1000, row 1005 sorts before row 3, and row 3 before row 8.
    return openData != other.openData ? !openData : rowID < other.rowID;
  }
};

}  // namespace

NVXPlacesTextSearch::NVXPlacesTextSearch(std::shared_ptr<NVXSQLiteDatabase> connection)
    : connection_(std::move(connection)) {}

NVXPlacesTextSearch::~NVXPlacesTextSearch() = default;

// Compiles each statement once and keeps it. After a failure the rest are skipped, and the next
// search tries again from the first one still null.
NVXSQLiteStatus NVXPlacesTextSearch::prepare() {
  NVXSQLiteStatus status;
  if (!names_)
    names_ = connection_->prepareStatement(
        "SELECT rowid FROM place_names WHERE place_names MATCH ?1 AND rowid > ?2 AND "
        "rowid <= ?3 ORDER BY rowid",
        &status);
  if (status.ok() && !cellList_)
    cellList_ =
        connection_->prepareStatement("SELECT places FROM place_cells WHERE key = ?1", &status);
  if (status.ok() && !lastOpenDataRow_)
    lastOpenDataRow_ = connection_->prepareStatement(
        "SELECT value FROM metadata WHERE key = 'open_data.last_id'", &status);
  if (status.ok() && !begin_) begin_ = connection_->prepareStatement("BEGIN", &status);
  if (status.ok() && !commit_) commit_ = connection_->prepareStatement("COMMIT", &status);
  return status;
}

NVXSQLiteStatus NVXPlacesTextSearch::lastOpenDataRowID(std::optional<int64_t>* rowID) {
  rowID->reset();
  if (lastOpenDataRow_->step()) {
    std::string_view text = lastOpenDataRow_->textAt(0);
    int64_t value = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits: "1000" counts, while "1000x" or a missing row
    // leaves the result empty, which rangesFor takes as no open data. That is not an error; only a
    // failed step is.
    if (failure == std::errc() && end == text.data() + text.size()) *rowID = value;
  }
  NVXSQLiteStatus status = lastOpenDataRow_->status();
  lastOpenDataRow_->reset();
  return status;
}

// Each range leaves out its first number and includes its second, so no row is read twice. With
// open data up to 1000 and a last stored row of 1005, the result is (1000, max] and then (0,
// 1000]. The test looks only at the store's last position, so it counts on the store being in
// ascending row order.
std::vector<NVXPlacesTextSearch::RowRange> NVXPlacesTextSearch::rangesFor(
    std::optional<int64_t> lastOpenDataRowID, const NVXPlaceStore& store) const {
  // Without open data every place is the user's own, and row order decides; without the user's
  // own places there is only the open data.
  bool userPlaces = lastOpenDataRowID && store.count() > 0 &&
                    store.rowIDAt(store.count() - 1) > *lastOpenDataRowID;
  if (!userPlaces) return {{0, kLastRowID}};
  return {{*lastOpenDataRowID, kLastRowID}, {0, *lastOpenDataRowID}};
}

template <class Take>
NVXSQLiteStatus NVXPlacesTextSearch::run(NVXSQLiteStatement& statement, const std::string& match,
                                         RowRange range, const NVXPlaceStore& store, Take take) {
  statement.bindText(1, match);
  statement.bindInt64(2, range.after);
  statement.bindInt64(3, range.upTo);
  while (statement.step()) {
    auto index = store.indexForRowID(statement.int64At(0));
    // A row the store does not hold is passed over without calling take, so it uses up none of the
    // limit.
    if (index && !take(*index)) break;
  }
  // Taken before the reset, because step() returns false both at the end of the rows and on a
  // failure.
  NVXSQLiteStatus status = statement.status();
  statement.reset();
  return status;
}

NVXSQLiteStatus NVXPlacesTextSearch::searchTextBoxLimitInto(const std::string& text,
                                                            const NVXGridBox* bounds,
                                                            const NVXPlaceStore& store,
                                                            std::size_t limit,
                                                            std::vector<std::size_t>& indices) {
  indices.clear();
  NVXPlacesTextQuery query = NVXPlacesTextQuery::fromText(text);
  // Later code counts on this check: cellPlacesInto reads the first word, and its test for a full
  // answer expects a limit of at least one.
  if (query.isEmpty() || limit == 0) return NVXSQLiteStatus::success();
  NVXSQLiteStatus status = prepare();
  if (!status.ok()) return status;
  // One read transaction: one lock, one look at the file, one state of it for every statement.
  status = begin_->run();
  if (!status.ok()) return status;
  status = searchInto(query, bounds, store, limit, indices);
  // Runs whether or not the search succeeded: SQLite does not nest transactions, so one left open
  // would make the next search's BEGIN fail.
  commit_->run();
  // A failure halfway may have left some places in the list; the caller gets none rather than a
  // part.
  if (!status.ok()) indices.clear();
  return status;
}

NVXSQLiteStatus NVXPlacesTextSearch::searchInto(const NVXPlacesTextQuery& query,
                                                const NVXGridBox* bounds,
                                                const NVXPlaceStore& store, std::size_t limit,
                                                std::vector<std::size_t>& indices) {
  // Read once for each load of the places: a file that changes is loaded again.
  NVXSQLiteStatus status;
  // The store's address and count are the key of the kept value. They are set only after a good
  // read, so a failed one is repeated at the next search of that store.
  if (lastOpenDataStore_ != &store || lastOpenDataCount_ != store.count()) {
    status = lastOpenDataRowID(&lastOpenData_);
    if (!status.ok()) return status;
    lastOpenDataStore_ = &store;
    lastOpenDataCount_ = store.count();
  }
  std::vector<RowRange> ranges = rangesFor(lastOpenData_, store);

  if (bounds) {
    // With a single range there is nothing to put first, so no last row is passed and
    // cellPlacesInto sorts by row alone.
    status = cellPlacesInto(query, *bounds, store, ranges.size() > 1 ? lastOpenData_ : std::nullopt,
                            limit, indices);
    if (!status.ok()) return status;
  }
  // Then by names and other names anywhere, until the answer is full.
  std::string names = "{search_name alternates} : " + query.ftsPhrase();
  // The second range is read only if the first left room.
  for (std::size_t r = 0; status.ok() && indices.size() < limit && r < ranges.size(); ++r) {
    status = run(*names_, names, ranges[r], store, [&](std::size_t index) {
      // A place already found through the cells can match here again; skipping it keeps its better
      // rank and does not count it twice against the limit.
      if (!contains(indices, index)) indices.push_back(index);
      return indices.size() < limit;
    });
  }
  return status;
}

NVXSQLiteStatus NVXPlacesTextSearch::cellPlacesInto(const NVXPlacesTextQuery& query,
                                                    const NVXGridBox& bounds,
                                                    const NVXPlaceStore& store,
                                                    std::optional<int64_t> lastOpenDataRowID,
                                                    std::size_t limit,
                                                    std::vector<std::size_t>& indices) {
  NVXGridBox around = bounds.grownByFraction(kNearFraction);
  std::vector<int64_t> rowIDs;
  for (uint32_t cell : NVXGridCellsCoveringBox(around)) {
    int64_t key = NVXGridCellKeyForCellWord(cell, query.words.front());
    cellList_->bindInt64(1, key);
    // No row for the key means that no place in the cell has such a word, which is fine. The blob
    // is decoded before the reset, since SQLite keeps a column's bytes only until then.
    bool sound = !cellList_->step() || NVXDecodeRowIDListInto(cellList_->blobAt(0), rowIDs);
    NVXSQLiteStatus status = cellList_->status();
    cellList_->reset();
    if (!status.ok()) return status;
    if (!sound)
      return NVXSQLiteStatus::notADatabase("the grid-cell list " + std::to_string(key) +
                                           " is damaged");
  }
  const auto& coordinates = store.coordinates();
  std::vector<CellPlace> inside, near;
  for (int64_t rowID : rowIDs) {
    auto index = store.indexForRowID(rowID);
    if (!index) continue;
    CellPlace place{lastOpenDataRowID.has_value() && rowID <= *lastOpenDataRowID, rowID, *index};
    // The inner box is tested first, so a place inside it never lands in the near tier. Cells can
    // reach beyond the grown box, and places out there are dropped.
    if (bounds.containsCoordinate(coordinates[*index])) {
      inside.push_back(place);
    } else if (around.containsCoordinate(coordinates[*index])) {
      near.push_back(place);
    }
  }
  // The lists hold the first letters of a word: more letters, or more words, are checked on
  // the name.
  const std::string& word = query.words.front();
  // A single word that fits whole into an exact key is already answered by the lists, which saves
  // folding every name. The last test compares bytes: the cut word is shorter only if the word has
  // more letters than the key holds.
  bool checkName = query.words.size() > 1 || !NVXGridCellKeyIsExactForWord(word) ||
                   NVXSearchTextFirstCodePoints(word, kNVXGridKeyLetters).size() < word.size();
  for (auto* tier : {&inside, &near}) {
    std::sort(tier->begin(), tier->end());
    for (const CellPlace& place : *tier) {
      // Names are checked one by one in rank order, so the work stops as soon as the answer is
      // full.
      if (indices.size() == limit) return NVXSQLiteStatus::success();
      if (!checkName || nameMatchesWords(store.nameAt(place.index), query.words))
        indices.push_back(place.index);
    }
  }
  return NVXSQLiteStatus::success();
}
