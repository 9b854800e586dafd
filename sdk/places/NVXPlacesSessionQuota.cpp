/*
 * Keeps a running count of sessions for one UTC day and refuses more once the limit is reached. No
 * timer resets the count: accountSession compares the clock's day with the day last counted and
 * starts again from zero when they differ. The limit, clock and count share one mutex.
 */
#include "sdk/places/NVXPlacesSessionQuota.h"

#include <chrono>
#include <cmath>

#include "platform/foundation/NSString.h"
#include "sdk/places/NVXPlacesErrors.h"

namespace {

constexpr double kSecondsPerDay = 86400;

double systemSecondsSinceEpoch() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::shared_ptr<NVXPlacesSessionQuota> NVXPlacesSessionQuota::initWithSessionsPerDay(
    std::optional<int64_t> sessionsPerDay) {
  return std::shared_ptr<NVXPlacesSessionQuota>(new NVXPlacesSessionQuota(sessionsPerDay));
}

NVXPlacesSessionQuota::NVXPlacesSessionQuota(std::optional<int64_t> sessionsPerDay)
    : sessionsPerDay_(sessionsPerDay), clock_(systemSecondsSinceEpoch) {}

std::optional<int64_t> NVXPlacesSessionQuota::sessionsPerDay() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sessionsPerDay_;
}

void NVXPlacesSessionQuota::setSessionsPerDay(std::optional<int64_t> sessionsPerDay) {
  std::lock_guard<std::mutex> lock(mutex_);
  sessionsPerDay_ = sessionsPerDay;
}

void NVXPlacesSessionQuota::setClock(std::function<double()> secondsSinceEpoch) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty function restores the system clock, so clock_ can always be called.
  clock_ = secondsSinceEpoch ? std::move(secondsSinceEpoch) : systemSecondsSinceEpoch;
}

// Callers hold mutex_, which is not recursive, so a replacement clock must not call back into this
// object.
int64_t NVXPlacesSessionQuota::today() const {
  // Second 86399 is day 0 and 86400 is day 1; floor puts -1 in day -1, where a plain cast would
  // give 0.
  return static_cast<int64_t>(std::floor(clock_() / kSecondsPerDay));
}

std::shared_ptr<const NSError> NVXPlacesSessionQuota::accountSession() {
  std::lock_guard<std::mutex> lock(mutex_);
  int64_t day = today();
  if (day != countedDay_) {
    countedDay_ = day;
    sessionsCounted_ = 0;
  }
  // With a limit of 2, the third session is refused; 0 refuses the first. >= also covers a limit
  // lowered below the count.
  if (sessionsPerDay_ && sessionsCounted_ >= *sessionsPerDay_)
    return NVXPlacesErrorWithCodeDescription(
        NVXPlacesErrorDailySessionQuotaExceeded,
        NSStringWithFormat("The %@ place picker sessions allowed today are used up; more are "
                           "allowed from midnight UTC.",
                           std::to_string(*sessionsPerDay_)));
  ++sessionsCounted_;
  return nullptr;
}

int64_t NVXPlacesSessionQuota::sessionsCountedToday() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A count left from another day reads as 0; the reset itself waits for accountSession.
  return today() == countedDay_ ? sessionsCounted_ : 0;
}
