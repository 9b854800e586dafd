// Snap-to-place on the full places database (tools/setup-data.sh: about 143,000 GeoNames
// places and OpenFlights airports): the 20 nearest places and the focused place, answered by
// the embedded service's in-memory index, beside a brute-force scan of every place and beside
// a plain SQLite R*Tree query of the same places (boxes grown until they hold the 20 nearest).
//
// Before timing, the index's answers are checked against the brute-force scan's on 10,000
// query points (near places, anywhere, at the antimeridian, near the poles); a mismatch fails
// the run. Counters: median/p95/p99 microseconds per query; for the service also the time to
// open the database and build the index, and the process's resident memory once it is open.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <thread>

#include "bench/PlacesBenchSupport.h"
#include "sdk/places/NVXGeodesy.h"
#include "sdk/places/NVXPlaceStore.h"
#include "sdk/places/NVXPlacesDatabase.h"
#include "sdk/places/NVXSQLiteDatabase.h"
#include "sdk/places/NVXSQLiteStatement.h"

namespace {

// Times one snap query, the nearest places plus the focused one, through the service, an R*Tree
// and a full scan, and separately times opening the database. The snap benchmarks share the one
// FullData that fullData() builds on first use: it opens the database, copies coordinates and
// radii, draws the query points, fills the R*Tree and only then checks the answers. Each of them
// first asks ready(), which skips the run after a failed open or a mismatch, and then hands its
// timings to QueryLatencies. A place is known throughout by its position in the store.
constexpr std::size_t kCount = NVXPlacesDatabase::kMaxResults;
constexpr std::size_t kQueryPoints = 10000;

using Neighbour = NVXPlacesSpatialIndex::Neighbour;

// Holds places without their distances, so equality means the same places in the same order and
// the same focused place; tiny rounding differences in metres do not count as a mismatch.
struct Answer {
  std::vector<uint32_t> nearest;
  std::optional<std::size_t> focused;
  bool operator==(const Answer&) const = default;
};

// Position i means the same place in coordinates, in radii, in a Neighbour's index and as an
// R*Tree id, so none of these may be reordered alone. After a failed open only the error and the
// first measurements are filled in.
struct FullData {
  std::string error;
  std::shared_ptr<NVXPlacesDatabase> database;
  double openMilliseconds = 0;
  double residentBeforeMB = 0;
  double residentOpenMB = 0;
  std::vector<CLLocationCoordinate2D> coordinates;
  std::vector<double> radii;
  std::vector<CLLocationCoordinate2D> queries;
  std::shared_ptr<NVXSQLiteDatabase> rtree;
  std::shared_ptr<NVXSQLiteStatement> rtreeBox;
  std::size_t indexMismatches = 0;
  std::size_t rtreeMismatches = 0;
};

// Takes the first place whose own radius reaches the point, so the list must already be sorted by
// distance. With distances 40 and 60 m and radii 30 and 100 m, the first is passed over and the
// second is returned. Places outside the list are not considered.
std::optional<std::size_t> focusedOf(const std::vector<Neighbour>& nearest,
                                     const std::vector<double>& radii) {
  for (const auto& n : nearest)
    if (n.metres <= radii[n.index]) return n.index;
  return std::nullopt;
}

// Every place's distance; the 20 smallest by (distance, index).
void bruteForceSnap(const FullData& data, CLLocationCoordinate2D at,
                    std::vector<Neighbour>& scratch, std::vector<Neighbour>& nearest) {
  scratch.resize(data.coordinates.size());
  for (std::size_t i = 0; i < data.coordinates.size(); ++i)
    scratch[i] = {static_cast<uint32_t>(i), NVXGreatCircleDistance(at, data.coordinates[i])};
  std::size_t count = std::min(kCount, scratch.size());
  // Only the first count entries are put in order, which is cheaper than sorting every place. The
  // tie-break on index gives places at equal distance one fixed order; without it two correct
  // methods could disagree.
  std::partial_sort(scratch.begin(), scratch.begin() + count, scratch.end(),
                    [](const Neighbour& a, const Neighbour& b) {
                      return a.metres != b.metres ? a.metres < b.metres : a.index < b.index;
                    });
  nearest.assign(scratch.begin(), scratch.begin() + count);
}

// The R*Tree holds each place as a point box with its exact coordinate beside it. Boxes
// around the point grow until the places within the circle they bound number 20.
void rtreeSnap(const FullData& data, CLLocationCoordinate2D at, std::vector<Neighbour>& nearest) {
  constexpr double kRadius = kNVXEarthRadiusMetres;
  double metres = 5000;
  for (;;) {
    nearest.clear();
    // The circle's radius as an angle at the Earth's centre: 5000 m is about 0.045 degrees. Half a
    // turn reaches the opposite side of the globe, so a larger angle would add nothing.
    double angle = std::min(metres / kRadius, std::numbers::pi);
    double dLatitude = angle * 180 / std::numbers::pi;
    double south = at.latitude - dLatitude, north = at.latitude + dLatitude;
    std::vector<std::pair<double, double>> longitudes;
    double cosLatitude = std::cos(at.latitude * std::numbers::pi / 180);
    // A circle that reaches a pole touches every longitude, so the box must span them all. This
    // test also keeps the asin below within its domain, since its argument would otherwise be 1 or
    // more.
    if (south <= -90 || north >= 90 || std::sin(angle) >= cosLatitude) {
      longitudes.push_back({-180, 180});
    } else {
      // The circle is widest in longitude a little poleward of its centre, so dividing the angle
      // by the cosine would cut off its sides. At latitude 60 with an angle of 0.1 rad this gives
      // about 11.52 degrees, where the division gives 11.46.
      double dLongitude = std::asin(std::sin(angle) / cosLatitude) * 180 / std::numbers::pi;
      double west = at.longitude - dLongitude, east = at.longitude + dLongitude;
      // A box across the antimeridian becomes two, as the query cannot wrap. A west edge of -180.5
      // gives one box from 179.5 to 180 and another from -180 to the east edge. The half-width is
      // under 90 degrees here, so at most one side crosses.
      if (west < -180) {
        longitudes.push_back({west + 360, 180});
        west = -180;
      }
      if (east > 180) {
        longitudes.push_back({-180, east - 360});
        east = 180;
      }
      longitudes.push_back({west, east});
    }
    for (const auto& [west, east] : longitudes) {
      // Parameters count from 1 and result columns from 0, as in SQLite itself.
      auto& box = *data.rtreeBox;
      box.bindDouble(1, std::max(south, -90.0));
      box.bindDouble(2, std::min(north, 90.0));
      box.bindDouble(3, west);
      box.bindDouble(4, east);
      while (box.step()) {
        double d = NVXGreatCircleDistance(at, {box.doubleAt(1), box.doubleAt(2)});
        // The box's corners lie outside the circle. A place found there may be farther than one
        // just beyond a side of the box, so it must not count towards the 20.
        if (d <= metres) nearest.push_back({static_cast<uint32_t>(box.int64At(0)), d});
      }
      // SQLite takes new bindings only after a reset, and the next box or query uses this same
      // statement.
      box.reset();
    }
    // Anything not yet found lies outside the circle, so farther than all of these; once 20 are
    // inside, the nearest 20 are among them. The second condition ends the loop when the whole
    // globe holds fewer than 20.
    if (nearest.size() >= kCount || angle >= std::numbers::pi) break;
    // Each pass starts from an empty list, so places found in the smaller circle are not counted
    // twice. From 5 km, 12 doublings give 20,480 km, more than half the Earth's circumference, so
    // there are at most 13 passes.
    metres *= 2;
  }
  std::size_t count = std::min(kCount, nearest.size());
  // Rows arrive in the tree's order. The comparison must match the one in bruteForceSnap, or ties
  // would show up as mismatches.
  std::partial_sort(nearest.begin(), nearest.begin() + count, nearest.end(),
                    [](const Neighbour& a, const Neighbour& b) {
                      return a.metres != b.metres ? a.metres < b.metres : a.index < b.index;
                    });
  nearest.resize(count);
}

Answer answerOf(const std::vector<Neighbour>& nearest, const std::vector<double>& radii) {
  Answer answer;
  for (const auto& n : nearest)
    answer.nearest.push_back(n.index);
  answer.focused = focusedOf(nearest, radii);
  return answer;
}

void buildRTree(FullData& data) {
  NVXSQLiteStatus status;
  data.rtree = NVXSQLiteDatabase::openWithPathAccess(
      ":memory:", NVXSQLiteDatabase::Access::ReadWriteCreate, &status);
  // SQLite's R*Tree keeps box edges as 32-bit floats, rounded outwards. The columns marked + are
  // stored beside the box unrounded, and the distances are computed from those. The transaction
  // stays open until the COMMIT after the loop, so the inserts are not committed one by one.
  data.rtree->executeStatements(
      "CREATE VIRTUAL TABLE places USING rtree(id, south, north, west, east, +latitude, "
      "+longitude); BEGIN;");
  // Repeated parameters make the box a point: ?2 is south, north and the exact latitude, ?3 is
  // west, east and the exact longitude.
  auto insert = data.rtree->prepareStatement(
      "INSERT INTO places VALUES(?1, ?2, ?2, ?3, ?3, ?2, ?3)", &status);
  for (std::size_t i = 0; i < data.coordinates.size(); ++i) {
    insert->bindInt64(1, static_cast<int64_t>(i));
    insert->bindDouble(2, data.coordinates[i].latitude);
    insert->bindDouble(3, data.coordinates[i].longitude);
    insert->run();
  }
  data.rtree->executeStatements("COMMIT;");
  // Tests for overlap, not containment, so a place whose rounded box sticks out over the edge is
  // still found. The parameters are south, north, west and east, in the order rtreeSnap binds
  // them.
  data.rtreeBox = data.rtree->prepareStatement(
      "SELECT id, latitude, longitude FROM places WHERE north >= ?1 AND south <= ?2 AND "
      "east >= ?3 AND west <= ?4",
      &status);
}

// The index against the brute-force scan on every query point, on all cores.
void checkAnswers(FullData& data) {
  std::atomic<std::size_t> next{0}, mismatches{0};
  std::vector<std::thread> workers;
  // hardware_concurrency() may return 0 when the number is unknown; at least one worker must run
  // or nothing would be checked.
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
    workers.emplace_back([&] {
      std::vector<Neighbour> scratch, expected;
      NVXPlacesDatabase::Snap snap;
      // The atomic increment gives each query point to exactly one worker, and a worker stops at
      // the first number past the end.
      for (std::size_t i; (i = next++) < data.queries.size();) {
        bruteForceSnap(data, data.queries[i], scratch, expected);
        data.database->snapToLocationInto(data.queries[i], snap);
        Answer index = answerOf(snap.nearest, data.radii);
        // The focused place is checked twice: as derived here from the service's list and the
        // radii, and as the service itself reported it.
        if (!(index == answerOf(expected, data.radii)) || index.focused != snap.focused)
          ++mismatches;
      }
    });
  }
  for (auto& worker : workers)
    worker.join();
  data.indexMismatches = mismatches;
  // The R*Tree comparison is checked too (on one thread: its connection is not shared).
  std::vector<Neighbour> scratch, expected, rtree;
  // Every tenth point, so 1,000 of the 10,000; BM_SnapSQLiteRTree reports that number.
  for (std::size_t i = 0; i < data.queries.size(); i += 10) {
    bruteForceSnap(data, data.queries[i], scratch, expected);
    rtreeSnap(data, data.queries[i], rtree);
    if (!(answerOf(rtree, data.radii) == answerOf(expected, data.radii))) ++data.rtreeMismatches;
  }
}

FullData& fullData() {
  // A function-local static is initialised once, by the first benchmark that asks, so its cost
  // stays out of the timed loops as long as fullData() is called before them.
  static FullData data = [] {
    FullData data;
    data.residentBeforeMB = residentMegabytes();
    auto start = std::chrono::steady_clock::now();
    std::string path;
    data.database = openFullPlacesDatabase(&path, &data.error);
    data.openMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!data.database) return data;
    // Read before the copies, the query points and the R*Tree are made, so that their memory is
    // not counted as the service's.
    data.residentOpenMB = residentMegabytes();
    const NVXPlaceStore& store = data.database->store();
    data.coordinates = store.coordinates().toVector();
    for (std::size_t i = 0; i < store.count(); ++i)
      data.radii.push_back(store.radiusMetresAt(i));
    data.queries = queryPoints(data.coordinates, kQueryPoints, 42);
    buildRTree(data);
    checkAnswers(data);
    return data;
  }();
  return data;
}

// SkipWithError does not leave the calling function, so a benchmark must return when this gives
// false.
bool ready(benchmark::State& state, FullData& data) {
  if (!data.error.empty()) {
    state.SkipWithError(data.error.c_str());
    return false;
  }
  if (data.indexMismatches || data.rtreeMismatches) {
    state.SkipWithError("answers differ from the brute-force scan's");
    return false;
  }
  return true;
}

void reportCommon(benchmark::State& state, FullData& data) {
  state.counters["places"] = static_cast<double>(data.coordinates.size());
  state.counters["checked_queries"] = static_cast<double>(data.queries.size());
  state.counters["mismatches"] = static_cast<double>(data.indexMismatches);
}

void BM_SnapEmbeddedIndex(benchmark::State& state) {
  FullData& data = fullData();
  if (!ready(state, data)) return;
  QueryLatencies latencies;
  NVXPlacesDatabase::Snap snap;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& at = data.queries[i++ % data.queries.size()];
    latencies.time([&] { data.database->snapToLocationInto(at, snap); });
    benchmark::DoNotOptimize(snap.focused);
  }
  latencies.report(state);
  reportCommon(state, data);
  state.counters["open_ms"] = data.openMilliseconds;
  state.counters["rss_open_MB"] = data.residentOpenMB;
  state.counters["rss_service_MB"] = data.residentOpenMB - data.residentBeforeMB;
  state.counters["held_MB"] = static_cast<double>(data.database->memoryBytes()) / (1 << 20);
}
BENCHMARK(BM_SnapEmbeddedIndex);

// The whole answer the picker receives: place records and likelihoods made.
void BM_SnapEmbeddedAnswer(benchmark::State& state) {
  FullData& data = fullData();
  if (!ready(state, data)) return;
  QueryLatencies latencies;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& at = data.queries[i++ % data.queries.size()];
    latencies.time([&] { benchmark::DoNotOptimize(data.database->snapToLocation(at)); });
  }
  latencies.report(state);
}
BENCHMARK(BM_SnapEmbeddedAnswer);

// The same as a picker asks while the map is panned: a request every 250 m along a path from
// a random place, a new path every 40 requests. Nearby answers share most of their places.
void BM_SnapEmbeddedAnswerWhilePanning(benchmark::State& state) {
  FullData& data = fullData();
  if (!ready(state, data)) return;
  std::mt19937_64 random(7);
  std::vector<CLLocationCoordinate2D> path;
  // 500 paths of 40 points each, made before timing starts.
  while (path.size() < 20000) {
    CLLocationCoordinate2D at = data.coordinates[random() % data.coordinates.size()];
    double heading = std::uniform_real_distribution<double>(0, 2 * std::numbers::pi)(random);
    for (int step = 0; step < 40; ++step) {
      path.push_back(at);
      double metres = 250;
      // 111195 is the metres in a degree of latitude, so a step due north adds about 0.00225
      // degrees. The clamp keeps the cosine below away from zero, where the longitude step would
      // grow without limit.
      at.latitude = std::clamp(at.latitude + metres * std::cos(heading) / 111195, -89.9, 89.9);
      // Wraps the longitude into -180 to 180: 180.002 becomes -179.998.
      at.longitude = std::remainder(
          at.longitude + metres * std::sin(heading) /
                             (111195 * std::cos(at.latitude * std::numbers::pi / 180)),
          360.0);
    }
  }
  QueryLatencies latencies;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& at = path[i++ % path.size()];
    latencies.time([&] { benchmark::DoNotOptimize(data.database->snapToLocation(at)); });
  }
  latencies.report(state);
}
BENCHMARK(BM_SnapEmbeddedAnswerWhilePanning);

// Opening the full database: with its index file beside it (as after the first open), and
// building everything from the tables (a copy whose index file cannot be written). Counters:
// median milliseconds and resident megabytes added per open.
void BM_OpenDatabase(benchmark::State& state) {
  bool building = state.range(0) == 1;
  std::string path = fullPlacesDatabasePath();
  if (path.empty()) {
    state.SkipWithError("no places database: run tools/setup-data.sh");
    return;
  }
  std::string folder;
  if (building) {
    folder =
        std::filesystem::temp_directory_path() / ("nvx-open-bench-" + std::to_string(::getpid()));
    // A folder takes the index file's name, so no file can be written there and every open has to
    // build. The process id in the path keeps simultaneous runs apart.
    std::filesystem::create_directories(folder + "/places.db.index");
    std::filesystem::copy_file(path, folder + "/places.db",
                               std::filesystem::copy_options::overwrite_existing);
    path = folder + "/places.db";
  } else {
    // Written by this open if it was not there yet.
    std::shared_ptr<const NSError> ignored;
    NVXPlacesDatabase::openWithPathBusyTimeoutError(path, 1000, &ignored);
  }
  std::vector<double> milliseconds, megabytes;
  bool fromFile = true;
  for (auto _ : state) {
    double before = residentMegabytes();
    auto start = std::chrono::steady_clock::now();
    std::shared_ptr<const NSError> error;
    auto database = NVXPlacesDatabase::openWithPathBusyTimeoutError(path, 1000, &error);
    milliseconds.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    // Read while the database is still open; it is released at the end of each iteration, before
    // the next reading of the starting memory.
    megabytes.push_back(residentMegabytes() - before);
    if (!database) {
      state.SkipWithError("the database did not open");
      break;
    }
    // Stays true only if every open used the index file, so one rebuild among them shows in the
    // counter.
    fromFile = fromFile && database->loadedFromIndexFile();
  }
  // The folder name is set only for the copy, so the original database is never removed.
  if (!folder.empty()) std::filesystem::remove_all(folder);
  std::sort(milliseconds.begin(), milliseconds.end());
  std::sort(megabytes.begin(), megabytes.end());
  if (milliseconds.empty()) return;
  // With the 7 iterations set below this is the fourth smallest value, the true median.
  state.counters["open_ms"] = milliseconds[milliseconds.size() / 2];
  state.counters["rss_added_MB"] = megabytes[megabytes.size() / 2];
  state.counters["from_index_file"] = fromFile ? 1 : 0;
  state.SetLabel(building ? "building the indexes" : "index file beside");
}
BENCHMARK(BM_OpenDatabase)
    ->ArgName("building")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

void BM_SnapSQLiteRTree(benchmark::State& state) {
  FullData& data = fullData();
  if (!ready(state, data)) return;
  QueryLatencies latencies;
  std::vector<Neighbour> nearest;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& at = data.queries[i++ % data.queries.size()];
    latencies.time([&] {
      rtreeSnap(data, at, nearest);
      // Finding the focused place is timed too, because the service's snap includes it.
      benchmark::DoNotOptimize(focusedOf(nearest, data.radii));
    });
  }
  latencies.report(state);
  state.counters["checked_queries"] = static_cast<double>(data.queries.size() / 10);
  state.counters["mismatches"] = static_cast<double>(data.rtreeMismatches);
}
BENCHMARK(BM_SnapSQLiteRTree);

void BM_SnapBruteForce(benchmark::State& state) {
  FullData& data = fullData();
  if (!ready(state, data)) return;
  QueryLatencies latencies;
  // Kept outside the loop so that the buffer for all places is allocated once and not measured
  // with every query.
  std::vector<Neighbour> scratch, nearest;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& at = data.queries[i++ % data.queries.size()];
    latencies.time([&] {
      bruteForceSnap(data, at, scratch, nearest);
      benchmark::DoNotOptimize(focusedOf(nearest, data.radii));
    });
  }
  latencies.report(state);
}
BENCHMARK(BM_SnapBruteForce)->Unit(benchmark::kMillisecond);

}  // namespace
