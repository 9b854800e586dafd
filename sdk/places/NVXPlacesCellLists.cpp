/*
 * Packs rising row IDs into compact blobs, and applies a transaction's edits to the stored lists.
 * Edits gather in memory per key, where an add and a removal of the same ID cancel out; applying
 * them then decodes each stored list, merges the changes and writes it back. The encoder and
 * decoder must agree byte for byte, since the blobs live in the database.
 */
#include "sdk/places/NVXPlacesCellLists.h"

#include <algorithm>
#include <limits>

#include "sdk/places/NVXSQLiteDatabase.h"
#include "sdk/places/NVXSQLiteStatement.h"

// IDs must rise strictly from above 0, because the decoder refuses a difference of 0. For example,
// 5 and 300 give the differences 5 and 295, stored as the bytes 05, A7 02.
std::string NVXEncodeRowIDList(const std::vector<int64_t>& rising) {
  std::string bytes;
  bytes.reserve(rising.size() * 2);
  int64_t previous = 0;
  for (int64_t rowID : rising) {
    auto difference = static_cast<uint64_t>(rowID - previous);
    previous = rowID;
    while (difference >= 0x80) {
      bytes += static_cast<char>((difference & 0x7F) | 0x80);
      difference >>= 7;
    }
    bytes += static_cast<char>(difference);
  }
  return bytes;
}

bool NVXDecodeRowIDListInto(std::string_view bytes, std::vector<int64_t>& rowIDs) {
  int64_t previous = 0;
  uint64_t difference = 0;
  int shift = 0;
  for (char byte : bytes) {
    auto bits = static_cast<uint64_t>(static_cast<unsigned char>(byte));
    // Nine groups hold any difference up to 2^63.
    if (shift >= 63) return false;
    difference |= (bits & 0x7F) << shift;
    if (bits & 0x80) {
      shift += 7;
      continue;
    }
    // A zero difference means a repeated ID or a first ID of 0. The second test runs before the
    // addition, so previous can never overflow.
    if (difference == 0 ||
        difference > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - previous))
      return false;
    previous += static_cast<int64_t>(difference);
    rowIDs.push_back(previous);
    difference = 0;
    shift = 0;
  }
  // A shift left over means the last byte promised another group, so the list was cut short. Empty
  // input passes and adds no IDs.
  return shift == 0;
}

void NVXPlacesCellListEdits::addRowIDToKeys(int64_t rowID, const std::vector<int64_t>& keys) {
  for (int64_t key : keys) {
    Change& change = changes_[key];
    // Taken out earlier in the transaction: it is still in the file's list.
    auto removed = std::find(change.removed.begin(), change.removed.end(), rowID);
    if (removed != change.removed.end())
      change.removed.erase(removed);
    else
      change.added.push_back(rowID);
  }
}

void NVXPlacesCellListEdits::removeRowIDFromKeys(int64_t rowID,
                                                 const std::vector<int64_t>& keys) {
  for (int64_t key : keys) {
    Change& change = changes_[key];
    // Added earlier in the transaction (most likely lately): it never reached the file.
    auto added = std::find(change.added.rbegin(), change.added.rend(), rowID);
    // A reverse iterator's base() points one element further on, so it is advanced first: with 4,
    // 9, 7 added and 9 found, erase gets the position of 9, not 7.
    if (added != change.added.rend())
      change.added.erase(std::next(added).base());
    else
      change.removed.push_back(rowID);
  }
}

// The statements are prepared once and reused for each key. A failure returns midway with the
// edits kept and earlier keys already written, so undoing those is left to the caller's
// transaction.
NVXSQLiteStatus NVXPlacesCellListEdits::applyToDatabase(NVXSQLiteDatabase& database) {
  if (changes_.empty()) return NVXSQLiteStatus::success();
  NVXSQLiteStatus status;
  auto read = database.prepareStatement("SELECT places FROM place_cells WHERE key = ?1", &status);
  if (!read) return status;
  auto write = database.prepareStatement(
      "INSERT INTO place_cells(key, places) VALUES(?1, ?2) "
      "ON CONFLICT(key) DO UPDATE SET places = excluded.places",
      &status);
  if (!write) return status;
  auto erase = database.prepareStatement("DELETE FROM place_cells WHERE key = ?1", &status);
  if (!erase) return status;

  std::vector<int64_t> stored, kept, merged;
  for (auto& [key, change] : changes_) {
    // An add and a removal that cancelled out leave an empty entry behind, which needs no read or
    // write.
    if (change.added.empty() && change.removed.empty()) continue;
    stored.clear();
    read->bindInt64(1, key);
    bool listed = read->step();
    bool sound = !listed || NVXDecodeRowIDListInto(read->blobAt(0), stored);
    // A false step() may be a missing row or a failed read, and the status tells them apart. It is
    // checked before soundness, so a read error is not reported as a damaged list.
    status = read->status();
    read->reset();
    if (!status.ok()) return status;
    if (!sound)
      return NVXSQLiteStatus::notADatabase("the grid-cell list " + std::to_string(key) +
                                           " is damaged");

    // The set algorithms below need sorted input. With 3, 8, 12 stored, 8 removed and 10, 3 added,
    // kept is 3, 12 and merged is 3, 10, 12.
    std::sort(change.removed.begin(), change.removed.end());
    std::sort(change.added.begin(), change.added.end());
    kept.clear();
    std::set_difference(stored.begin(), stored.end(), change.removed.begin(), change.removed.end(),
                        std::back_inserter(kept));
    merged.clear();
    std::set_union(kept.begin(), kept.end(), change.added.begin(), change.added.end(),
                   std::back_inserter(merged));
    // set_union keeps repeats found within one input, so an ID added twice would survive it and
    // encode as a zero difference.
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    if (merged.empty()) {
      // With no row stored and nothing to store, there is nothing to delete.
      if (!listed) continue;
      erase->bindInt64(1, key);
      status = erase->run();
    } else {
      write->bindInt64(1, key);
      write->bindBlob(2, NVXEncodeRowIDList(merged));
      status = write->run();
    }
    if (!status.ok()) return status;
  }
  changes_.clear();
  return NVXSQLiteStatus::success();
}
