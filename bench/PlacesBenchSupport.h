#pragma once

// What the places benchmarks share: per-query latency percentiles, resident memory, the full
// database and the query points.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/location/CLLocation.h"
#include "sdk/places/NVXPlacesDatabase.h"
#include "sdk/places/NVXPlacesDatabaseLocator.h"
#include "sdk/places/NVXSDKName.h"

// Times each query of a benchmark loop; reports the median, 95th and 99th percentiles in
// microseconds as counters.
class QueryLatencies {
 public:
  explicit QueryLatencies(std::size_t expected = 1 << 20) { samples_.reserve(expected); }

  template <class Query>
  void time(Query&& query) {
    auto start = std::chrono::steady_clock::now();
    query();
    auto end = std::chrono::steady_clock::now();
    samples_.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }

  void report(benchmark::State& state) {
    if (samples_.empty()) return;
    std::sort(samples_.begin(), samples_.end());
    auto at = [&](double fraction) {
      return samples_[std::min(samples_.size() - 1, std::size_t(fraction * samples_.size()))];
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p95_us"] = at(0.95);
    state.counters["p99_us"] = at(0.99);
  }

 private:
  std::vector<double> samples_;
};

// The process's resident memory in MB, from /proc/self/status.
inline double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// The database the set-up builds (tools/setup-data.sh), found as the service finds it; empty
// when there is none.
inline std::string fullPlacesDatabasePath() {
  auto paths =
      NVXPlacesDatabaseLocator::searchPathsForLibraryBundleProductName(nullptr, NVXLocaraSDKName());
  paths.push_back(NVX_BENCH_PLACES_DATABASE);  // the source tree's, after the library's own
  return NVXPlacesDatabaseLocator::firstDatabaseInPaths(paths);
}

// That database opened, its path in `path`; nullptr and why not in `error`.
inline std::shared_ptr<NVXPlacesDatabase> openFullPlacesDatabase(std::string* path,
                                                                 std::string* error) {
  *path = fullPlacesDatabasePath();
  if (path->empty()) {
    *error = "no places database: run tools/setup-data.sh";
    return nullptr;
  }
  std::shared_ptr<const NSError> failure;
  auto database = NVXPlacesDatabase::openWithPathBusyTimeoutError(*path, 1000, &failure);
  if (!database) *error = failure ? failure->localizedDescription() : "it did not open";
  return database;
}

// Whether queryPoints' point at this index is one of those near a place (cases 0 and 1).
inline bool queryPointIsNearAPlace(std::size_t index) {
  return index % 5 < 2;
}

// Query points as a picker makes them and as the edges of the map need: near known places,
// anywhere on the globe, hugging the antimeridian and both poles.
inline std::vector<CLLocationCoordinate2D> queryPoints(
    const std::vector<CLLocationCoordinate2D>& places, std::size_t count, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_real_distribution<double> longitude(-180, 180);
  std::normal_distribution<double> nearby(0, 0.02);
  std::vector<CLLocationCoordinate2D> points;
  points.reserve(count);
  while (points.size() < count) {
    switch (points.size() % 5) {
      case 0:
      case 1: {
        const auto& place = places[random() % places.size()];
        points.push_back({std::clamp(place.latitude + nearby(random), -90.0, 90.0),
                          std::remainder(place.longitude + nearby(random), 360.0)});
        break;
      }
      case 2:
        points.push_back({std::asin(unit(random)) * 180 / std::numbers::pi, longitude(random)});
        break;
      case 3:
        points.push_back({unit(random) * 80, std::remainder(180 + unit(random) * 0.5, 360.0)});
        break;
      default:
        points.push_back(
            {(unit(random) < 0 ? -1 : 1) * (90 - std::abs(unit(random)) * 2), longitude(random)});
    }
  }
  return points;
}
