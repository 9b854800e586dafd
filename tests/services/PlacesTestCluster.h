#pragma once

#include <cstddef>
#include <string>

// A throwaway PostgreSQL cluster for the service's tests: a primary and a streaming replica in
// a temporary folder (Unix sockets only), started once per test program by
// tools/places-service.sh, with the test fixture's places loaded. Stopped and removed when the
// program ends.
class PlacesTestCluster {
 public:
  // The cluster, started on first use; null when it cannot run here (skipReason() says why).
  static PlacesTestCluster* shared();
  static const std::string& skipReason();
  // Stops the cluster if it was started (at the end of the program).
  static void shutDown();

  std::string primaryConnection() const;
  std::string replicaConnection() const;
  // The fixture's embedded database, which was loaded (for comparing answers).
  const std::string& fixtureDatabasePath() const { return fixtureDatabase_; }
  std::size_t fixturePlaceCount() const { return fixtureCount_; }
  const std::string& folder() const { return folder_; }

  // "primary" or "replica"; both wait until the node has stopped or accepts connections.
  void stopNode(const std::string& node);
  void startNode(const std::string& node);
  // Both nodes running, the replica streaming (what every test may assume at its start).
  void restoreBothNodes();

  // Counts places on the node ("primary" or "replica").
  std::size_t countPlaces(const std::string& node) const;

 private:
  PlacesTestCluster() = default;
  bool start(std::string* failure);
  void stop();
  bool script(const std::string& arguments, std::string* output = nullptr) const;

  std::string folder_;
  std::string fixtureDatabase_;
  std::size_t fixtureCount_ = 0;
  // A node was stopped since the cluster was last known whole.
  bool nodeStopped_ = false;
};

// Skips the test when no cluster can run here (the PostgreSQL binaries are missing).
#define NVX_REQUIRE_PLACES_CLUSTER(cluster)                             \
  PlacesTestCluster* cluster = PlacesTestCluster::shared();             \
  if (!cluster) GTEST_SKIP() << PlacesTestCluster::skipReason()
