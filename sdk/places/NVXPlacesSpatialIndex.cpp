#include "sdk/places/NVXPlacesSpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <thread>

#include "sdk/places/NVXGeodesy.h"

namespace {

// Points per leaf at most: small enough that a leaf is a few cache lines, large enough that
// the tree stays shallow.
constexpr std::size_t kLeafSize = 16;
// Halves of the tree larger than this are built on threads of their own.
constexpr std::size_t kParallelBuildSize = 1 << 20;
// Candidates gathered beyond those asked for, so that one pass almost always settles the order.
constexpr std::size_t kExtraCandidates = 4;
// Chord and great-circle distance are computed differently and may disagree by rounding (about
// 1e-16 of the earth's radius). Candidates within this margin of the last place asked for are
// ranked by great-circle distance; the answer is settled when the first candidate left out is
// beyond twice the margin. Squared chord lengths, relative and absolute parts.
constexpr double kRelativeMargin = 1e-8;
constexpr double kAbsoluteMargin = 1e-24;

double radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

float roundedDown(double value) {
  float rounded = static_cast<float>(value);
  return rounded > value ? std::nextafter(rounded, -std::numeric_limits<float>::infinity())
                         : rounded;
}

float roundedUp(double value) {
  float rounded = static_cast<float>(value);
  return rounded < value ? std::nextafter(rounded, std::numeric_limits<float>::infinity())
                         : rounded;
}

}  // namespace

struct NVXPlacesSpatialIndex::Candidates {
  struct Entry {
    double squaredChord;
    uint32_t position;
  };

  explicit Candidates(std::size_t capacity) : capacity(capacity) { entries.reserve(capacity); }

  double worst() const {
    return entries.size() < capacity ? std::numeric_limits<double>::infinity()
                                     : entries.back().squaredChord;
  }

  void offer(double squaredChord, uint32_t position) {
    if (entries.size() == capacity) {
      if (!(squaredChord < entries.back().squaredChord)) return;
      entries.pop_back();
    }
    auto at = entries.end();
    while (at != entries.begin() && (at - 1)->squaredChord > squaredChord)
      --at;
    entries.insert(at, {squaredChord, position});
  }

  std::size_t capacity;
  std::vector<Entry> entries;
};

namespace {

// Unit vectors in the earth-centred frame.
template <class Point>
Point unitVector(CLLocationCoordinate2D coordinate) {
  double latitude = radians(coordinate.latitude);
  double longitude = radians(coordinate.longitude);
  double c = std::cos(latitude);
  return {c * std::cos(longitude), c * std::sin(longitude), std::sin(latitude)};
}

template <class Point>
double componentOf(const Point& p, int axis) {
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

}  // namespace

std::shared_ptr<NVXPlacesSpatialIndex> NVXPlacesSpatialIndex::initWithCoordinates(
    const std::vector<CLLocationCoordinate2D>& coordinates) {
  std::shared_ptr<NVXPlacesSpatialIndex> index(new NVXPlacesSpatialIndex());
  index->build(coordinates);
  return index;
}

void NVXPlacesSpatialIndex::build(const std::vector<CLLocationCoordinate2D>& coordinates) {
  std::size_t n = coordinates.size();
  if (n == 0) return;
  std::vector<Item> items(n);
  for (std::size_t i = 0; i < n; ++i)
    items[i] = {unitVector<Point>(coordinates[i]), static_cast<uint32_t>(i)};
  leafDepth_ = 0;
  while (((n + (std::size_t(1) << leafDepth_) - 1) >> leafDepth_) > kLeafSize)
    ++leafDepth_;
  boxes_.resize((std::size_t(2) << leafDepth_) - 1);
  buildNode(0, items.data(), items.data() + n, 0);

  points_.resize(n);
  coordinates_.resize(n);
  indices_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    points_[i] = items[i].point;
    indices_[i] = items[i].index;
    coordinates_[i] = coordinates[items[i].index];
  }
}

void NVXPlacesSpatialIndex::buildNode(std::size_t node, Item* begin, Item* end, unsigned depth) {
  double low[3] = {INFINITY, INFINITY, INFINITY};
  double high[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (const Item* item = begin; item != end; ++item) {
    const double values[3] = {item->point.x, item->point.y, item->point.z};
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], values[axis]);
      high[axis] = std::max(high[axis], values[axis]);
    }
  }
  Box& box = boxes_[node];
  for (int axis = 0; axis < 3; ++axis) {
    // An empty range (more leaves than points) gets a box that every distance test skips.
    box.low[axis] = begin == end ? INFINITY : roundedDown(low[axis]);
    box.high[axis] = begin == end ? -INFINITY : roundedUp(high[axis]);
  }
  if (depth == leafDepth_) return;

  int axis = 0;
  for (int a = 1; a < 3; ++a) {
    if (high[a] - low[a] > high[axis] - low[axis]) axis = a;
  }
  Item* mid = begin + (end - begin) / 2;
  std::nth_element(begin, mid, end, [axis](const Item& a, const Item& b) {
    return componentOf(a.point, axis) < componentOf(b.point, axis);
  });
  if (static_cast<std::size_t>(end - begin) > kParallelBuildSize) {
    std::thread left([&] { buildNode(2 * node + 1, begin, mid, depth + 1); });
    buildNode(2 * node + 2, mid, end, depth + 1);
    left.join();
  } else {
    buildNode(2 * node + 1, begin, mid, depth + 1);
    buildNode(2 * node + 2, mid, end, depth + 1);
  }
}

namespace {

template <class Box, class Point>
inline __attribute__((always_inline)) double squaredDistanceToBox(const Box& box, const Point& q) {
  // An empty box has low above high on every axis, which makes every term positive and the
  // distance larger than any chord.
  double dx = std::max({double(box.low[0]) - q.x, q.x - double(box.high[0]), 0.0});
  double dy = std::max({double(box.low[1]) - q.y, q.y - double(box.high[1]), 0.0});
  double dz = std::max({double(box.low[2]) - q.z, q.z - double(box.high[2]), 0.0});
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

void NVXPlacesSpatialIndex::searchNode(std::size_t node, std::size_t begin, std::size_t end,
                                       unsigned depth, const Point& query,
                                       Candidates& candidates) const {
  if (depth == leafDepth_) {
    for (std::size_t i = begin; i < end; ++i) {
      const Point& p = points_[i];
      double dx = p.x - query.x;
      double dy = p.y - query.y;
      double dz = p.z - query.z;
      double squared = dx * dx + dy * dy + dz * dz;
      if (squared < candidates.worst()) candidates.offer(squared, static_cast<uint32_t>(i));
    }
    return;
  }
  std::size_t mid = begin + (end - begin) / 2;
  std::size_t left = 2 * node + 1;
  std::size_t right = left + 1;
  double leftDistance = squaredDistanceToBox(boxes_[left], query);
  double rightDistance = squaredDistanceToBox(boxes_[right], query);
  if (leftDistance <= rightDistance) {
    if (leftDistance < candidates.worst())
      searchNode(left, begin, mid, depth + 1, query, candidates);
    if (rightDistance < candidates.worst())
      searchNode(right, mid, end, depth + 1, query, candidates);
  } else {
    if (rightDistance < candidates.worst())
      searchNode(right, mid, end, depth + 1, query, candidates);
    if (leftDistance < candidates.worst())
      searchNode(left, begin, mid, depth + 1, query, candidates);
  }
}

void NVXPlacesSpatialIndex::nearestCountInto(CLLocationCoordinate2D coordinate, std::size_t count,
                                             std::vector<Neighbour>& out) const {
  out.clear();
  std::size_t n = points_.size();
  std::size_t wanted = std::min(count, n);
  if (wanted == 0) return;
  Point query = unitVector<Point>(coordinate);

  std::size_t capacity = std::min(wanted + kExtraCandidates, n);
  for (;;) {
    Candidates candidates(capacity);
    searchNode(0, 0, n, 0, query, candidates);
    double last = candidates.entries[wanted - 1].squaredChord;
    bool settled = capacity == n || candidates.entries.back().squaredChord >
                                        last * (1 + 2 * kRelativeMargin) + 2 * kAbsoluteMargin;
    if (settled) {
      double limit = last * (1 + kRelativeMargin) + kAbsoluteMargin;
      for (const auto& entry : candidates.entries) {
        if (entry.squaredChord > limit) break;
        out.push_back({indices_[entry.position],
                       NVXGreatCircleDistance(coordinate, coordinates_[entry.position])});
      }
      break;
    }
    capacity = std::min(capacity * 2, n);
  }
  std::sort(out.begin(), out.end(), [](const Neighbour& a, const Neighbour& b) {
    return a.metres != b.metres ? a.metres < b.metres : a.index < b.index;
  });
  out.resize(wanted);
}

std::vector<NVXPlacesSpatialIndex::Neighbour> NVXPlacesSpatialIndex::nearestCount(
    CLLocationCoordinate2D coordinate, std::size_t count) const {
  std::vector<Neighbour> out;
  nearestCountInto(coordinate, count, out);
  return out;
}

std::size_t NVXPlacesSpatialIndex::memoryBytes() const {
  return points_.capacity() * sizeof(Point) +
         coordinates_.capacity() * sizeof(CLLocationCoordinate2D) +
         indices_.capacity() * sizeof(uint32_t) + boxes_.capacity() * sizeof(Box);
}
