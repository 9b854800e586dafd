#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

// Counts place picker sessions against a number allowed per UTC day. Thread-safe.
class NVXPlacesSessionQuota final : public NSObject {
 public:
  // nullopt: unlimited.
  static std::shared_ptr<NVXPlacesSessionQuota> initWithSessionsPerDay(
      std::optional<int64_t> sessionsPerDay);

  std::optional<int64_t> sessionsPerDay() const;
  // Takes effect for the next session; the sessions counted today stay counted.
  void setSessionsPerDay(std::optional<int64_t> sessionsPerDay);
  // Seconds since the Unix epoch; the system clock unless replaced (tests move days).
  void setClock(std::function<double()> secondsSinceEpoch);

  // Counts a session: null when it is within the quota, else
  // NVXPlacesErrorDailySessionQuotaExceeded (and the session is not counted).
  std::shared_ptr<const NSError> accountSession();
  int64_t sessionsCountedToday() const;

 private:
  explicit NVXPlacesSessionQuota(std::optional<int64_t> sessionsPerDay);
  int64_t today() const;

  mutable std::mutex mutex_;
  std::optional<int64_t> sessionsPerDay_;
  std::function<double()> clock_;
  int64_t countedDay_ = 0;
  int64_t sessionsCounted_ = 0;
};
