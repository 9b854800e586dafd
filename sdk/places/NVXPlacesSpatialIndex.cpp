#include "sdk/places/NVXPlacesSpatialIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <thread>

#include "sdk/places/NVXGeodesy.h"

namespace {

// Halves of the tree larger than this are built on threads of their own.
constexpr std::size_t kParallelBuildSize = 1 << 20;
// Candidates gathered beyond those asked for, so that one pass almost always settles the order.
constexpr std::size_t kExtraCandidates = 4;
// Chord and great-circle distance are computed differently and may disagree by rounding (about
// 1e-16 of the earth's radius). Candidates within this margin of each other are ranked by
// great-circle distance; the answer is settled when the first candidate left out is beyond
// twice the margin from the last one asked for. Squared chord lengths, relative and absolute.
constexpr double kRelativeMargin = 1e-8;
constexpr double kAbsoluteMargin = 1e-24;
// Beyond a squared chord of 2 (a quarter of the globe) asin loses digits near the antipode;
// distances there come from NVXGreatCircleDistance.
constexpr double kChordMetresLimit = 2;
// Candidates kept on the stack; larger requests use the heap.
constexpr std::size_t kInlineCandidates = 64;
// Where unused lanes of a leaf lie: farther from any unit vector than the sphere is wide.
constexpr float kFarAway = 4;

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

// How far a single-precision distance may be from the exact chord: rounding to float moves
// each point and the query by at most 2^-25 per axis (1.04e-7 for both, in all), and the float
// arithmetic adds a few units in the last place, covered by the relative part.
constexpr double kSingleAbsoluteError = 1.1e-7;
constexpr double kSingleRelativeError = 1e-6;

// The smallest exact squared chord a point at single-precision squared distance `squared` can
// have, and the largest.
double exactAtLeast(float squared) {
  double d = std::sqrt(double(squared)) * (1 - kSingleRelativeError) - kSingleAbsoluteError;
  return d > 0 ? d * d : 0;
}
double exactAtMost(float squared) {
  double d = std::sqrt(double(squared)) * (1 + kSingleRelativeError) + kSingleAbsoluteError;
  return d * d;
}

struct ExactEntry {
  double squaredChord;
  uint32_t position;
};

}  // namespace

// The nearest candidates so far by single-precision squared distance, nearest first.
struct NVXPlacesSpatialIndex::Candidates {
  struct Entry {
    float squared;
    uint32_t position;
  };

  explicit Candidates(std::size_t capacity) : capacity(capacity) {
    if (capacity > kInlineCandidates) {
      heap.resize(capacity);
      entries = heap.data();
    } else {
      entries = inline_.data();
    }
  }

  // Points at or beyond this (single precision, squared) cannot enter.
  float worst() const {
    return size < capacity ? std::numeric_limits<float>::infinity() : entries[size - 1].squared;
  }

  void offer(float squared, uint32_t position) {
    if (size == capacity) --size;
    std::size_t at = size;
    while (at > 0 && entries[at - 1].squared > squared) {
      entries[at] = entries[at - 1];
      --at;
    }
    entries[at] = {squared, position};
    ++size;
  }

  std::size_t capacity;
  std::size_t size = 0;
  Entry* entries;
  std::array<Entry, kInlineCandidates> inline_;
  std::vector<Entry> heap;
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
  firstLeaf_ = (std::size_t(1) << leafDepth_) - 1;
  std::vector<Box> boxes((std::size_t(2) << leafDepth_) - 1);
  std::vector<Leaf> leaves(std::size_t(1) << leafDepth_);
  buildNode(0, items.data(), items.data() + n, 0, Tree{boxes.data(), leaves.data()});

  std::vector<Point> points(n);
  std::vector<CLLocationCoordinate2D> treeCoordinates(n);
  std::vector<uint32_t> indices(n);
  for (std::size_t i = 0; i < n; ++i) {
    points[i] = items[i].point;
    indices[i] = items[i].index;
    treeCoordinates[i] = coordinates[items[i].index];
  }
  points_ = NVXSharedArray<Point>(std::move(points));
  coordinates_ = NVXSharedArray<CLLocationCoordinate2D>(std::move(treeCoordinates));
  indices_ = NVXSharedArray<uint32_t>(std::move(indices));
  boxes_ = NVXSharedArray<Box>(std::move(boxes));
  leaves_ = NVXSharedArray<Leaf>(std::move(leaves));
  shape_ = {n, leafDepth_, kLeafSize};
}

namespace {

enum SpatialSection : uint32_t {
  kShape = 100,
  kPoints,
  kCoordinates,
  kIndices,
  kBoxes,
  kLeaves,
};

}  // namespace

void NVXPlacesSpatialIndex::addSectionsTo(NVXPlacesIndexFile::Writer& writer) const {
  writer.add(kShape, shape_.data(), shape_.size());
  writer.add(kPoints, points_);
  writer.add(kCoordinates, coordinates_);
  writer.add(kIndices, indices_);
  writer.add(kBoxes, boxes_);
  writer.add(kLeaves, leaves_);
}

std::shared_ptr<NVXPlacesSpatialIndex> NVXPlacesSpatialIndex::initWithIndexFile(
    const NVXPlacesIndexFile& file) {
  std::shared_ptr<NVXPlacesSpatialIndex> index(new NVXPlacesSpatialIndex());
  NVXSharedArray<uint64_t> shape;
  if (!file.section(kShape, &shape) || shape.size() != 3 || shape[2] != kLeafSize ||
      !file.section(kPoints, &index->points_) ||
      !file.section(kCoordinates, &index->coordinates_) ||
      !file.section(kIndices, &index->indices_) || !file.section(kBoxes, &index->boxes_) ||
      !file.section(kLeaves, &index->leaves_))
    return nullptr;
  uint64_t n = shape[0], depth = shape[1];
  if (n == 0 || depth >= 40 || index->points_.size() != n || index->coordinates_.size() != n ||
      index->indices_.size() != n || index->leaves_.size() != (uint64_t(1) << depth) ||
      index->boxes_.size() != (uint64_t(2) << depth) - 1 ||
      ((n + (uint64_t(1) << depth) - 1) >> depth) > kLeafSize)
    return nullptr;
  // Positions index the caller's arrays: each must be one of the places.
  for (uint32_t position : index->indices_)
    if (position >= n) return nullptr;
  index->leafDepth_ = static_cast<unsigned>(depth);
  index->firstLeaf_ = (std::size_t(1) << depth) - 1;
  index->shape_ = {n, depth, kLeafSize};
  return index;
}

void NVXPlacesSpatialIndex::buildNode(std::size_t node, Item* begin, Item* end, unsigned depth,
                                      const Tree& tree) {
  double low[3] = {INFINITY, INFINITY, INFINITY};
  double high[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (const Item* item = begin; item != end; ++item) {
    const double values[3] = {item->point.x, item->point.y, item->point.z};
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], values[axis]);
      high[axis] = std::max(high[axis], values[axis]);
    }
  }
  Box& box = tree.boxes[node];
  for (int axis = 0; axis < 3; ++axis) {
    // An empty range (more leaves than points) gets a box that every distance test skips.
    box.low[axis] = begin == end ? INFINITY : roundedDown(low[axis]);
    box.high[axis] = begin == end ? -INFINITY : roundedUp(high[axis]);
  }
  if (depth == leafDepth_) {
    Leaf& leaf = tree.leaves[node - firstLeaf_];
    for (std::size_t i = 0; i < kLeafSize; ++i) {
      Quad& quad = leaf.quads[i / 4];
      bool used = begin + i < end;
      quad.x[i % 4] = used ? static_cast<float>(begin[i].point.x) : kFarAway;
      quad.y[i % 4] = used ? static_cast<float>(begin[i].point.y) : kFarAway;
      quad.z[i % 4] = used ? static_cast<float>(begin[i].point.z) : kFarAway;
    }
    return;
  }

  int axis = 0;
  for (int a = 1; a < 3; ++a) {
    if (high[a] - low[a] > high[axis] - low[axis]) axis = a;
  }
  Item* mid = begin + (end - begin) / 2;
  std::nth_element(begin, mid, end, [axis](const Item& a, const Item& b) {
    return componentOf(a.point, axis) < componentOf(b.point, axis);
  });
  if (static_cast<std::size_t>(end - begin) > kParallelBuildSize) {
    std::thread left([&] { buildNode(2 * node + 1, begin, mid, depth + 1, tree); });
    buildNode(2 * node + 2, mid, end, depth + 1, tree);
    left.join();
  } else {
    buildNode(2 * node + 1, begin, mid, depth + 1, tree);
    buildNode(2 * node + 2, mid, end, depth + 1, tree);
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

// Four lanes of single precision; the compiler maps it to the machine's vector registers
// (SSE on x86-64, NEON on ARM) or to scalar code.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t LaneMask __attribute__((vector_size(16)));

}  // namespace

void NVXPlacesSpatialIndex::scanLeaf(std::size_t node, std::size_t begin, std::size_t end,
                                     const Point& query, Candidates& candidates) const {
  const Leaf& leaf = leaves_[node - firstLeaf_];
  const float qx = static_cast<float>(query.x), qy = static_cast<float>(query.y),
              qz = static_cast<float>(query.z);
  const Lanes x = {qx, qx, qx, qx}, y = {qy, qy, qy, qy}, z = {qz, qz, qz, qz};
  for (std::size_t first = 0; begin + first < end; first += 4) {
    const Quad& quad = leaf.quads[first / 4];
    Lanes px, py, pz;
    __builtin_memcpy(&px, quad.x, sizeof px);
    __builtin_memcpy(&py, quad.y, sizeof py);
    __builtin_memcpy(&pz, quad.z, sizeof pz);
    Lanes dx = px - x, dy = py - y, dz = pz - z;
    Lanes squared = dx * dx + dy * dy + dz * dz;
    const float w = candidates.worst();
    LaneMask near = squared < Lanes{w, w, w, w};
    if (!(near[0] | near[1] | near[2] | near[3])) continue;
    // Unused lanes are far away, but an open list (worst infinite) takes anything.
    std::size_t lanes = std::min<std::size_t>(4, end - begin - first);
    for (std::size_t lane = 0; lane < lanes; ++lane) {
      if (squared[lane] < candidates.worst())
        candidates.offer(squared[lane], static_cast<uint32_t>(begin + first + lane));
    }
  }
}

void NVXPlacesSpatialIndex::searchNode(std::size_t node, std::size_t begin, std::size_t end,
                                       unsigned depth, const Point& query,
                                       Candidates& candidates) const {
  if (depth == leafDepth_) {
    scanLeaf(node, begin, end, query, candidates);
    return;
  }
  std::size_t mid = begin + (end - begin) / 2;
  std::size_t left = 2 * node + 1;
  std::size_t right = left + 1;
  if (depth + 1 == leafDepth_) {
    // The leaves' points are wanted next unless both are pruned: fetch them with the boxes.
    // The leaves are adjacent; a leaf's points take about two thirds of its lines.
    const char* leaves = reinterpret_cast<const char*>(&leaves_[left - firstLeaf_]);
    for (std::size_t line = 0; line < 2 * sizeof(Leaf); line += 64) {
      if (line % sizeof(Leaf) < sizeof(Leaf) * 2 / 3 + 64) __builtin_prefetch(leaves + line);
    }
  }
  double leftDistance = squaredDistanceToBox(boxes_[left], query);
  double rightDistance = squaredDistanceToBox(boxes_[right], query);
  // A subtree may hold a point that enters the list when its box is nearer than the exact
  // chord the list's last point may have.
  auto reachable = [&](double distance) {
    float w = candidates.worst();
    return w == std::numeric_limits<float>::infinity() || distance < exactAtMost(w);
  };
  if (leftDistance <= rightDistance) {
    if (reachable(leftDistance)) searchNode(left, begin, mid, depth + 1, query, candidates);
    if (reachable(rightDistance)) searchNode(right, mid, end, depth + 1, query, candidates);
  } else {
    if (reachable(rightDistance)) searchNode(right, mid, end, depth + 1, query, candidates);
    if (reachable(leftDistance)) searchNode(left, begin, mid, depth + 1, query, candidates);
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
  std::array<ExactEntry, kInlineCandidates> inlineExact;
  std::vector<ExactEntry> heapExact;
  for (;;) {
    Candidates candidates(capacity);
    searchNode(0, 0, n, 0, query, candidates);
    // The exact chords of the candidates, nearest first. Points left out are at least
    // `leftOut` away: the single-precision distance of the last candidate, less its error.
    ExactEntry* exact = inlineExact.data();
    if (candidates.size > kInlineCandidates) {
      heapExact.resize(candidates.size);
      exact = heapExact.data();
    }
    for (std::size_t i = 0; i < candidates.size; ++i) {
      uint32_t position = candidates.entries[i].position;
      const Point& p = points_[position];
      double dx = p.x - query.x, dy = p.y - query.y, dz = p.z - query.z;
      double squared = dx * dx + dy * dy + dz * dz;
      // Unit vectors are never farther apart than 2; anything else (a damaged point) sorts last.
      exact[i] = {squared <= 4 ? squared : std::numeric_limits<double>::infinity(), position};
    }
    // Points that are not numbers never enter the list, which may then hold fewer than asked.
    if (candidates.size < wanted) {
      wanted = candidates.size;
      if (wanted == 0) return;
    }
    std::sort(exact, exact + candidates.size, [](const ExactEntry& a, const ExactEntry& b) {
      return a.squaredChord < b.squaredChord;
    });
    double leftOut = capacity == n ? std::numeric_limits<double>::infinity()
                                   : exactAtLeast(candidates.entries[candidates.size - 1].squared);
    double last = exact[wanted - 1].squaredChord;
    // Every place a candidate (a damaged point may make `last` infinite): settled.
    if (capacity < n && !(leftOut > last * (1 + 2 * kRelativeMargin) + 2 * kAbsoluteMargin)) {
      capacity = std::min(capacity * 2, n);
      continue;
    }
    double limit = last * (1 + kRelativeMargin) + kAbsoluteMargin;
    std::size_t kept = 0;
    while (kept < candidates.size && exact[kept].squaredChord <= limit)
      ++kept;
    // Runs of candidates within the margin of the one before: ranked by great-circle distance
    // and index, as a scan of every place would; a candidate alone is ranked by its chord.
    for (std::size_t first = 0; first < kept;) {
      std::size_t past = first + 1;
      while (past < kept &&
             exact[past].squaredChord <=
                 exact[past - 1].squaredChord * (1 + kRelativeMargin) + kAbsoluteMargin)
        ++past;
      if (past == first + 1 && exact[first].squaredChord <= kChordMetresLimit) {
        out.push_back(
            {indices_[exact[first].position],
             2 * kNVXEarthRadiusMetres * std::asin(std::sqrt(exact[first].squaredChord) / 2)});
      } else {
        std::size_t runStart = out.size();
        for (std::size_t i = first; i < past; ++i)
          out.push_back({indices_[exact[i].position],
                         NVXGreatCircleDistance(coordinate, coordinates_[exact[i].position])});
        std::sort(out.begin() + runStart, out.end(), [](const Neighbour& a, const Neighbour& b) {
          return a.metres != b.metres ? a.metres < b.metres : a.index < b.index;
        });
      }
      first = past;
    }
    break;
  }
  out.resize(wanted);
}

std::vector<NVXPlacesSpatialIndex::Neighbour> NVXPlacesSpatialIndex::nearestCount(
    CLLocationCoordinate2D coordinate, std::size_t count) const {
  std::vector<Neighbour> out;
  nearestCountInto(coordinate, count, out);
  return out;
}

std::size_t NVXPlacesSpatialIndex::memoryBytes() const {
  return points_.bytes() + coordinates_.bytes() + indices_.bytes() + boxes_.bytes() +
         leaves_.bytes();
}
