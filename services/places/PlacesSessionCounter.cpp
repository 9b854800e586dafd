/*
 * Charges sessions to a per-key count that restarts when the UTC day number changes.
 */
#include "services/places/PlacesSessionCounter.h"

PlacesSessionCounter::PlacesSessionCounter(std::optional<int64_t> sessionsPerDay, Clock clock)
    : sessionsPerDay_(sessionsPerDay), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return std::time(nullptr); };
}

bool PlacesSessionCounter::accountSession(const std::string& key) {
  int64_t day = int64_t(clock_()) / 86400;
  std::lock_guard lock(mutex_);
  Day& entry = days_[key];
  // A new key starts zeroed, at day 0, so it is reset here like yesterday's.
  if (entry.day != day) entry = {day, 0};
  if (sessionsPerDay_ && entry.sessions >= *sessionsPerDay_) return false;
  ++entry.sessions;
  return true;
}
