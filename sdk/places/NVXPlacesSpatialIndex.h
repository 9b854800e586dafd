#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"

// Nearest-neighbour search over a fixed set of coordinates: a k-d tree over their points on
// the unit sphere. Straight-line (chord) distance between unit vectors grows with great-circle
// distance, so the tree needs no special case at the antimeridian or the poles.
//
// Answers are exact: the same places in the same order as computing NVXGreatCircleDistance to
// every coordinate and sorting by (distance, index). The tree finds a few more candidates than
// asked by chord distance, then ranks them by great-circle distance; when rounding could make
// the two orders disagree at the edge of the answer (points at the same distance), it widens
// the search until the answer is settled.
//
// Immutable once built; safe to search from several threads.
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

  std::size_t count() const { return points_.size(); }
  // Bytes held by the tree, for memory reports.
  std::size_t memoryBytes() const;

 private:
  struct Point {
    double x, y, z;
  };
  struct Box {
    float low[3];
    float high[3];
  };
  struct Item {
    Point point;
    uint32_t index;
  };
  struct Candidates;

  NVXPlacesSpatialIndex() = default;
  void build(const std::vector<CLLocationCoordinate2D>& coordinates);
  void buildNode(std::size_t node, Item* begin, Item* end, unsigned depth);
  void searchNode(std::size_t node, std::size_t begin, std::size_t end, unsigned depth,
                  const Point& query, Candidates& candidates) const;

  // In tree order: each leaf's points are contiguous.
  std::vector<Point> points_;
  std::vector<CLLocationCoordinate2D> coordinates_;
  std::vector<uint32_t> indices_;
  // Heap-ordered nodes (children of n are 2n+1 and 2n+2), every leaf at depth leafDepth_.
  std::vector<Box> boxes_;
  unsigned leafDepth_ = 0;
};
