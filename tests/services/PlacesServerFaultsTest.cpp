// Database faults on the server's side, each with its outcome: a replica or the primary
// stopped, no database at all.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/services/PlacesClusterTestCase.h"
#include "tests/services/TestPlacesServer.h"

namespace {

using json = nlohmann::json;

constexpr const char* kSnap = "/v1/snap?lat=47.3769&lon=8.5417";

// The loader program's exit status and what it wrote.
int runLoader(const std::string& connection, const std::string& file, std::string* output) {
  // The single quotes keep a connection string with spaces as one argument, and 2>&1 joins the
  // error stream to the pipe, since popen reads standard output alone.
  std::string command = std::string(NVX_PLACES_LOAD) + " --db '" + connection +
                        "' --source fixture '" + file + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::array<char, 512> buffer;
  while (fgets(buffer.data(), int(buffer.size()), pipe)) *output += buffer.data();
  // The pipe has been read to its end by now, so the loader cannot be stuck writing to a full pipe
  // while pclose waits for it.
  int status = pclose(pipe);
  // An exit status lies between 0 and 255, so -1 cannot be mistaken for one the loader gave.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PlacesServerFaultsTest : public PlacesClusterTestCase {};

TEST_F(PlacesServerFaultsTest, ReadsComeFromTheReplicaWhileItRuns) {
  TestPlacesServer server(options());
  // Asked repeatedly, so that a server taking turns between replica and primary would fail here.
  for (int i = 0; i < 3; ++i) {
    auto result = server.get(kSnap);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("X-Places-Database"), "replica 1");
  }
}

TEST_F(PlacesServerFaultsTest, ReplicaStoppedReadsFallBackToThePrimary) {
  TestPlacesServer server(options());
  // Taken while both nodes run, as the answer the primary must match once the replica is gone.
  auto before = server.get(kSnap);
  ASSERT_TRUE(before);
  ASSERT_EQ(before->status, 200);

  cluster_->stopNode("replica");
  // The very first request after the stop must succeed: the test does not retry, so the server has
  // to move on to the primary within that request.
  auto during = server.get(kSnap);
  ASSERT_TRUE(during);
  EXPECT_EQ(during->status, 200);
  EXPECT_EQ(during->get_header_value("X-Places-Database"), "primary");
  EXPECT_EQ(json::parse(during->body)["estimate"], json::parse(before->body)["estimate"]);
  // One database that answers is enough to be ready.
  auto ready = server.get("/readyz", false);
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->status, 200);

  // Back on the replica once it runs again and the server's pause for it has passed
  // (bounded: about 10 s).
  cluster_->startNode("replica");
  // Starts empty, which is no database's name, so the loop asks at least once. At most 200 rounds
  // with 50 ms between them give the 10 s.
  std::string servedBy;
  for (int tries = 0; tries < 200 && servedBy != "replica 1"; ++tries) {
    auto result = server.get(kSnap);
    ASSERT_TRUE(result);
    // Checked in each round: the way back to the replica may not cost a single failed read.
    EXPECT_EQ(result->status, 200);
    servedBy = result->get_header_value("X-Places-Database");
    if (servedBy != "replica 1") std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(servedBy, "replica 1");
}

TEST_F(PlacesServerFaultsTest, PrimaryStoppedReadsGoOnFromTheReplicaAndTheLoaderFails) {
  TestPlacesServer server(options());
  cluster_->stopNode("primary");
  // One target for each kind of read: by position, by text and by ID.
  for (const char* target : {kSnap, "/v1/search?q=zur", "/v1/places/geonames:2657896"}) {
    auto result = server.get(target);
    ASSERT_TRUE(result) << target;
    EXPECT_EQ(result->status, 200) << target;
    EXPECT_EQ(result->get_header_value("X-Places-Database"), "replica 1") << target;
  }

  std::string output;
  // The status must be exactly 1. A shell that cannot find the program gives 127, so a wrong path
  // to the loader does not pass for a refused load.
  EXPECT_EQ(runLoader(cluster_->primaryConnection(), cluster_->fixtureDatabasePath(), &output), 1);
  EXPECT_NE(output.find("cannot reach the database"), std::string::npos) << output;
  // Nor does the replica take a load.
  output.clear();
  EXPECT_EQ(runLoader(cluster_->replicaConnection(), cluster_->fixtureDatabasePath(), &output), 1);
  EXPECT_NE(output.find("read replica"), std::string::npos) << output;
  // The load refused was for "fixture", the source already there, so a replacement begun and left
  // halfway would show as a different count. The replica is asked because the primary is still
  // stopped.
  EXPECT_EQ(cluster_->countPlaces("replica"), cluster_->fixturePlaceCount());
}

TEST_F(PlacesServerFaultsTest, BothStoppedAnswersUnavailableNeverSuccess) {
  TestPlacesServer server(options());
  cluster_->stopNode("replica");
  cluster_->stopNode("primary");
  auto ready = server.get("/readyz", false);
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->status, 503);
  EXPECT_EQ(json::parse(ready->body)["status"], "unavailable");
  // Liveness is not readiness: the process itself is fine.
  auto health = server.get("/healthz", false);
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  // The last target names an ID that cannot be looked up now. It must get 503 and not 404, which
  // would claim that the place does not exist.
  for (const char* target : {kSnap, "/v1/nearby?lat=1&lon=1", "/v1/search?q=zur",
                             "/v1/places/geonames:2657896", "/v1/places/x/nearby"}) {
    auto result = server.get(target);
    ASSERT_TRUE(result) << target;
    EXPECT_EQ(result->status, 503) << target;
    // With exceptions off, text that is not JSON gives a discarded value, which is not an object,
    // so the next check fails and prints the body.
    auto body = json::parse(result->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << result->body;
    EXPECT_EQ(body["error"]["code"], "unavailable") << target;
    // The error tells nothing of the database's address.
    EXPECT_EQ(result->body.find(cluster_->folder()), std::string::npos);
  }
  // Back when the databases are.
  cluster_->restoreBothNodes();
  // The same server object must recover without being made again. Unlike the wait for the replica,
  // other statuses are accepted on the way, because no database may be ready yet.
  int status = 0;
  for (int tries = 0; tries < 200 && status != 200; ++tries) {
    auto result = server.get(kSnap);
    ASSERT_TRUE(result);
    status = result->status;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(status, 200);
}

// No cluster needed: the databases named do not exist.
TEST(PlacesServerUnreachableTest, NoDatabaseMeansNotReady) {
  TestPlacesServer::Options options;
  // A host beginning with a slash is a directory of Unix sockets to libpq. This one does not
  // exist, so connecting fails without any network.
  options.primary = "host=/nonexistent/nvx port=1 dbname=places user=nvx connect_timeout=1";
  options.replicas = {"host=/nonexistent/nvx port=2 dbname=places user=nvx connect_timeout=1"};
  // The server must start and listen even though neither database can be reached.
  TestPlacesServer server(options);
  auto ready = server.get("/readyz", false);
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->status, 503);
  auto snap = server.get(kSnap);
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->status, 503);
  EXPECT_EQ(json::parse(snap->body)["error"]["code"], "unavailable");
  // Checks of the request still come first.
  auto bad = server.get("/v1/snap?lat=x&lon=1");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
}

}  // namespace
