#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

// A token bucket per client key: `ratePerSecond` tokens flow in, at most `burst` are held, a
// request takes one. Keys are only those the server accepts, so the table stays as small as
// the key list. Safe from several threads.
class PlacesRateLimiter {
 public:
  using Clock = std::function<double()>;  // seconds, monotonic

  PlacesRateLimiter(double ratePerSecond, double burst, Clock clock = {});

  // True when the request may go on; otherwise false and *retryAfterSeconds (at least 1) says
  // when a token will be there.
  bool tryAcquire(const std::string& key, int* retryAfterSeconds);

 private:
  struct Bucket {
    double tokens;
    double updated;
  };
  double ratePerSecond_;
  double burst_;
  Clock clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};
