// The places of an area on the full places database (tools/setup-data.sh: about 143,000
// GeoNames places and OpenFlights airports), as the map's place dots ask for them: the 160
// most prominent inside the area the dot layer asks about (the screen of a 390 x 844 point
// phone with half a screen more on every side) at zooms 10, 13 and 16, and for a whole
// continent and the whole world; beside a scan of every place.
//
// Areas are centred as the picker's map is: near known places, anywhere, across the
// antimeridian and near the poles. Before timing, the index's answers are checked against the
// scan's on 2,000 areas of each kind; a mismatch fails the run. Counters: median/p95/p99
// microseconds per query and the places answered on average; for the index also the time to
// build it and the memory it holds.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/PlacesBenchSupport.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/maps/NVXMercator.h"
#include "sdk/places/NVXPlaceStore.h"
#include "sdk/places/NVXPlacesAreaIndex.h"
#include "sdk/places/NVXPlacesAreaQuery.h"
#include "sdk/places/NVXPlacesDatabase.h"

namespace {

constexpr std::size_t kLimit = 160;
constexpr std::size_t kAreas = 2000;
constexpr double kScreenWidth = 390, kScreenHeight = 844;

// The kinds of area: by zoom, then a continent (zoom 3) and the world (zoom 0).
const double kZooms[] = {10, 13, 16, 3, 0};

struct AreaData {
  std::string error;
  std::shared_ptr<NVXPlacesDatabase> database;
  std::shared_ptr<NVXPlacesAreaQuery> query;
  double buildMilliseconds = 0;
  std::vector<CLLocationCoordinate2D> coordinates;
  // Positions by prominence, for the scan.
  std::vector<uint32_t> prominenceOrder;
  std::vector<std::shared_ptr<NVXCoordinateBounds>> areas[std::size(kZooms)];
  std::size_t mismatches = 0;
};

// The area the dot layer asks about around the point at the zoom: twice the screen each way.
std::shared_ptr<NVXCoordinateBounds> areaAround(CLLocationCoordinate2D centre, double zoom) {
  if (zoom == 0) return NVXCoordinateBounds::initWithCoordinateCoordinate({-90, -180}, {90, 180});
  CGPoint unit = NVXMercator::unitPointForCoordinate(centre);
  double world = NVXMercator::worldSize(zoom);
  double halfWidth = kScreenWidth / world, halfHeight = kScreenHeight / world;
  return NVXCoordinateBounds::initWithCoordinateCoordinate(
      NVXMercator::coordinateForUnitPoint(
          CGPointMake(unit.x - halfWidth, std::min(1.0, unit.y + halfHeight))),
      NVXMercator::coordinateForUnitPoint(
          CGPointMake(unit.x + halfWidth, std::max(0.0, unit.y - halfHeight))));
}

void scan(const AreaData& data, const NVXCoordinateBounds& bounds, std::vector<uint32_t>& out) {
  out.clear();
  for (uint32_t position : data.prominenceOrder) {
    if (out.size() == kLimit) break;
    if (bounds.containsCoordinate(data.coordinates[position])) out.push_back(position);
  }
}

AreaData& areaData() {
  static AreaData data = [] {
    AreaData data;
    std::string path;
    data.database = openFullPlacesDatabase(&path, &data.error);
    if (!data.database) return data;
    std::shared_ptr<const NSError> error;
    data.query = NVXPlacesAreaQuery::initWithDatabasePathError(path, &error);
    if (!data.query) {
      data.error = error ? error->localizedDescription() : "the area query did not open";
      return data;
    }
    data.coordinates = data.database->store().coordinates().toVector();
    const NVXPlacesAreaIndex& index = data.database->areaIndex();
    data.prominenceOrder.resize(data.coordinates.size());
    for (std::size_t i = 0; i < data.coordinates.size(); ++i)
      data.prominenceOrder[index.prominenceRankAt(i)] = static_cast<uint32_t>(i);

    // The index again, timed on its own.
    auto start = std::chrono::steady_clock::now();
    auto rebuilt = NVXPlacesAreaIndex::initWithCoordinatesProminenceOrder(data.coordinates,
                                                                          data.prominenceOrder);
    data.buildMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(rebuilt);

    auto centres = queryPoints(data.coordinates, kAreas, 23);
    std::vector<uint32_t> expected, answer;
    for (std::size_t kind = 0; kind < std::size(kZooms); ++kind) {
      for (const auto& centre : centres) {
        auto bounds = areaAround(centre, kZooms[kind]);
        scan(data, *bounds, expected);
        data.database->placesInBoundsLimitInto(*bounds, kLimit, answer);
        if (answer != expected) ++data.mismatches;
        data.areas[kind].push_back(std::move(bounds));
      }
    }
    return data;
  }();
  return data;
}

bool ready(benchmark::State& state, AreaData& data) {
  if (!data.error.empty()) {
    state.SkipWithError(data.error.c_str());
    return false;
  }
  if (data.mismatches) {
    state.SkipWithError("answers differ from the scan's");
    return false;
  }
  return true;
}

void report(benchmark::State& state, AreaData& data, QueryLatencies& latencies,
            std::size_t answered, std::size_t queries) {
  latencies.report(state);
  state.counters["places"] = static_cast<double>(data.coordinates.size());
  state.counters["answered_mean"] = queries ? double(answered) / double(queries) : 0;
  state.counters["checked_areas"] = static_cast<double>(kAreas);
  state.counters["mismatches"] = static_cast<double>(data.mismatches);
}

// The positions only, as NVXPlacesDatabase answers them.
void BM_AreaIndex(benchmark::State& state) {
  AreaData& data = areaData();
  if (!ready(state, data)) return;
  const auto& areas = data.areas[state.range(0)];
  QueryLatencies latencies;
  std::vector<uint32_t> answer;
  std::size_t i = 0, answered = 0;
  for (auto _ : state) {
    const auto& bounds = *areas[i++ % areas.size()];
    latencies.time([&] { data.database->placesInBoundsLimitInto(bounds, kLimit, answer); });
    answered += answer.size();
  }
  report(state, data, latencies, answered, i);
  state.counters["zoom"] = kZooms[state.range(0)];
  state.counters["build_ms"] = data.buildMilliseconds;
  state.counters["index_MB"] =
      static_cast<double>(data.database->areaIndex().memoryBytes()) / (1 << 20);
}
BENCHMARK(BM_AreaIndex)->DenseRange(0, std::size(kZooms) - 1);

// What the dot provider gets: names and IDs copied, behind the query's lock and its check for a
// changed file.
void BM_AreaQueryAnswer(benchmark::State& state) {
  AreaData& data = areaData();
  if (!ready(state, data)) return;
  const auto& areas = data.areas[state.range(0)];
  QueryLatencies latencies;
  std::size_t i = 0, answered = 0;
  for (auto _ : state) {
    const auto& bounds = *areas[i++ % areas.size()];
    std::vector<NVXAreaPlace> places;
    latencies.time([&] { places = data.query->placesInBoundsLimit(bounds, kLimit); });
    answered += places.size();
  }
  report(state, data, latencies, answered, i);
  state.counters["zoom"] = kZooms[state.range(0)];
}
BENCHMARK(BM_AreaQueryAnswer)->DenseRange(0, std::size(kZooms) - 1);

void BM_AreaScan(benchmark::State& state) {
  AreaData& data = areaData();
  if (!ready(state, data)) return;
  const auto& areas = data.areas[state.range(0)];
  QueryLatencies latencies;
  std::vector<uint32_t> answer;
  std::size_t i = 0, answered = 0;
  for (auto _ : state) {
    const auto& bounds = *areas[i++ % areas.size()];
    latencies.time([&] { scan(data, bounds, answer); });
    answered += answer.size();
  }
  report(state, data, latencies, answered, i);
  state.counters["zoom"] = kZooms[state.range(0)];
}
BENCHMARK(BM_AreaScan)->DenseRange(0, std::size(kZooms) - 1);

}  // namespace
