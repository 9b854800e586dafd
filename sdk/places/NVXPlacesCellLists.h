#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/places/NVXSQLiteStatus.h"

class NVXSQLiteDatabase;

// The grid-cell index of a places database (table place_cells): for each key of
// NVXPlacesGridCells (a cell and the first one or two letters of a word), the rising row IDs of
// the places it holds, as one blob. A search reads one row per cell by its integer key, where a
// full-text index seeks a term in its segment index and then reads the segment: on the full
// data about 1 us a cell against 4 to 5 us a term.
//
// A list is each ID as its difference from the one before (the first from 0) in 7-bit groups,
// low group first, the top bit set on every byte but a number's last.
std::string NVXEncodeRowIDList(const std::vector<int64_t>& rising);
// Appends the list's IDs to `rowIDs`; false when the bytes are not such a list (cut short, an
// ID that does not rise or overflows), with what came before the fault appended.
bool NVXDecodeRowIDListInto(std::string_view bytes, std::vector<int64_t>& rowIDs);

// A writer's changes to the lists, kept until the end of its transaction and then written in
// one pass: one read and one write per key changed, rather than per place (an import adds
// each place to about 16 lists, some of them thousands long).
class NVXPlacesCellListEdits {
 public:
  void addRowIDToKeys(int64_t rowID, const std::vector<int64_t>& keys);
  void removeRowIDFromKeys(int64_t rowID, const std::vector<int64_t>& keys);
  bool isEmpty() const { return changes_.empty(); }
  void clear() { changes_.clear(); }

  // Reads, changes and writes back each list changed, deleting those left empty, in the
  // database's current transaction; the edits are cleared once written. A list in the file
  // that is not one fails as corrupt.
  NVXSQLiteStatus applyToDatabase(NVXSQLiteDatabase& database);

 private:
  struct Change {
    std::vector<int64_t> added;
    std::vector<int64_t> removed;
  };
  std::map<int64_t, Change> changes_;
};
