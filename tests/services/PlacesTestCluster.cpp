/*
 * Runs one PostgreSQL primary and replica for the whole test program and hands the same instance
 * to each caller. The first call to shared() makes a folder, has the shell script start both
 * nodes, loads the fixture into the primary and waits until the replica shows the same number of
 * places. Tests may then stop and start nodes, and restoreBothNodes() repairs the cluster for the
 * next test. The folder path ties the parts together: script calls, connection strings and cleanup
 * are all built from it. A global test environment shuts the cluster down at the end.
 */
#include "tests/services/PlacesTestCluster.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pqxx/pqxx>
#include <thread>

#include "services/places/PlacesLoader.h"
#include "tests/sdk/places/PlacesDatabaseTestSupport.h"

namespace {

// An empty variable counts as unset and gives the default folder.
std::string pgBin() {
  const char* bin = std::getenv("NVX_PG_BIN");
  return bin && *bin ? bin : "/usr/lib/postgresql/15/bin";
}

// Holds the running cluster, or null before the first start, after a failed one and after
// shutDown(). Destroying the object does not stop the nodes, so stop() has to run before the
// pointer is reset.
std::unique_ptr<PlacesTestCluster>& instance() {
  static std::unique_ptr<PlacesTestCluster> cluster;
  return cluster;
}

std::string& reason() {
  static std::string text;
  return text;
}

// Stops the cluster after the last test.
class ClusterEnvironment : public testing::Environment {
  void TearDown() override { PlacesTestCluster::shutDown(); }
};
// Registered during static initialisation, ahead of the test run. GoogleTest takes ownership of
// the environment and deletes it.
testing::Environment* const kClusterEnvironment =
    testing::AddGlobalTestEnvironment(new ClusterEnvironment);

}  // namespace

// Makes one attempt per program. The flag is set before trying, so after a failure later calls
// return null at once instead of starting again, and after shutDown() no new cluster is made.
PlacesTestCluster* PlacesTestCluster::shared() {
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (access((pgBin() + "/initdb").c_str(), X_OK) != 0) {
      reason() = "the PostgreSQL binaries are missing in " + pgBin() +
                 " (make setup installs postgresql-15 and postgis); the service's database "
                 "tests are skipped";
    } else {
      // The constructor is private, which rules out std::make_unique.
      std::unique_ptr<PlacesTestCluster> cluster(new PlacesTestCluster);
      std::string failure;
      if (cluster->start(&failure)) {
        instance() = std::move(cluster);
      } else {
        // A failed start can leave a folder and running nodes behind; they must go now, as the
        // object is about to be destroyed.
        cluster->stop();
        // The binaries are there, so a cluster that does not start is a failure, not a skip.
        ADD_FAILURE() << "the test cluster did not start: " << failure;
        reason() = "the test cluster did not start: " + failure;
      }
    }
  }
  return instance().get();
}

const std::string& PlacesTestCluster::skipReason() {
  return reason();
}

void PlacesTestCluster::shutDown() {
  if (instance()) instance()->stop();
  instance().reset();
}

// Runs one script command and waits for its end. The ports set here must match those in the
// connection strings. Error output is merged into the captured text, which is handed back on
// success as well.
bool PlacesTestCluster::script(const std::string& arguments, std::string* output) const {
  std::string command = "NVX_PRIMARY_PORT=5433 NVX_REPLICA_PORT=5434 bash " +
                        std::string(NVX_SOURCE_DIR) + "/tools/places-service.sh " +
                        arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  std::array<char, 512> buffer;
  std::string text;
  while (fgets(buffer.data(), int(buffer.size()), pipe)) text += buffer.data();
  int status = pclose(pipe);
  if (output) *output = text;
  // Recorded here so that callers which ignore the result, such as stopNode(), still fail the
  // running test.
  if (status != 0) ADD_FAILURE() << "places-service.sh " << arguments << ": " << text;
  return status == 0;
}

bool PlacesTestCluster::start(std::string* failure) {
  // mkdtemp() replaces the X's in place, so it needs a writable string, which then holds the real
  // path.
  std::string pattern = "/tmp/nvx-pg-test-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    *failure = "cannot make a temporary folder";
    return false;
  }
  // Set before anything is started, because stop() does nothing while the folder is empty.
  folder_ = pattern;
  std::string output;
  if (!script("cluster-up " + folder_, &output)) {
    *failure = output;
    return false;
  }
  // The fixture as the embedded backend's tests build it, then loaded into the primary.
  fixtureDatabase_ = folder_ + "/fixture.db";
  createEmptyPlacesDatabase(fixtureDatabase_);
  importPlaces(fixtureDatabase_, placesFixturePath());
  try {
    pqxx::connection connection(primaryConnection());
    PlacesLoader loader(connection);
    loader.createSchema();
    fixtureCount_ = loader.loadEmbeddedDatabase(fixtureDatabase_, "fixture");
  } catch (const std::exception& error) {
    *failure = std::string("loading the fixture failed: ") + error.what();
    return false;
  }
  // The replica has the places once it has replayed the load (bounded: about 20 s).
  for (int tries = 0; tries < 400 && countPlaces("replica") != fixtureCount_; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The loop ends on a match or after 400 tries of 50 ms, so the count is taken again to tell
  // which. An unreachable replica counts as 0 and is simply retried.
  if (countPlaces("replica") != fixtureCount_) {
    *failure = "the replica did not receive the fixture";
    return false;
  }
  return true;
}

// Clearing the folder at the end makes a second call do nothing.
void PlacesTestCluster::stop() {
  if (folder_.empty()) return;
  script("cluster-down " + folder_);
  // Passing an error code keeps a failed removal from throwing during cleanup.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
  folder_.clear();
}

// A host that begins with a slash is a socket directory to libpq, and the port then selects the
// socket file in it.
std::string PlacesTestCluster::primaryConnection() const {
  return "host=" + folder_ + "/run port=5433 dbname=places user=nvx connect_timeout=2";
}

std::string PlacesTestCluster::replicaConnection() const {
  return "host=" + folder_ + "/run port=5434 dbname=places user=nvx connect_timeout=2";
}

// The flag is set first, so a stop that fails halfway still leads to a repair.
void PlacesTestCluster::stopNode(const std::string& node) {
  nodeStopped_ = true;
  script("node-stop " + folder_ + " " + node);
}

void PlacesTestCluster::startNode(const std::string& node) {
  script("node-start " + folder_ + " " + node);
}

// startNode() leaves the flag set, so a restarted node is still checked here. The flag is cleared
// only when the script succeeds; otherwise the next call tries again.
void PlacesTestCluster::restoreBothNodes() {
  if (!nodeStopped_) return;
  if (script("cluster-up " + folder_)) nodeStopped_ = false;
}

// Opens a new connection per call, so earlier node stops leave no stale one behind. A failed
// connection or query gives 0, the same as an empty table. Names other than "primary" mean the
// replica.
std::size_t PlacesTestCluster::countPlaces(const std::string& node) const {
  try {
    pqxx::connection connection(node == "primary" ? primaryConnection() : replicaConnection());
    pqxx::nontransaction transaction(connection);
    return transaction.exec1("SELECT count(*) FROM places")[0].as<std::size_t>();
  } catch (const std::exception&) {
    return 0;
  }
}
