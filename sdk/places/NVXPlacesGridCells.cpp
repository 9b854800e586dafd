/*
 * Turns a place's coordinate and name words into integer keys, and a search box into the cells
 * whose keys are to be looked up. Both sides must number cells and cut words through the same
 * helpers, or a lookup misses what was stored. A place gets keys at each grid level, while a box
 * is covered at a single one. Changing the cell sizes or the bit layout invalidates the keys
 * already in a database.
 */
#include "sdk/places/NVXPlacesGridCells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/foundation/NSUnicode.h"
#include "sdk/maps/NVXCoordinateBounds.h"

namespace {

constexpr double kCellDegrees[kNVXGridLevels] = {0.1, 0.5, 2.5, 12.5};

int columnFor(double longitude, double size) {
  // Rounded up because a size need not divide the circle: 360 / 12.5 is 28.8, so 29 columns, the
  // last one narrower. The clamp takes in the far edge: at 2.5 degrees, longitude 180 gives 144
  // and becomes 143, the last column.
  int columns = static_cast<int>(std::ceil(360 / size));
  return std::clamp(static_cast<int>(std::floor((longitude + 180) / size)), 0, columns - 1);
}

int rowFor(double latitude, double size) {
  int rows = static_cast<int>(std::ceil(180 / size));
  return std::clamp(static_cast<int>(std::floor((latitude + 90) / size)), 0, rows - 1);
}

// The level above the column and row interleaved bit by bit, column bits even.
uint32_t cellNumber(int level, int column, int row) {
  uint32_t interleaved = 0;
  // Twelve bits hold the 3600 columns of the finest level. Column 3 and row 1 give 1 + 4 from the
  // column and 2 from the row, 7 in all; at level 2 the number is 2 << 24 | 7.
  for (int bit = 0; bit < 12; ++bit) {
    interleaved |= ((uint32_t(column) >> bit) & 1) << (2 * bit);
    interleaved |= ((uint32_t(row) >> bit) & 1) << (2 * bit + 1);
  }
  return uint32_t(level) << 24 | interleaved;
}

// The largest value that fits the 18 bits a letter has in a key. Higher code points are cut to it
// and so share a key.
constexpr char32_t kLastKeyCodePoint = 0x3FFFF;

// The word's first kNVXGridKeyLetters code points, 0 for those it lacks.
std::array<char32_t, kNVXGridKeyLetters> keyLetters(std::string_view word) {
  std::array<char32_t, kNVXGridKeyLetters> letters{};
  std::size_t offset = 0;
  for (auto& letter : letters)
    if (offset < word.size()) letter = NSUnicodeDecodeUTF8(word, offset);
  return letters;
}

int64_t keyFor(char32_t first, char32_t second, uint32_t cell) {
  // The cell takes the low 26 bits, the second letter the next 18 and the first letter the 18
  // above, which leaves the sign bit clear.
  return int64_t(std::min(first, kLastKeyCodePoint)) << 44 |
         int64_t(std::min(second, kLastKeyCodePoint)) << 26 | int64_t(cell);
}

}  // namespace

std::vector<int64_t> NVXGridCellKeysForCoordinateWords(CLLocationCoordinate2D coordinate,
                                                       const std::vector<std::string_view>& words) {
  std::vector<int64_t> keys;
  for (int level = 0; level < kNVXGridLevels; ++level) {
    double size = kCellDegrees[level];
    uint32_t cell =
        cellNumber(level, columnFor(coordinate.longitude, size), rowFor(coordinate.latitude, size));
    for (std::string_view word : words) {
      auto letters = keyLetters(word);
      // The key with second letter 0 serves one-letter searches: "bern" is filed under "b" and
      // under "be". A one-letter word gets the first key alone.
      keys.push_back(keyFor(letters[0], 0, cell));
      if (letters[1] != 0) keys.push_back(keyFor(letters[0], letters[1], cell));
    }
  }
  // Words with the same first letters, such as "bad" and "baden", yield the same keys; each is
  // kept once.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

NVXGridBox NVXGridBox::fromBounds(const NVXCoordinateBounds& bounds) {
  return {bounds.southWest().latitude, bounds.southWest().longitude, bounds.northEast().latitude,
          bounds.northEast().longitude};
}

bool NVXGridBox::containsCoordinate(CLLocationCoordinate2D coordinate) const {
  // Written as a negated "inside" test so that a NaN latitude is refused.
  if (!(coordinate.latitude >= south && coordinate.latitude <= north)) return false;
  double longitude = coordinate.longitude;
  if (west <= east) return longitude >= west && longitude <= east;
  return longitude >= west || longitude <= east;
}

NVXGridBox NVXGridBox::grownByFraction(double fraction) const {
  double height = north - south;
  // A box from 170 to -170 crosses the antimeridian and is -170 + 360 - 170 = 20 degrees wide.
  double width = west <= east ? east - west : east + 360 - west;
  NVXGridBox grown{std::max(-90.0, south - height * fraction), west - width * fraction,
                   std::min(90.0, north + height * fraction), east + width * fraction};
  if (width * (1 + 2 * fraction) >= 360) {
    grown.west = -180;
    grown.east = 180;
    return grown;
  }
  // Brings the edges back into -180 to 180. An east edge of 181 becomes -179, which is less than
  // west, so the box now counts as crossing the antimeridian.
  grown.west = std::remainder(grown.west, 360.0);
  grown.east = std::remainder(grown.east, 360.0);
  return grown;
}

std::vector<uint32_t> NVXGridCellsCoveringBox(const NVXGridBox& box) {
  double south = box.south, north = box.north, west = box.west, east = box.east;
  // Longitude spans, west to east; two when the box crosses the antimeridian.
  std::vector<std::pair<double, double>> spans;
  if (west > east) {
    spans = {{west, 180}, {-180, east}};
  } else {
    spans = {{west, east}};
  }
  // Goes from the finest level to coarser ones and counts the cells before listing any. Both edge
  // cells belong to the cover: at 0.5 degrees, latitudes 47.1 to 47.9 touch rows 274 and 275.
  for (int level = 0; level < kNVXGridLevels; ++level) {
    double size = kCellDegrees[level];
    int firstRow = rowFor(south, size), lastRow = rowFor(north, size);
    std::size_t cells = 0;
    for (const auto& [from, to] : spans)
      cells += std::size_t(columnFor(to, size) - columnFor(from, size) + 1) *
               std::size_t(lastRow - firstRow + 1);
    // The coarsest level takes more cells before it gives up.
    if (cells > kNVXMaxCoveringCells && level + 1 < kNVXGridLevels) continue;
    // An empty result means that even the coarsest level needs too many cells, not that the box
    // holds no places.
    if (cells > 4 * kNVXMaxCoveringCells) return {};
    std::vector<uint32_t> numbers;
    for (const auto& [from, to] : spans)
      for (int column = columnFor(from, size); column <= columnFor(to, size); ++column)
        for (int row = firstRow; row <= lastRow; ++row)
          numbers.push_back(cellNumber(level, column, row));
    return numbers;
  }
  return {};
}

int64_t NVXGridCellKeyForCellWord(uint32_t cell, std::string_view word) {
  // A one-letter word leaves the second letter 0 and so meets the one-letter keys stored for
  // places.
  auto letters = keyLetters(word);
  return keyFor(letters[0], letters[1], cell);
}

bool NVXGridCellKeyIsExactForWord(std::string_view word) {
  auto letters = keyLetters(word);
  // The limit itself counts as inexact, because the code points above it are cut to the same
  // value.
  return std::all_of(letters.begin(), letters.end(),
                     [](char32_t letter) { return letter < kLastKeyCodePoint; });
}
