#include "sdk/places/NVXPlacesGridCells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "sdk/places/NVXPlacesCellLists.h"

// A cell's keys hold a word's first one and two letters, counted in characters, not bytes.
TEST(NVXPlacesGridCellsTest, KeysHoldTheFirstOneAndTwoLettersOfEachWord) {
  const uint32_t cell = NVXGridCellsCoveringBox({35.68, 139.68, 35.69, 139.69}).front();
  auto key = [&](std::string_view word) { return NVXGridCellKeyForCellWord(cell, word); };
  EXPECT_EQ(key("zurich"), key("zu"));
  EXPECT_NE(key("zurich"), key("z"));
  EXPECT_NE(key("zu"), key("uz"));
  EXPECT_EQ(key("東京都"), key("東京"));
  EXPECT_NE(key("東京"), key("東"));
  EXPECT_NE(key("zu"), NVXGridCellKeyForCellWord(cell + 1, "zu"));

  // Tokyo's finest cell, and each level's cell once per distinct start.
  auto keys = NVXGridCellKeysForCoordinateWords({35.6895, 139.69171}, {"東京都", "tokyo", "to"});
  for (const char* start : {"東", "東京", "t", "to"})
    EXPECT_TRUE(std::binary_search(keys.begin(), keys.end(), key(start))) << start;
  EXPECT_EQ(keys.size(), std::size_t(kNVXGridLevels) * 4);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

  // Letters of the private use planes share a key, so their lists must be checked.
  EXPECT_EQ(key("\U000F0001"), key("\U00100002"));
  EXPECT_FALSE(NVXGridCellKeyIsExactForWord("a\U000F0001"));
  EXPECT_TRUE(NVXGridCellKeyIsExactForWord("東京都"));
}

TEST(NVXPlacesCellListsTest, RowIDListsRoundTripAndDamageIsRefused) {
  const std::vector<int64_t> rising = {1, 2, 129, 130, int64_t(1) << 40,
                                       std::numeric_limits<int64_t>::max()};
  std::vector<int64_t> decoded;
  ASSERT_TRUE(NVXDecodeRowIDListInto(NVXEncodeRowIDList(rising), decoded));
  EXPECT_EQ(decoded, rising);
  EXPECT_EQ(NVXEncodeRowIDList({1, 2, 3}), std::string("\x01\x01\x01"));

  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case damaged[] = {
      {"cut inside a number", std::string("\x05\x81", 2)},
      {"an ID that does not rise", std::string("\x05\x00", 2)},
      {"a difference of ten groups", std::string(9, '\xFF') + "\x01"},
      {"beyond the largest ID", NVXEncodeRowIDList({std::numeric_limits<int64_t>::max()}) + "\x01"},
  };
  for (const auto& c : damaged) {
    std::vector<int64_t> out;
    EXPECT_FALSE(NVXDecodeRowIDListInto(c.bytes, out)) << c.what;
  }
}
