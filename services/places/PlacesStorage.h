#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/places/PlacesServicePlace.h"

namespace pqxx {
class connection_base;
}  // namespace pqxx

// No database answered: every replica and the primary are down or refuse connections.
class PlacesUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A database answered with an error that retrying elsewhere will not cure.
class PlacesQueryFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A rectangle of coordinates; west > east crosses the antimeridian.
struct PlacesBox {
  double south, west, north, east;
};

struct PlacesTextQuery {
  std::string text;
  // A category name, or empty for any.
  std::string type;
  std::optional<PlacesBox> bounds;
  int limit = 20;
};

// The places in PostgreSQL + PostGIS, read from the replicas (round robin) and, when none
// answers, from the primary. A database whose connection fails is skipped for a while (the
// retry setting) before it is tried again; when every database is skipped all are tried
// again, so that a short outage costs no more than the outage.
//
// Connections are pooled per database (one per request thread at most), each with the queries
// prepared. All user text goes into bound parameters. Safe from several threads.
class PlacesStorage {
 public:
  struct Settings {
    std::string primary;
    std::vector<std::string> replicas;
    double retrySeconds = 1;
    // Connections open to each database at most; requests beyond wait for one.
    std::size_t connectionsPerDatabase = 16;
  };
  explicit PlacesStorage(Settings settings);
  ~PlacesStorage();

  // The nearest places to the point, nearest first (great-circle distance, ties by row order),
  // at most `count`. `servedBy`, when given, names the database that answered ("replica 1",
  // "primary").
  std::vector<PlacesNeighbour> nearest(double latitude, double longitude, std::size_t count,
                                       std::string* servedBy = nullptr);
  std::optional<PlacesServicePlace> placeWithID(const std::string& id,
                                                std::string* servedBy = nullptr);
  // Places whose words start with the text's words, best first (see PlacesQueries.h).
  std::vector<PlacesServicePlace> search(const PlacesTextQuery& query,
                                         std::string* servedBy = nullptr);
  // Throws PlacesUnavailable when no database answers.
  void ping(std::string* servedBy = nullptr);

 private:
  struct Target;
  class Lease;
  template <class Work>
  auto read(Work work, std::string* servedBy)
      -> decltype(work(std::declval<pqxx::connection_base&>()));

  std::vector<std::unique_ptr<Target>> replicas_;
  std::unique_ptr<Target> primary_;
  std::atomic<std::size_t> nextReplica_{0};
  double retrySeconds_;
};
