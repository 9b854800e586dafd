// The embedded service's spatial index (NVXPlacesSpatialIndex) on synthetic points, to show how
// snap-to-place (the 20 nearest and the focused place) grows with the data: 10^4 to 10^6
// points by default, and 10^7 when NVX_PLACES_BENCH_10M=1 is set (it takes a minute and
// about 1 GB). Two layouts: uniform over the sphere, and clustered like settlements (a few
// thousand clusters of very different sizes).
//
// Counters: median/p95/p99 microseconds per query; the time to build the index; its memory;
// and the queries whose answer was checked against a brute-force scan (a mismatch fails it).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>
#include <thread>

#include "bench/PlacesBenchSupport.h"
#include "bench/support/SyntheticPlaces.h"
#include "sdk/places/NVXGeodesy.h"
#include "sdk/places/NVXPlacesSpatialIndex.h"

namespace {

using Neighbour = NVXPlacesSpatialIndex::Neighbour;

constexpr std::size_t kCount = 20;
constexpr double kFocusRadiusMetres = 30;
constexpr std::size_t kCheckedQueries = 300;

struct Data {
  std::vector<CLLocationCoordinate2D> points;
  std::shared_ptr<NVXPlacesSpatialIndex> index;
  double buildMilliseconds = 0;
  std::vector<CLLocationCoordinate2D> queries;
  std::size_t mismatches = 0;
};

void bruteForce(const std::vector<CLLocationCoordinate2D>& points, CLLocationCoordinate2D at,
                std::vector<Neighbour>& all, std::vector<uint32_t>& nearest) {
  all.resize(points.size());
  for (std::size_t i = 0; i < points.size(); ++i)
    all[i] = {static_cast<uint32_t>(i), NVXGreatCircleDistance(at, points[i])};
  std::size_t count = std::min(kCount, all.size());
  std::partial_sort(all.begin(), all.begin() + count, all.end(),
                    [](const Neighbour& a, const Neighbour& b) {
                      return a.metres != b.metres ? a.metres < b.metres : a.index < b.index;
                    });
  nearest.clear();
  for (std::size_t i = 0; i < count; ++i)
    nearest.push_back(all[i].index);
}

Data& dataFor(SyntheticLayout layout, std::size_t count) {
  static std::map<std::pair<int, std::size_t>, std::unique_ptr<Data>> cache;
  auto& slot = cache[{layout, count}];
  if (slot) return *slot;
  // One layout and size in memory at a time.
  cache.clear();
  auto& data = cache[{layout, count}];
  data = std::make_unique<Data>();
  data->points = generatePoints(layout, count);
  auto start = std::chrono::steady_clock::now();
  data->index = NVXPlacesSpatialIndex::initWithCoordinates(data->points);
  data->buildMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  data->queries = queryPoints(data->points, 10000, count + layout);

  std::atomic<std::size_t> next{0}, mismatches{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
    workers.emplace_back([&] {
      std::vector<Neighbour> all, answer;
      std::vector<uint32_t> expected;
      for (std::size_t i; (i = next++) < kCheckedQueries;) {
        bruteForce(data->points, data->queries[i], all, expected);
        data->index->nearestCountInto(data->queries[i], kCount, answer);
        std::vector<uint32_t> got;
        for (const auto& n : answer)
          got.push_back(n.index);
        if (got != expected) ++mismatches;
      }
    });
  }
  for (auto& worker : workers)
    worker.join();
  data->mismatches = mismatches;
  return *data;
}

void BM_SyntheticSnap(benchmark::State& state) {
  Data& data = dataFor(static_cast<SyntheticLayout>(state.range(0)), state.range(1));
  if (data.mismatches) {
    state.SkipWithError("answers differ from the brute-force scan's");
    return;
  }
  QueryLatencies latencies;
  std::vector<Neighbour> nearest;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& at = data.queries[i++ % data.queries.size()];
    latencies.time([&] {
      data.index->nearestCountInto(at, kCount, nearest);
      // The focused place: the first one reaching the point.
      auto focused = std::find_if(nearest.begin(), nearest.end(), [](const Neighbour& n) {
        return n.metres <= kFocusRadiusMetres;
      });
      benchmark::DoNotOptimize(focused);
    });
  }
  latencies.report(state);
  state.SetLabel(state.range(0) == Uniform ? "uniform" : "clustered");
  state.counters["points"] = static_cast<double>(data.points.size());
  state.counters["build_ms"] = data.buildMilliseconds;
  state.counters["index_MB"] = static_cast<double>(data.index->memoryBytes()) / (1 << 20);
  state.counters["checked_queries"] = static_cast<double>(kCheckedQueries);
  state.counters["mismatches"] = static_cast<double>(data.mismatches);
}

const bool kRegistered = [] {
  auto* benchmark = benchmark::RegisterBenchmark("BM_SyntheticSnap", BM_SyntheticSnap);
  benchmark->ArgNames({"clustered", "points"});
  std::vector<int64_t> sizes = {10000, 100000, 1000000};
  if (const char* large = std::getenv("NVX_PLACES_BENCH_10M"); large && *large == '1')
    sizes.push_back(10000000);
  for (int64_t layout : {Uniform, Clustered})
    for (int64_t size : sizes)
      benchmark->Args({layout, size});
  return true;
}();

}  // namespace
