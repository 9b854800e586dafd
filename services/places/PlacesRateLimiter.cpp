/*
 * Keeps a bucket of tokens for each key and refills it only when that key asks, from the time
 * passed since.
 */
#include "services/places/PlacesRateLimiter.h"

#include <algorithm>
#include <cmath>

PlacesRateLimiter::PlacesRateLimiter(double ratePerSecond, double burst, Clock clock)
    : ratePerSecond_(ratePerSecond), burst_(burst), clock_(std::move(clock)) {
  if (!clock_)
    clock_ = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
}

bool PlacesRateLimiter::tryAcquire(const std::string& key, int* retryAfterSeconds) {
  double now = clock_();
  std::lock_guard lock(mutex_);
  auto [bucket, added] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& b = bucket->second;
  if (!added) {
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, now - b.updated) * ratePerSecond_);
    b.updated = now;
  }
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return true;
  }
  // With 0.25 tokens left at 0.5 a second, 0.75 / 0.5 = 1.5 seconds is rounded up to 2.
  if (retryAfterSeconds)
    *retryAfterSeconds = std::max(1, int(std::ceil((1 - b.tokens) / ratePerSecond_)));
  return false;
}
