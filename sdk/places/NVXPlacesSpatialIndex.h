#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"
#include "sdk/places/NVXPlacesIndexFile.h"
#include "sdk/places/NVXSharedArray.h"

// Nearest-neighbour search over a fixed set of coordinates: a k-d tree over their points on
// the unit sphere. Straight-line (chord) distance between unit vectors grows with great-circle
// distance, so the tree needs no special case at the antimeridian or the poles.
//
// Answers are exact: the same places in the same order as computing NVXGreatCircleDistance to
// every coordinate and sorting by (distance, index). The tree finds a few more candidates than
// asked by chord distance and ranks them by it; only where rounding could make chord and
// great-circle order disagree (points at the same distance, give or take 1e-8) are those
// candidates ranked by NVXGreatCircleDistance, and when such a tie sits at the edge of the
// answer the search widens until it is settled. Metres come from the chord (2R asin(c / 2)),
// within a micrometre of NVXGreatCircleDistance, and from NVXGreatCircleDistance itself for
// tied candidates and beyond a quarter of the globe.
//
// The leaves keep their points twice: in single precision, four at a time axis by axis, so a
// leaf is scanned in one pass over two or three cache lines with a conservative bound, and in
// double precision apart, read only for the points that pass it.
//
// Immutable once built; safe to search from several threads. A search allocates nothing
// unless `out` must grow or more than 60 places are asked.
class NVXPlacesSpatialIndex final : public NSObject {
 public:
  struct Neighbour {
    // Position in the coordinates the index was built from.
    uint32_t index;
    double metres;
  };

  // Coordinates must be valid (CLLocationCoordinate2DIsValid); at most 2^32 - 1 of them.
  static std::shared_ptr<NVXPlacesSpatialIndex> initWithCoordinates(
      const std::vector<CLLocationCoordinate2D>& coordinates);

  // The `count` nearest coordinates (fewer when there are fewer), nearest first, into `out`
  // (replacing what it held; reusing its storage keeps searches free of allocation).
  void nearestCountInto(CLLocationCoordinate2D coordinate, std::size_t count,
                        std::vector<Neighbour>& out) const;
  std::vector<Neighbour> nearestCount(CLLocationCoordinate2D coordinate, std::size_t count) const;

  // The index as sections of an index file, and back: null when the file's sections do not
  // make an index (missing, or of sizes that do not fit together).
  void addSectionsTo(NVXPlacesIndexFile::Writer& writer) const;
  static std::shared_ptr<NVXPlacesSpatialIndex> initWithIndexFile(const NVXPlacesIndexFile& file);

  std::size_t count() const { return points_.size(); }
  // Bytes held by the tree, for memory reports.
  std::size_t memoryBytes() const;

  static constexpr std::size_t kLeafSize = 32;

 private:
  struct Point {
    double x, y, z;
  };
  struct Box {
    float low[3];
    float high[3];
  };
  // Four points of a leaf, axis by axis; unused lanes lie far outside the sphere.
  struct Quad {
    float x[4], y[4], z[4];
  };
  struct alignas(64) Leaf {
    Quad quads[kLeafSize / 4];
  };
  struct Item {
    Point point;
    uint32_t index;
  };
  struct Candidates;

  NVXPlacesSpatialIndex() = default;
  void build(const std::vector<CLLocationCoordinate2D>& coordinates);
  struct Tree {
    Box* boxes;
    Leaf* leaves;
  };
  void buildNode(std::size_t node, Item* begin, Item* end, unsigned depth, const Tree& tree);
  void searchNode(std::size_t node, std::size_t begin, std::size_t end, unsigned depth,
                  const Point& query, Candidates& candidates) const;
  void scanLeaf(std::size_t node, std::size_t begin, std::size_t end, const Point& query,
                Candidates& candidates) const;

  // In tree order: each leaf's points are contiguous.
  NVXSharedArray<Point> points_;
  NVXSharedArray<CLLocationCoordinate2D> coordinates_;
  NVXSharedArray<uint32_t> indices_;
  // Heap-ordered nodes (children of n are 2n+1 and 2n+2), every leaf at depth leafDepth_.
  NVXSharedArray<Box> boxes_;
  // By leaf, left to right: leaf node n is leaves_[n - firstLeaf_].
  NVXSharedArray<Leaf> leaves_;
  std::size_t firstLeaf_ = 0;
  // Places, leaf depth and leaf size, as the index file holds them.
  std::array<uint64_t, 3> shape_{};
  unsigned leafDepth_ = 0;
};
