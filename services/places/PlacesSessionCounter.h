#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

// Picker sessions counted per client key and UTC day, against an optional daily quota. Safe
// from several threads. Counts live in the process: each server of several counts its own.
class PlacesSessionCounter {
 public:
  using Clock = std::function<std::time_t()>;  // seconds since the epoch

  explicit PlacesSessionCounter(std::optional<int64_t> sessionsPerDay, Clock clock = {});

  // Counts the session and returns true, or returns false when the key's quota is spent.
  bool accountSession(const std::string& key);

 private:
  struct Day {
    int64_t day;
    int64_t sessions;
  };
  std::optional<int64_t> sessionsPerDay_;
  Clock clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, Day> days_;
};
