#pragma once

#include <string>

// The whole places service on this machine, as tools/places-service.sh deploys it: a
// PostgreSQL primary and a streaming replica, the pooler, two places servers and the balancer,
// with the test fixture's places loaded. Started once per test program, in a temporary folder
// on free loopback ports (so it never meets another deployment), and taken down with the
// folder when the program ends.
class PlacesDeployment {
 public:
  // The deployment, started on first use; null when it cannot run here (skipReason()).
  static PlacesDeployment* shared();
  static const std::string& skipReason();
  static void shutDown();

  // "http://127.0.0.1:PORT" of the balancer.
  std::string balancerURL() const;
  const std::string& clientKey() const { return clientKey_; }

  // Kills a places server (1 or 2) at once, as a crash would, mid-request or not.
  void killServer(int server);
  // Starts again whatever is not running (a killed server, a stopped node).
  bool restore(std::string* output = nullptr);
  // "primary" or "replica".
  bool stopNode(const std::string& node);
  bool isServerRunning(int server) const;
  // Takes a server out of the balancer's rotation (or puts it back), through the script.
  bool drainServer(int server, bool drained, std::string* output = nullptr);
  // Freezes a server (SIGSTOP): it holds its connections and answers nothing until thawed.
  void freezeServer(int server, bool frozen);

 private:
  PlacesDeployment() = default;
  bool start(std::string* failure);
  void stop();
  bool script(const std::string& arguments, std::string* output = nullptr) const;
  std::string environment() const;

  std::string folder_;
  std::string clientKey_;
  int poolerPort_ = 0;
  int serverPorts_[2] = {0, 0};
  int balancerPort_ = 0;
};

// Skips the test when the service cannot run here (the PostgreSQL binaries are missing).
#define NVX_REQUIRE_PLACES_DEPLOYMENT(deployment)                  \
  PlacesDeployment* deployment = PlacesDeployment::shared();       \
  if (!deployment) GTEST_SKIP() << PlacesDeployment::skipReason()
