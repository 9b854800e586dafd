/*
 * Serves the sea's outlines from a file that divides the world into a grid of longitude and
 * latitude cells. Opening it reads and checks the header and the index, while the rings of a cell
 * are read and decoded when a query first meets it. A query turns a unit-world rectangle into a
 * range of columns and rows and, holding the mutex, fetches each cell through cellAt, which looks
 * in a cache of recently used cells before readCell goes to the file. The mutex covers the file
 * position, the cache and the flag for reported damage, so cellAt and readCell rely on their
 * caller holding it.
 */
#include "render/NVXSeaCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/foundation/NSLog.h"
#include "sdk/maps/NVXMercator.h"

namespace {

constexpr char kMagic[8] = {'N', 'V', 'X', 'S', 'E', 'A', 'S', '1'};
// The magic is followed by three 32-bit numbers: columns, rows and the count of index entries.
constexpr std::size_t kHeaderBytes = sizeof kMagic + 12;
// Cell number (4 bytes), all-sea flag (1), offset (4) and length (4).
constexpr std::size_t kEntryBytes = 13;
constexpr double kUnitsPerDegree = 1e5;
// A tile at the zooms that use the cells meets a few of them; a query for more is a mistake.
constexpr std::size_t kMaximumCellsPerQuery = 400;

// Little-endian whatever the machine's byte order; widening each byte before the shift keeps the
// top one out of the sign bit of an int.
uint32_t getU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads bytes [p, end) one value at a time; false once a value runs past the end.
struct VarintReader {
  const unsigned char* p;
  const unsigned char* end;

  // Seven bits per byte, lowest first, the top bit meaning that more follow: AC 02 gives 44 + 2 *
  // 128 = 300. Also fails when ten bytes pass without a last one.
  bool next(uint64_t* value) {
    uint64_t v = 0;
    for (int shift = 0; shift < 64 && p < end; shift += 7) {
      unsigned char byte = *p++;
      v |= uint64_t(byte & 0x7f) << shift;
      if (!(byte & 0x80)) {
        *value = v;
        return true;
      }
    }
    return false;
  }
  // Signs are folded into the lowest bit so that small negative steps stay short: 4 decodes to 2,
  // and 3 to -2.
  bool nextSigned(int64_t* value) {
    uint64_t v;
    if (!next(&v)) return false;
    *value = static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
    return true;
  }
};

}  // namespace

// Returns nullptr on failure and writes the reason through error, which must therefore not be
// null. The file stays open for the later reads of cells.
std::shared_ptr<NVXSeaCells> NVXSeaCells::seasWithContentsOfFileError(const std::string& path,
                                                                      std::string* error) {
  std::shared_ptr<NVXSeaCells> seas(new NVXSeaCells());
  seas->path_ = path;
  seas->file_.open(path, std::ios::binary);
  auto fail = [&](const std::string& why) -> std::shared_ptr<NVXSeaCells> {
    *error = path + ": " + why;
    return nullptr;
  };
  if (!seas->file_) {
    *error = "cannot open " + path;
    return nullptr;
  }
  seas->file_.seekg(0, std::ios::end);
  auto size = static_cast<uint64_t>(seas->file_.tellg());
  seas->file_.seekg(0);
  unsigned char header[kHeaderBytes];
  if (size < kHeaderBytes || !seas->file_.read(reinterpret_cast<char*>(header), kHeaderBytes) ||
      std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    return fail("not a seas file (made by tools/render-data/derive-seas.js)");
  }
  seas->columns_ = getU32(header + 8);
  seas->rows_ = getU32(header + 12);
  uint32_t count = getU32(header + 16);
  // Zero would lead to divisions by zero later, and the upper limits keep every cell number (at
  // most 648,000,000) within 32 bits.
  if (seas->columns_ == 0 || seas->rows_ == 0 || seas->columns_ > 36000 || seas->rows_ > 18000)
    return fail("has a grid of " + std::to_string(seas->columns_) + " x " +
                std::to_string(seas->rows_) + " cells");
  uint64_t cells = uint64_t{seas->columns_} * seas->rows_;
  // Checked before the index is allocated, so a false count cannot ask for more memory than the
  // file has bytes.
  if (count > cells || size < kHeaderBytes + uint64_t{count} * kEntryBytes)
    return fail("is cut short in its index");
  std::vector<unsigned char> index(std::size_t{count} * kEntryBytes);
  if (!seas->file_.read(reinterpret_cast<char*>(index.data()),
                        static_cast<std::streamsize>(index.size())))
    return fail("is cut short in its index");
  seas->dataStart_ = kHeaderBytes + index.size();
  seas->dataLength_ = size - seas->dataStart_;
  seas->index_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* e = index.data() + std::size_t{i} * kEntryBytes;
    Entry entry{getU32(e), e[4] == 1, getU32(e + 5), getU32(e + 9)};
    // Strictly ascending cell numbers are what the binary search in cellAt needs, and they rule
    // out duplicates.
    bool ascending = seas->index_.empty() || entry.cell > seas->index_.back().cell;
    if (entry.cell >= cells || !ascending || e[4] > 1 ||
        uint64_t{entry.offset} + entry.length > seas->dataLength_) {
      return fail("has a broken index entry (" + std::to_string(i) + ")");
    }
    seas->index_.push_back(entry);
  }
  return seas;
}

// Cells are numbered eastwards, row by row, from the south-west corner. In a grid of 360 by 180,
// cell 361 is column 1 of row 1, with its corner at longitude -179 and latitude -89.
CGRect NVXSeaCells::unitBoundsOf(uint32_t cell) const {
  double width = 360.0 / columns_, height = 180.0 / rows_;
  double west = -180 + (cell % columns_) * width, south = -90 + (cell / columns_) * height;
  CGPoint northWest = NVXMercator::unitPointForCoordinate({south + height, west});
  CGPoint southEast = NVXMercator::unitPointForCoordinate({south, west + width});
  return CGRectMake(northWest.x, northWest.y, southEast.x - northWest.x,
                    southEast.y - northWest.y);
}

std::vector<std::shared_ptr<const NVXSeaCells::Cell>> NVXSeaCells::cellsMeetingRect(
    CGRect unitRect) const {
  std::vector<std::shared_ptr<const Cell>> found;
  // Written as negations so that a NaN size is turned away too.
  if (CGRectIsNull(unitRect) || !(unitRect.size.width >= 0) || !(unitRect.size.height >= 0))
    return found;
  CLLocationCoordinate2D northWest = NVXMercator::coordinateForUnitPoint(
      CGPointMake(std::clamp(unitRect.origin.x, 0.0, 1.0), std::clamp(unitRect.origin.y, 0.0, 1.0)));
  CLLocationCoordinate2D southEast = NVXMercator::coordinateForUnitPoint(
      CGPointMake(std::clamp(unitRect.origin.x + unitRect.size.width, 0.0, 1.0),
                  std::clamp(unitRect.origin.y + unitRect.size.height, 0.0, 1.0)));
  // Longitude 180 would fall one past the last column, so it is clamped back into it; row does the
  // same at latitude 90.
  auto column = [&](double longitude) {
    double c = std::floor((longitude + 180) / 360 * columns_);
    return static_cast<uint32_t>(std::clamp(c, 0.0, columns_ - 1.0));
  };
  auto row = [&](double latitude) {
    double r = std::floor((latitude + 90) / 180 * rows_);
    return static_cast<uint32_t>(std::clamp(r, 0.0, rows_ - 1.0));
  };
  uint32_t c0 = column(northWest.longitude), c1 = column(southEast.longitude);
  uint32_t r0 = row(southEast.latitude), r1 = row(northWest.latitude);
  // A query that is too large gives nothing at all, not a part of the cells.
  if (c1 < c0 || r1 < r0 || std::size_t{c1 - c0 + 1} * (r1 - r0 + 1) > kMaximumCellsPerQuery)
    return found;
  // Held across the file reads as well. The cells returned are shared pointers, so they outlive
  // their removal from the cache.
  std::lock_guard<std::mutex> lock(mutex_);
  for (uint32_t r = r0; r <= r1; ++r) {
    for (uint32_t c = c0; c <= c1; ++c) {
      if (auto cell = cellAt(r * columns_ + c)) found.push_back(std::move(cell));
    }
  }
  return found;
}

std::shared_ptr<const NVXSeaCells::Cell> NVXSeaCells::cellAt(uint32_t cell) const {
  auto entry = std::lower_bound(index_.begin(), index_.end(), cell,
                                [](const Entry& e, uint32_t c) { return e.cell < c; });
  if (entry == index_.end() || entry->cell != cell) return nullptr;
  if (auto hit = cached_.find(cell); hit != cached_.end()) {
    // Splicing moves the node without invalidating its iterator, so the map entry remains right.
    recent_.splice(recent_.begin(), recent_, hit->second);
    return hit->second->second;
  }
  std::shared_ptr<const Cell> read = readCell(*entry);
  // Failures are not cached, so a later query tries the cell again.
  if (!read) return nullptr;
  recent_.emplace_front(cell, read);
  cached_[cell] = recent_.begin();
  if (recent_.size() > kKeptCells) {
    // The map entry goes first, since its key is read from the list node about to be removed.
    cached_.erase(recent_.back().first);
    recent_.pop_back();
  }
  return read;
}

std::shared_ptr<const NVXSeaCells::Cell> NVXSeaCells::readCell(const Entry& entry) const {
  auto cell = std::make_shared<Cell>();
  cell->allSea = entry.allSea;
  cell->unitBounds = unitBoundsOf(entry.cell);
  // An all-sea cell needs no rings, so the file is not touched.
  if (entry.allSea) return cell;

  auto broken = [&](const std::string& why) -> std::shared_ptr<const Cell> {
    if (!reportedBroken_) {
      NSLog("NVXSeaCells: " + path_ + ": cell " + std::to_string(entry.cell) + " " + why +
            "; such cells are drawn as land");
      reportedBroken_ = true;
    }
    return nullptr;
  };
  std::vector<unsigned char> bytes(entry.length);
  // A failed read leaves error bits on the stream that would make every later read fail too.
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(dataStart_ + entry.offset));
  if (bytes.size() < 4 ||
      !file_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return broken("cannot be read");
  uint32_t rings = getU32(bytes.data());
  VarintReader reader{bytes.data() + 4, bytes.data() + bytes.size()};
  // A coarse limit that keeps the reserve below in proportion to the bytes actually read.
  if (rings > bytes.size()) return broken("has more rings than bytes");
  double cellWidth = 360.0 / columns_, cellHeight = 180.0 / rows_;
  double west = -180 + (entry.cell % columns_) * cellWidth;
  double south = -90 + (entry.cell / columns_) * cellHeight;
  // Points may lie on the cell's edges and, rounded, a unit beyond them.
  double slack = 2 / kUnitsPerDegree;
  cell->rings.reserve(rings);
  for (uint32_t i = 0; i < rings; ++i) {
    uint64_t count;
    // Each point takes at least two bytes, so the count is checked against what is left before
    // memory is reserved for it.
    if (!reader.next(&count) || count < 3 ||
        count > static_cast<uint64_t>(reader.end - reader.p) / 2)
      return broken("has a ring cut short");
    std::vector<CGPoint> points;
    points.reserve(count + 1);
    // Every ring starts afresh from the cell's south-west corner, and each pair is a step from the
    // point before. With a west edge of 8 degrees, a running x of 54321 is longitude 8.54321.
    int64_t x = 0, y = 0;
    for (uint64_t k = 0; k < count; ++k) {
      int64_t dx, dy;
      if (!reader.nextSigned(&dx) || !reader.nextSigned(&dy)) return broken("has a ring cut short");
      x += dx;
      y += dy;
      double longitude = west + x / kUnitsPerDegree, latitude = south + y / kUnitsPerDegree;
      if (longitude < west - slack || longitude > west + cellWidth + slack ||
          latitude < south - slack || latitude > south + cellHeight + slack)
        return broken("has a point outside it");
      points.push_back(NVXMercator::unitPointForCoordinate({latitude, longitude}));
    }
    // The file leaves out the closing point, so the first one is repeated here; the extra place
    // was reserved above.
    points.push_back(points.front());
    cell->rings.emplace_back(std::move(points));
  }
  if (reader.p != reader.end) return broken("has bytes after its rings");
  return cell;
}
