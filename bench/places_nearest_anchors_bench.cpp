// The 20 nearest places, exactly (the same places in the same order as ranking every place by
// NVXGreatCircleDistance, then index), from the embedded index (NVXPlacesSpatialIndex) beside
// what a user would pick instead, on the same points and the same query points in one run:
//
// - boost::geometry::index's R-tree, packed (bulk-loaded), and nanoflann's k-d tree, both over
//   the same unit vectors: "exact" gathers a few candidates more than asked by chord, ranks
//   them by great-circle distance and widens when the order is not settled (what the index
//   does); "bare" is their tree search alone (20 by chord, no distances: not the exact answer).
// - The memory floor: 20 dependent (pointer chasing) and 20 independent random reads over one
//   64-byte record per place.
//
// Data: the full places database (tools/setup-data.sh) and 10^7 clustered synthetic points;
// query points near places (where people pick). Each iteration times every contender on the
// same query point, so a busy machine slows them alike; counters are medians and 99th
// percentiles in microseconds and the ratios the goals are stated in. Before timing, every
// exact contender is checked against a brute-force scan (a mismatch fails the run).
//
// BM_NearestThroughput: queries per second of the index from 1, 2 and 4 threads at once.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>
#include <atomic>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <map>
#include <memory>
#include <nanoflann.hpp>
#include <numeric>
#include <thread>

#include "bench/PlacesBenchSupport.h"
#include "bench/support/SyntheticPlaces.h"
#include "sdk/places/NVXGeodesy.h"
#include "sdk/places/NVXPlaceStore.h"
#include "sdk/places/NVXPlacesSpatialIndex.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using Neighbour = NVXPlacesSpatialIndex::Neighbour;

constexpr std::size_t kCount = 20;
constexpr std::size_t kQueryPoints = 10000;
// Query points checked against a brute-force scan: on the real places, and at 10^7 (where a
// scan takes a good part of a second).
constexpr std::size_t kCheckedQueries = 1000;
constexpr std::size_t kCheckedQueriesAtScale = 150;
// What the index gathers beyond the answer, and its margins for rounding (squared chords).
constexpr std::size_t kExtraCandidates = 4;
constexpr double kRelativeMargin = 1e-8;
constexpr double kAbsoluteMargin = 1e-24;

struct UnitPoint {
  double x, y, z;
};

UnitPoint unitPoint(CLLocationCoordinate2D c) {
  double latitude = c.latitude * std::numbers::pi / 180;
  double longitude = c.longitude * std::numbers::pi / 180;
  return {std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
          std::sin(latitude)};
}

double squaredChord(const UnitPoint& a, const UnitPoint& b) {
  double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

using BoostPoint = bg::model::point<double, 3, bg::cs::cartesian>;
using BoostValue = std::pair<BoostPoint, uint32_t>;
using BoostTree = bgi::rtree<BoostValue, bgi::quadratic<16>>;

struct NanoflannPoints {
  const std::vector<UnitPoint>* points;
  std::size_t kdtree_get_point_count() const { return points->size(); }
  double kdtree_get_pt(std::size_t i, std::size_t axis) const {
    const UnitPoint& p = (*points)[i];
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
  }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};
using NanoflannTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, NanoflannPoints>,
                                        NanoflannPoints, 3, uint32_t>;

struct Candidate {
  double squaredChord;
  uint32_t index;
};

// 64 bytes per place, as a record read from memory would be.
struct alignas(64) FloorRecord {
  uint32_t next;
  char payload[60];
};

struct Data {
  std::string label;
  std::string error;
  std::vector<CLLocationCoordinate2D> coordinates;
  std::vector<UnitPoint> points;
  std::shared_ptr<NVXPlacesSpatialIndex> index;
  std::unique_ptr<BoostTree> boost;
  NanoflannPoints nanoflannPoints;
  std::unique_ptr<NanoflannTree> nanoflann;
  std::vector<FloorRecord> floor;
  std::vector<CLLocationCoordinate2D> queries;
  std::vector<uint32_t> floorStarts;
  std::size_t checkedQueries = 0;
  std::size_t mismatches = 0;
};

// The exact answer from a tree's chord search (`search(k, candidates)`, nearest first): as
// NVXPlacesSpatialIndex ranked before it computed distances from the chord.
template <class Search>
void exactNearest(const Data& data, CLLocationCoordinate2D at, std::vector<Candidate>& candidates,
                  std::vector<Neighbour>& out, Search&& search) {
  out.clear();
  std::size_t n = data.points.size();
  std::size_t wanted = std::min(kCount, n);
  std::size_t k = std::min(wanted + kExtraCandidates, n);
  for (;;) {
    search(k, candidates);
    double last = candidates[wanted - 1].squaredChord;
    bool settled = k == n || candidates.back().squaredChord >
                                 last * (1 + 2 * kRelativeMargin) + 2 * kAbsoluteMargin;
    if (settled) {
      double limit = last * (1 + kRelativeMargin) + kAbsoluteMargin;
      for (const auto& c : candidates) {
        if (c.squaredChord > limit) break;
        out.push_back({c.index, NVXGreatCircleDistance(at, data.coordinates[c.index])});
      }
      break;
    }
    k = std::min(2 * k, n);
  }
  std::sort(out.begin(), out.end(), [](const Neighbour& a, const Neighbour& b) {
    return a.metres != b.metres ? a.metres < b.metres : a.index < b.index;
  });
  out.resize(wanted);
}

void boostSearch(const Data& data, const UnitPoint& q, std::size_t k,
                 std::vector<BoostValue>& found) {
  found.clear();
  data.boost->query(bgi::nearest(BoostPoint(q.x, q.y, q.z), static_cast<unsigned>(k)),
                    std::back_inserter(found));
}

void boostExact(const Data& data, CLLocationCoordinate2D at, std::vector<BoostValue>& found,
                std::vector<Candidate>& candidates, std::vector<Neighbour>& out) {
  UnitPoint q = unitPoint(at);
  exactNearest(data, at, candidates, out, [&](std::size_t k, std::vector<Candidate>& c) {
    boostSearch(data, q, k, found);
    c.clear();
    for (const auto& [point, index] : found)
      c.push_back({squaredChord(data.points[index], q), index});
    // Boost's answer comes in no particular order.
    std::sort(c.begin(), c.end(), [](const Candidate& a, const Candidate& b) {
      return a.squaredChord < b.squaredChord;
    });
  });
}

void nanoflannSearch(const Data& data, const UnitPoint& q, std::size_t k,
                     std::vector<uint32_t>& indices, std::vector<double>& squared) {
  indices.resize(k);
  squared.resize(k);
  double query[3] = {q.x, q.y, q.z};
  std::size_t found = data.nanoflann->knnSearch(query, k, indices.data(), squared.data());
  indices.resize(found);
  squared.resize(found);
}

void nanoflannExact(const Data& data, CLLocationCoordinate2D at, std::vector<uint32_t>& indices,
                    std::vector<double>& squared, std::vector<Candidate>& candidates,
                    std::vector<Neighbour>& out) {
  UnitPoint q = unitPoint(at);
  exactNearest(data, at, candidates, out, [&](std::size_t k, std::vector<Candidate>& c) {
    nanoflannSearch(data, q, k, indices, squared);
    c.clear();
    for (std::size_t i = 0; i < indices.size(); ++i)
      c.push_back({squared[i], indices[i]});
  });
}

void bruteForce(const Data& data, CLLocationCoordinate2D at, std::vector<Neighbour>& all,
                std::vector<uint32_t>& nearest) {
  all.resize(data.coordinates.size());
  for (std::size_t i = 0; i < all.size(); ++i)
    all[i] = {static_cast<uint32_t>(i), NVXGreatCircleDistance(at, data.coordinates[i])};
  std::size_t count = std::min(kCount, all.size());
  std::partial_sort(all.begin(), all.begin() + count, all.end(),
                    [](const Neighbour& a, const Neighbour& b) {
                      return a.metres != b.metres ? a.metres < b.metres : a.index < b.index;
                    });
  nearest.clear();
  for (std::size_t i = 0; i < count; ++i)
    nearest.push_back(all[i].index);
}

std::vector<uint32_t> indicesOf(const std::vector<Neighbour>& neighbours) {
  std::vector<uint32_t> indices;
  for (const auto& n : neighbours)
    indices.push_back(n.index);
  return indices;
}

uint32_t dependentReads(const Data& data, uint32_t at) {
  for (std::size_t i = 0; i < kCount; ++i)
    at = data.floor[at].next;
  return at;
}

uint32_t independentReads(const Data& data, uint32_t seed) {
  // Addresses known up front (a multiplicative hash of the seed), so the reads overlap.
  uint32_t sum = 0;
  const std::size_t n = data.floor.size();
  for (uint32_t i = 0; i < kCount; ++i)
    sum += data.floor[((seed + i) * 2654435761u) % n].next;
  return sum;
}

void prepare(Data& data, std::size_t checkedQueries) {
  std::size_t n = data.coordinates.size();
  data.points.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    data.points[i] = unitPoint(data.coordinates[i]);
  data.index = NVXPlacesSpatialIndex::initWithCoordinates(data.coordinates);
  std::vector<BoostValue> values(n);
  for (std::size_t i = 0; i < n; ++i)
    values[i] = {BoostPoint(data.points[i].x, data.points[i].y, data.points[i].z),
                 static_cast<uint32_t>(i)};
  // The range constructor packs the tree.
  data.boost = std::make_unique<BoostTree>(values.begin(), values.end());
  data.nanoflannPoints.points = &data.points;
  data.nanoflann = std::make_unique<NanoflannTree>(3, data.nanoflannPoints,
                                                   nanoflann::KDTreeSingleIndexAdaptorParams(10));
  data.nanoflann->buildIndex();

  // One random cycle through every record, so the chase never settles into a short loop.
  std::mt19937_64 random(n);
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::shuffle(order.begin(), order.end(), random);
  data.floor.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    data.floor[order[i]].next = order[(i + 1) % n];
  for (std::size_t i = 0; i < data.queries.size(); ++i)
    data.floorStarts.push_back(static_cast<uint32_t>(random() % n));

  // Every exact contender against the brute-force scan, on all cores.
  std::atomic<std::size_t> next{0}, mismatches{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
    workers.emplace_back([&] {
      std::vector<Neighbour> all, answer;
      std::vector<uint32_t> expected, indices;
      std::vector<double> squared;
      std::vector<Candidate> candidates;
      std::vector<BoostValue> found;
      for (std::size_t i; (i = next++) < std::min(checkedQueries, data.queries.size());) {
        CLLocationCoordinate2D at = data.queries[i];
        bruteForce(data, at, all, expected);
        data.index->nearestCountInto(at, kCount, answer);
        if (indicesOf(answer) != expected) ++mismatches;
        boostExact(data, at, found, candidates, answer);
        if (indicesOf(answer) != expected) ++mismatches;
        nanoflannExact(data, at, indices, squared, candidates, answer);
        if (indicesOf(answer) != expected) ++mismatches;
      }
    });
  }
  for (auto& worker : workers)
    worker.join();
  data.mismatches = mismatches;
  data.checkedQueries = std::min(checkedQueries, data.queries.size());
}

// Query points where people pick: near places.
std::vector<CLLocationCoordinate2D> pointsNearPlaces(
    const std::vector<CLLocationCoordinate2D>& places, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> nearby(0, 0.02);
  std::vector<CLLocationCoordinate2D> points;
  while (points.size() < kQueryPoints) {
    const auto& place = places[random() % places.size()];
    points.push_back({std::clamp(place.latitude + nearby(random), -90.0, 90.0),
                      std::remainder(place.longitude + nearby(random), 360.0)});
  }
  return points;
}

Data& realData() {
  static Data data = [] {
    Data data;
    data.label = "real places";
    std::string path;
    auto database = openFullPlacesDatabase(&path, &data.error);
    if (!database) return data;
    data.coordinates = database->store().coordinates().toVector();
    data.queries = pointsNearPlaces(data.coordinates, 42);
    prepare(data, kCheckedQueries);
    return data;
  }();
  return data;
}

Data& syntheticData() {
  static Data data = [] {
    Data data;
    data.label = "10^7 clustered";
    data.coordinates = generatePoints(Clustered, 10000000);
    data.queries = pointsNearPlaces(data.coordinates, 43);
    prepare(data, kCheckedQueriesAtScale);
    return data;
  }();
  return data;
}

class Timings {
 public:
  explicit Timings(std::size_t contenders) : latencies_(contenders) {}
  template <class Query>
  void time(std::size_t contender, Query&& query) {
    auto start = std::chrono::steady_clock::now();
    query();
    auto end = std::chrono::steady_clock::now();
    latencies_[contender].push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  double at(std::size_t contender, double fraction) {
    auto& s = latencies_[contender];
    if (s.empty()) return 0;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, std::size_t(fraction * s.size()))];
  }

 private:
  std::vector<std::vector<double>> latencies_;
};

enum Contender {
  kIndex,
  kBoostExact,
  kNanoflannExact,
  kBoostBare,
  kNanoflannBare,
  kDependentReads,
  kIndependentReads,
  kContenders
};
const char* const kNames[kContenders] = {
    "index",          "boost_exact",     "nanoflann_exact",  "boost_bare",
    "nanoflann_bare", "floor_dependent", "floor_independent"};

void BM_NearestVsAnchors(benchmark::State& state, Data& (*dataOf)()) {
  Data& data = dataOf();
  if (!data.error.empty()) {
    state.SkipWithError(data.error.c_str());
    return;
  }
  if (data.mismatches) {
    state.SkipWithError("answers differ from the brute-force scan's");
    return;
  }
  // Single-core figures: the timing thread stays on the core it runs on (the set-up above
  // used every core).
  cpu_set_t allowed, one;
  pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed);
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  pthread_setaffinity_np(pthread_self(), sizeof one, &one);
  Timings timings(kContenders);
  std::vector<Neighbour> answer;
  std::vector<Candidate> candidates;
  std::vector<BoostValue> found;
  std::vector<uint32_t> indices;
  std::vector<double> squared;
  std::size_t i = 0;
  // Each contender takes a different query point in an iteration (all of them take every point
  // in the end), so none finds the tree paths of its point warmed by the one timed before it.
  auto pointFor = [&](Contender contender) {
    return data.queries[(i + std::size_t(contender) * 1237) % data.queries.size()];
  };
  for (auto _ : state) {
    ++i;
    std::size_t q = i % data.queries.size();
    CLLocationCoordinate2D at = pointFor(kIndex);
    timings.time(kIndex, [&] {
      data.index->nearestCountInto(at, kCount, answer);
      benchmark::DoNotOptimize(answer.data());
    });
    at = pointFor(kBoostExact);
    timings.time(kBoostExact, [&] {
      boostExact(data, at, found, candidates, answer);
      benchmark::DoNotOptimize(answer.data());
    });
    at = pointFor(kNanoflannExact);
    timings.time(kNanoflannExact, [&] {
      nanoflannExact(data, at, indices, squared, candidates, answer);
      benchmark::DoNotOptimize(answer.data());
    });
    at = pointFor(kBoostBare);
    timings.time(kBoostBare, [&] {
      boostSearch(data, unitPoint(at), kCount, found);
      benchmark::DoNotOptimize(found.data());
    });
    at = pointFor(kNanoflannBare);
    timings.time(kNanoflannBare, [&] {
      nanoflannSearch(data, unitPoint(at), kCount, indices, squared);
      benchmark::DoNotOptimize(indices.data());
    });
    timings.time(kDependentReads,
                 [&] { benchmark::DoNotOptimize(dependentReads(data, data.floorStarts[q])); });
    timings.time(kIndependentReads,
                 [&] { benchmark::DoNotOptimize(independentReads(data, data.floorStarts[q])); });
  }
  pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
  double p50[kContenders];
  for (int c = 0; c < kContenders; ++c) {
    p50[c] = timings.at(c, 0.5);
    state.counters[std::string(kNames[c]) + "_p50_us"] = p50[c];
    state.counters[std::string(kNames[c]) + "_p99_us"] = timings.at(c, 0.99);
  }
  // Goals: at least 2 for the exact anchors, at least 1 for the bare ones, at most 3 for the floor.
  state.counters["x_faster_than_exact_anchor"] =
      std::min(p50[kBoostExact], p50[kNanoflannExact]) / p50[kIndex];
  state.counters["x_faster_than_bare_anchor"] =
      std::min(p50[kBoostBare], p50[kNanoflannBare]) / p50[kIndex];
  state.counters["x_of_dependent_floor"] = p50[kIndex] / p50[kDependentReads];
  state.counters["places"] = static_cast<double>(data.points.size());
  state.counters["checked_queries"] = static_cast<double>(data.checkedQueries);
  state.SetLabel(data.label);
}
BENCHMARK_CAPTURE(BM_NearestVsAnchors, real, realData)->Iterations(5 * kQueryPoints);
BENCHMARK_CAPTURE(BM_NearestVsAnchors, synthetic_10M, syntheticData)->Iterations(5 * kQueryPoints);

// Queries per second with 1, 2 and 4 threads asking the same index at once.
void BM_NearestThroughput(benchmark::State& state) {
  Data& data = realData();
  if (!data.error.empty()) {
    state.SkipWithError(data.error.c_str());
    return;
  }
  std::map<unsigned, double> perSecond;
  for (auto _ : state) {
    for (unsigned threads : {1u, 2u, 4u}) {
      auto start = std::chrono::steady_clock::now();
      std::vector<std::thread> workers;
      for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
          std::vector<Neighbour> answer;
          for (std::size_t i = 0; i < data.queries.size(); ++i) {
            data.index->nearestCountInto(data.queries[(i + t * 997) % data.queries.size()], kCount,
                                         answer);
            benchmark::DoNotOptimize(answer.data());
          }
        });
      }
      for (auto& worker : workers)
        worker.join();
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      perSecond[threads] = threads * data.queries.size() / seconds;
    }
  }
  for (auto [threads, rate] : perSecond)
    state.counters["qps_" + std::to_string(threads) + "_threads"] = rate;
  state.counters["x_2_threads"] = perSecond[2] / perSecond[1];
  state.counters["x_4_threads"] = perSecond[4] / perSecond[1];
}
BENCHMARK(BM_NearestThroughput)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
