// The places service measured side by side: nearest k=20 through HTTP (one server directly,
// one behind the balancer with the other drained, and two behind the balancer) against the
// server's database path without HTTP, at all the query points (/0) and at those near a place
// (/1), and the embedded backend in-process;
// throughput with 1, 8 and 64 concurrent clients; text search of 1-4 characters against the
// embedded FTS5 search; and the growth of nearest query time and index size with 10^5 and 10^6
// synthetic places in PostGIS (10^7 with NVX_BENCH_GROWTH_10M=1).
//
// Needs the deployment running with the full data:
//   make service-load DATA=full JOBS=4 && build/bench/places_service_bench && make service-down
// It reads the deployment's settings as tools/places-service.sh does (NVX_SERVICE_DIR, ports),
// and drains the second server through the balancer's runtime API for the one-server case.
// Servers started with NVX_SERVER1_CPUS / NVX_SERVER2_CPUS (machines of their own, in effect)
// are reported in the context with the CPUs they may use.

#include <httplib.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <pqxx/pqxx>
#include <thread>
#include <utility>

#include "bench/PlacesBenchSupport.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXPlaceStore.h"
#include "services/places/PlacesLoader.h"
#include "services/places/PlacesStorage.h"

namespace {

std::string setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

struct Deployment {
  // The deployment's client keys; the rate limit counts per key, so each client takes its own.
  std::vector<std::string> clientKeys;
  int server1Port = std::stoi(setting("NVX_SERVER1_PORT", "8081"));
  int server2Port = std::stoi(setting("NVX_SERVER2_PORT", "8082"));
  int balancerPort = std::stoi(setting("NVX_BALANCER_PORT", "8080"));
  std::string primary;
  std::string folder;
  std::string error;
};

const Deployment& deployment() {
  static Deployment d = [] {
    Deployment d;
    std::string folder = setting("NVX_SERVICE_DIR", "/tmp/nvx-places-service");
    d.folder = folder;
    std::ifstream keys(folder + "/secrets/client-keys");
    for (std::string key; std::getline(keys, key);)
      if (!key.empty()) d.clientKeys.push_back(key);
    d.primary = "host=" + folder + "/run port=" + setting("NVX_PRIMARY_PORT", "5433") +
                " dbname=places user=nvx";
    if (d.clientKeys.empty()) {
      d.error = "no deployment in " + folder + ": make service-load DATA=full first";
      return d;
    }
    httplib::Client client("127.0.0.1", d.balancerPort);
    auto ready = client.Get("/readyz");
    if (!ready || ready->status != 200) d.error = "the deployment is not ready";
    return d;
  }();
  return d;
}

// One command to the balancer's runtime API; its answer ("" when it did what was asked).
std::string balancerCommand(const std::string& command) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = deployment().folder + "/haproxy.sock";
  if (path.size() >= sizeof address.sun_path) return "the socket path is too long";
  std::copy(path.begin(), path.end(), address.sun_path);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return "no socket";
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    answer = "the balancer's runtime API does not answer at " + path;
  } else {
    std::string line = command + "\n";
    if (write(fd, line.data(), line.size()) == ssize_t(line.size())) {
      char buffer[512];
      for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, std::size_t(n));
    }
  }
  close(fd);
  answer.erase(std::remove_if(answer.begin(), answer.end(), [](char c) { return std::isspace(c); }),
               answer.end());
  return answer;
}

// The CPUs a server process may run on, from its pid file ("any" when not limited).
std::string serverCPUs(const std::string& server) {
  std::ifstream pidFile(deployment().folder + "/" + server + ".pid");
  std::string pid;
  if (!(pidFile >> pid)) return "not running";
  std::ifstream status("/proc/" + pid + "/status");
  std::string all = "0-" + std::to_string(std::thread::hardware_concurrency() - 1);
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Cpus_allowed_list:", 0) == 0) {
      std::string cpus = line.substr(line.find_first_not_of(" \t", 18));
      return cpus == all ? "any" : cpus;
    }
  return "unknown";
}

std::shared_ptr<NVXPlacesDatabase> embedded(std::string* error) {
  static std::string path, failure;
  static auto database = openFullPlacesDatabase(&path, &failure);
  *error = failure;
  return database;
}

const std::vector<CLLocationCoordinate2D>& points() {
  static std::vector<CLLocationCoordinate2D> list = [] {
    std::string error;
    auto database = embedded(&error);
    std::vector<CLLocationCoordinate2D> places{{47.37, 8.54}};
    if (database) places = database->store().coordinates().toVector();
    return queryPoints(places, 4096, 7);
  }();
  return list;
}

// Query points: all (range 0), or only those near a place (range 1; the others are far from
// any, by the antimeridian or the poles).
std::vector<CLLocationCoordinate2D> pointsFor(const benchmark::State& state) {
  if (state.range(0) == 0) return points();
  std::vector<CLLocationCoordinate2D> near;
  for (std::size_t i = 0; i < points().size(); ++i)
    if (queryPointIsNearAPlace(i)) near.push_back(points()[i]);
  return near;
}

std::string snapTarget(CLLocationCoordinate2D point) {
  char target[96];
  std::snprintf(target, sizeof target, "/v1/snap?lat=%.6f&lon=%.6f", point.latitude,
                point.longitude);
  return target;
}

void reportThreadLatencies(benchmark::State& state, std::vector<double>& samples) {
  std::sort(samples.begin(), samples.end());
  auto at = [&](double f) {
    return samples.empty() ? 0
                           : samples[std::min(samples.size() - 1, std::size_t(f * samples.size()))];
  };
  state.counters["p50_ms"] = benchmark::Counter(at(0.5) / 1000, benchmark::Counter::kAvgThreads);
  state.counters["p99_ms"] = benchmark::Counter(at(0.99) / 1000, benchmark::Counter::kAvgThreads);
  state.counters["req_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Nearest k=20 through HTTP with keep-alive, each thread one client.
void httpSnap(benchmark::State& state, int port) {
  const auto& d = deployment();
  if (!d.error.empty()) {
    state.SkipWithError(d.error.c_str());
    return;
  }
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  httplib::Headers headers{
      {"X-Client-Key", d.clientKeys[std::size_t(state.thread_index()) % d.clientKeys.size()]}};
  std::vector<double> samples;
  samples.reserve(1 << 16);
  std::size_t next = std::size_t(state.thread_index()) * 97;
  std::size_t failures = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto result = client.Get(snapTarget(points()[next++ % points().size()]).c_str(), headers);
    samples.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    if (!result || result->status != 200) ++failures;
  }
  reportThreadLatencies(state, samples);
  state.counters["failures"] = benchmark::Counter(double(failures), benchmark::Counter::kDefaults);
}

void BM_SnapHTTPOneServer(benchmark::State& state) {
  httpSnap(state, deployment().server1Port);
}
void BM_SnapHTTPTwoServersBehindBalancer(benchmark::State& state) {
  httpSnap(state, deployment().balancerPort);
}
// The same path as two servers (client, balancer, server), with one server: the scale-out
// ratio is this against the two.
void BM_SnapHTTPOneServerBehindBalancer(benchmark::State& state) {
  httpSnap(state, deployment().balancerPort);
}
void drainSecondServer(const benchmark::State&) {
  if (deployment().error.empty()) {
    std::string answer = balancerCommand("disable server servers/server2");
    if (!answer.empty()) std::fprintf(stderr, "draining server2: %s\n", answer.c_str());
  }
}
void undrainSecondServer(const benchmark::State&) {
  if (deployment().error.empty()) balancerCommand("enable server servers/server2");
}
BENCHMARK(BM_SnapHTTPOneServer)->Threads(1)->Threads(8)->Threads(64)->UseRealTime()->MinTime(3);
BENCHMARK(BM_SnapHTTPOneServerBehindBalancer)
    ->Threads(1)
    ->Threads(8)
    ->Threads(64)
    ->UseRealTime()
    ->MinTime(3)
    ->Setup(drainSecondServer)
    ->Teardown(undrainSecondServer);
BENCHMARK(BM_SnapHTTPTwoServersBehindBalancer)
    ->Threads(1)
    ->Threads(8)
    ->Threads(64)
    ->UseRealTime()
    ->MinTime(3);

// The server's database path without HTTP, on the primary: the nearest statement and the
// server's ranking of its answer.
void BM_SnapBarePostGIS(benchmark::State& state) {
  const auto& d = deployment();
  if (!d.error.empty()) {
    state.SkipWithError(d.error.c_str());
    return;
  }
  PlacesStorage storage({d.primary, {}, 1, 1});
  std::vector<double> samples;
  std::size_t next = 0;
  auto points = pointsFor(state);
  for (auto _ : state) {
    auto point = points[next++ % points.size()];
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(storage.nearest(point.latitude, point.longitude, 20));
    samples.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  reportThreadLatencies(state, samples);
}

// Times the connection's prepared statement "nearest" at the query points, one a request.
void timePreparedNearest(benchmark::State& state, pqxx::connection& connection,
                         const std::vector<CLLocationCoordinate2D>& points) {
  std::vector<double> samples;
  std::size_t next = 0;
  for (auto _ : state) {
    auto point = points[next++ % points.size()];
    auto start = std::chrono::steady_clock::now();
    pqxx::nontransaction transaction(connection);
    auto rows = transaction.exec_prepared("nearest", point.latitude, point.longitude);
    benchmark::DoNotOptimize(rows.size());
    samples.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  reportThreadLatencies(state, samples);
}

const bool kServerContext = [] {
  benchmark::AddCustomContext("server1 CPUs", serverCPUs("server1"));
  benchmark::AddCustomContext("server2 CPUs", serverCPUs("server2"));
  return true;
}();
BENCHMARK(BM_SnapBarePostGIS)->Arg(0)->Arg(1)->Threads(1)->UseRealTime()->MinTime(2);

void BM_SnapEmbedded(benchmark::State& state) {
  std::string error;
  auto database = embedded(&error);
  if (!database) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> samples;
  std::size_t next = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto answer = database->snapToLocation(points()[next++ % points().size()]);
    benchmark::DoNotOptimize(answer);
    samples.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  reportThreadLatencies(state, samples);
}
BENCHMARK(BM_SnapEmbedded)->Threads(1)->UseRealTime()->MinTime(1);

// Prefixes of 1 to 4 characters (state.range(0)) of the names people look for.
std::vector<std::string> prefixes(std::size_t length) {
  std::vector<std::string> words = {"berlin", "zurich", "london", "paris",  "tokyo", "madrid",
                                    "newark", "sydney", "kloten", "oslo",   "rome",  "vienna",
                                    "dallas", "lagos",  "cairo",  "denver", "milan", "quito"};
  for (auto& word : words)
    word.resize(std::min(length, word.size()));
  return words;
}

void reportP95(benchmark::State& state, std::vector<double>& samples) {
  std::sort(samples.begin(), samples.end());
  if (samples.empty()) return;
  state.counters["p50_ms"] = samples[samples.size() / 2] / 1000;
  state.counters["p95_ms"] =
      samples[std::min(samples.size() - 1, samples.size() * 95 / 100)] / 1000;
}

void BM_SearchHTTP(benchmark::State& state) {
  const auto& d = deployment();
  if (!d.error.empty()) {
    state.SkipWithError(d.error.c_str());
    return;
  }
  httplib::Client client("127.0.0.1", d.server1Port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  httplib::Headers headers{{"X-Client-Key", d.clientKeys.front()}};
  auto words = prefixes(std::size_t(state.range(0)));
  std::vector<double> samples;
  std::size_t next = 0, failures = 0;
  for (auto _ : state) {
    std::size_t turn = next++;
    std::string target = "/v1/search?q=" + words[turn % words.size()] +
                         (turn % 2 ? "&south=47&west=8&north=48&east=9" : "");
    auto start = std::chrono::steady_clock::now();
    auto result = client.Get(target.c_str(), headers);
    samples.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    if (!result || result->status != 200) ++failures;
  }
  reportP95(state, samples);
  state.counters["failures"] = double(failures);
}
BENCHMARK(BM_SearchHTTP)->DenseRange(1, 4)->UseRealTime()->MinTime(2);

void BM_SearchEmbeddedFTS5(benchmark::State& state) {
  std::string error;
  auto database = embedded(&error);
  if (!database) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto words = prefixes(std::size_t(state.range(0)));
  auto bounds = NVXCoordinateBounds::initWithCoordinateCoordinate({47, 8}, {48, 9});
  std::vector<double> samples;
  std::vector<std::size_t> indices;
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string& word = words[next++ % words.size()];
    auto start = std::chrono::steady_clock::now();
    std::shared_ptr<const NSError> failure;
    database->matchingPlacesForQueryBoundsError(word, next % 2 ? bounds : nullptr, &indices,
                                                &failure);
    samples.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  reportP95(state, samples);
}
BENCHMARK(BM_SearchEmbeddedFTS5)->DenseRange(1, 4)->UseRealTime()->MinTime(1);

// The table's and its indexes' pages that the connection's queries read (hit or not) so far.
// The backend's counts go out when it is next idle; forcing that flush makes them current.
std::pair<double, double> pagesRead(pqxx::connection& connection, const std::string& table) {
  pqxx::nontransaction(connection).exec("SELECT pg_stat_force_next_flush()");
  pqxx::nontransaction transaction(connection);
  auto row = transaction.exec_params1(
      "SELECT coalesce(heap_blks_read + heap_blks_hit, 0), "
      "coalesce(idx_blks_read + idx_blks_hit, 0) FROM pg_statio_user_tables WHERE relname = $1",
      table);
  return {row[0].as<double>(), row[1].as<double>()};
}

// Synthetic places spread over the globe in a table of their own, written in the loader's
// order (one in fifty first, scattered, then the rest in spatial order) and GiST-indexed; the
// nearest 20 by KNN at random points, the pages a query read, and the table's and index's size.
void BM_GrowthNearestPostGIS(benchmark::State& state) {
  const auto& d = deployment();
  if (!d.error.empty()) {
    state.SkipWithError(d.error.c_str());
    return;
  }
  long count = long(state.range(0));
  pqxx::connection connection(d.primary);
  std::string table = "bench_sphere_" + std::to_string(count);
  {
    pqxx::work transaction(connection);
    if (transaction.exec("SELECT to_regclass('" + table + "')")[0][0].is_null()) {
      transaction.exec("CREATE TABLE " + table +
                       " AS SELECT id, nvx_unit_xyz(lat, lon) AS unit_xyz "
                       "FROM (SELECT row_number() OVER () AS id, random() * 360 - 180 AS lon, "
                       "degrees(asin(random() * 2 - 1)) AS lat FROM generate_series(1, " +
                       std::to_string(count) + ")) AS points " +
                       PlacesLoadOrder("id", "lat", "lon"));
      transaction.exec("CREATE INDEX ON " + table + " USING gist (unit_xyz)");
      transaction.exec("ANALYZE " + table);
    }
    transaction.commit();
  }
  connection.prepare("nearest", "SELECT id FROM " + table +
                                    " ORDER BY unit_xyz <-> nvx_unit_xyz($1::float8, $2::float8) "
                                    "LIMIT 20");
  auto before = pagesRead(connection, table);
  timePreparedNearest(state, connection, points());
  auto after = pagesRead(connection, table);
  auto queries = double(state.iterations());
  state.counters["table_pages"] = (after.first - before.first) / queries;
  state.counters["index_pages"] = (after.second - before.second) / queries;
  pqxx::nontransaction transaction(connection);
  auto sizes = transaction.exec("SELECT pg_relation_size('" + table + "'), pg_indexes_size('" +
                                table + "')");
  state.counters["table_MB"] = sizes[0][0].as<double>() / 1e6;
  state.counters["index_MB"] = sizes[0][1].as<double>() / 1e6;
}
BENCHMARK(BM_GrowthNearestPostGIS)->Arg(100000)->Arg(1000000)->UseRealTime()->MinTime(2);

// 10^7 takes minutes to build: only when asked.
const bool kGrowth10M = [] {
  if (setting("NVX_BENCH_GROWTH_10M", "") == "1")
    benchmark::RegisterBenchmark("BM_GrowthNearestPostGIS", BM_GrowthNearestPostGIS)
        ->Arg(10000000)
        ->UseRealTime()
        ->MinTime(2);
  return true;
}();

}  // namespace
