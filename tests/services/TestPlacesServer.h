#pragma once

#include <httplib.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/places/PlacesRateLimiter.h"

class PlacesHttpServer;

// A places server run in the test's process on a free loopback port, with the given databases
// and limits; stopped when the object goes.
class TestPlacesServer {
 public:
  static constexpr const char* kKey = "test-key";

  struct Options {
    std::string primary;
    std::vector<std::string> replicas;
    double ratePerSecond = 100000;
    double burst = 100000;
    // For the rate limiter; empty for the real clock.
    PlacesRateLimiter::Clock clock;
    std::optional<int64_t> sessionsPerDay;
    double retrySeconds = 0.2;
  };
  explicit TestPlacesServer(Options options);
  ~TestPlacesServer();

  int port() const { return port_; }
  // A client of the server; a request sends the test key unless told another headers.
  httplib::Client client() const;
  httplib::Result get(const std::string& target, bool withKey = true) const;

 private:
  std::unique_ptr<PlacesHttpServer> server_;
  std::thread thread_;
  int port_ = -1;
};

// The raw bytes answered to raw bytes sent (for requests a client library will not send).
std::string rawExchange(int port, const std::string& request);
