#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"
#include "sdk/places/NVXPlacesIndexFile.h"
#include "sdk/places/NVXSharedArray.h"

class NVXCoordinateBounds;

// "The most prominent places inside this rectangle" over a fixed set of coordinates, quickly
// enough for every frame a map draws.
//
// Places are kept in bands of 1 / kBandsPerDegree degrees of latitude, each band sorted by
// longitude, so the places of a rectangle are a few contiguous runs found by binary search;
// the rectangle's edges then decide exactly (NVXCoordinateBounds::containsCoordinate), and the
// answer is the first in prominence order. When the rectangle holds so many places that
// sorting them would cost more, the places are walked in prominence order instead until the
// answer is full. Either way the answer is the same as testing every place and sorting by
// prominence.
//
// Immutable once built; safe to search from several threads.
class NVXPlacesAreaIndex final : public NSObject {
 public:
  static constexpr int kBandsPerDegree = 10;

  // `prominenceOrder` holds every position of `coordinates` exactly once, most prominent
  // first (NSInvalidArgumentException otherwise). Coordinates must be valid.
  static std::shared_ptr<NVXPlacesAreaIndex> initWithCoordinatesProminenceOrder(
      const std::vector<CLLocationCoordinate2D>& coordinates,
      const std::vector<uint32_t>& prominenceOrder);

  // The positions of the places inside the bounds, most prominent first, at most `limit`, into
  // `out` (replacing what it held). Nothing for bounds that are not valid.
  void placesInBoundsLimitInto(const NVXCoordinateBounds& bounds, std::size_t limit,
                               std::vector<uint32_t>& out) const;

  // The index as sections of an index file, and back: null when the file's sections do not
  // make an index.
  void addSectionsTo(NVXPlacesIndexFile::Writer& writer) const;
  static std::shared_ptr<NVXPlacesAreaIndex> initWithIndexFile(const NVXPlacesIndexFile& file);

  // Where the place at the position stands in the prominence order: 0 for the most prominent.
  uint32_t prominenceRankAt(std::size_t index) const { return ranks_[index]; }
  std::size_t count() const { return ranks_.size(); }
  // Bytes held, for memory reports.
  std::size_t memoryBytes() const;

 private:
  struct Entry {
    CLLocationCoordinate2D coordinate;
    uint32_t rank;
    // Every byte named, so that an index file holds no stray memory.
    uint32_t unused = 0;
  };
  static_assert(sizeof(Entry) == 24, "no padding");
  // A run of entries [begin, end) within one band.
  struct Run {
    std::size_t begin, end;
  };

  NVXPlacesAreaIndex() = default;
  static std::size_t bandOf(double latitude);
  // Calls `visit` with every run of entries that may lie inside the bounds, south to north,
  // until it returns false.
  template <class Visit>
  void forEachRunInBounds(const NVXCoordinateBounds& bounds, Visit&& visit) const;

  // Position -> rank, and rank -> position and coordinate.
  NVXSharedArray<uint32_t> ranks_;
  NVXSharedArray<uint32_t> rankedIndices_;
  NVXSharedArray<CLLocationCoordinate2D> rankedCoordinates_;
  // By band, then by longitude; band b is [bandStarts_[b], bandStarts_[b + 1]).
  NVXSharedArray<Entry> entries_;
  NVXSharedArray<uint64_t> bandStarts_;
};
