#include "platform/foundation/NSRunLoop.h"

#include <algorithm>
#include <thread>

namespace {
// Fire times add up intervals in floating point; a timer due within this of now is due now, so
// a cadence of 0.25 s fires four times in a second wherever the clock happens to stand.
constexpr double kClockTolerance = 1e-9;
}  // namespace

NSRunLoop& NSRunLoop::mainRunLoop() {
  static NSRunLoop* loop = new NSRunLoop();  // lives for the whole process
  return *loop;
}

NSRunLoop::NSRunLoop() : start_(std::chrono::steady_clock::now()) {}

double NSRunLoop::currentTime() const {
  if (clock_ == Clock::Virtual) return virtualNow_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void NSRunLoop::setClock(Clock clock) {
  if (clock == clock_) return;
  double now = currentTime();
  clock_ = clock;
  if (clock == Clock::Virtual) {
    virtualNow_ = now;
  } else {
    start_ = std::chrono::steady_clock::now() -
             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                 std::chrono::duration<double>(now));
  }
}

void NSRunLoop::performBlock(std::function<void()> task) {
  if (!task) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
}

void NSRunLoop::performBlockAtEndOfTurn(std::function<void()> task) {
  if (task) endOfTurnTasks_.push_back(std::move(task));
}

uint64_t NSRunLoop::addTurnObserver(std::function<void()> observer) {
  uint64_t handle = nextObserverHandle_++;
  turnObservers_.emplace_back(handle, std::move(observer));
  return handle;
}

void NSRunLoop::removeTurnObserver(uint64_t handle) {
  std::erase_if(turnObservers_, [handle](const auto& entry) { return entry.first == handle; });
}

void NSRunLoop::addTimer(const std::shared_ptr<NSTimer>& timer) {
  timer->sequence_ = ++timerSequence_;
  timers_.emplace(std::make_pair(timer->fireTime_, timer->sequence_), timer);
  wake_.notify_all();
}

void NSRunLoop::removeTimer(const NSTimer* timer) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.get() == timer) {
      timers_.erase(it);
      return;
    }
  }
}

bool NSRunLoop::runPostedTasks() {
  std::deque<std::function<void()>> ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready.swap(tasks_);
  }
  for (auto& task : ready)
    task();
  return !ready.empty();
}

bool NSRunLoop::fireDueTimers() {
  double now = currentTime();
  // Only the timers due when the turn starts; a timer scheduled by one of them waits.
  std::vector<std::shared_ptr<NSTimer>> due;
  while (!timers_.empty() && timers_.begin()->first.first <= now + kClockTolerance) {
    due.push_back(timers_.begin()->second);
    timers_.erase(timers_.begin());
  }
  for (auto& timer : due) {
    if (!timer->valid_) continue;
    if (timer->repeats_) {
      // Repeating timers keep their cadence on the clock.
      timer->fireTime_ = std::max(timer->fireTime_ + timer->interval_, now);
      addTimer(timer);
    } else {
      timer->valid_ = false;
    }
    auto block = timer->block_;
    if (block) block(*timer);
    if (!timer->valid_) timer->block_ = nullptr;
  }
  return !due.empty();
}

void NSRunLoop::runTurnObservers() {
  // Copy: an observer may add or remove observers.
  auto observers = turnObservers_;
  for (auto& [handle, observer] : observers)
    observer();
}

bool NSRunLoop::runOneTurn() {
  bool didWork = runPostedTasks();
  didWork = fireDueTimers() || didWork;
  runTurnObservers();
  if (!endOfTurnTasks_.empty()) {
    // Tasks these add wait for the end of the next turn.
    auto tasks = std::move(endOfTurnTasks_);
    endOfTurnTasks_.clear();
    for (auto& task : tasks) task();
    didWork = true;
  }
  return didWork;
}

void NSRunLoop::runUntilIdle() {
  // A bound keeps a task that re-posts itself forever from hanging a test.
  for (int turn = 0; turn < 100000; ++turn) {
    if (!runOneTurn()) return;
  }
}

double NSRunLoop::nextTimerTime() const {
  return timers_.empty() ? -1.0 : timers_.begin()->first.first;
}

std::size_t NSRunLoop::pendingTaskCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

void NSRunLoop::advanceBy(double seconds) {
  if (clock_ == Clock::Real) {
    double end = currentTime() + seconds;
    runUntil([&] { return currentTime() >= end; }, seconds + 1.0);
    return;
  }
  double target = virtualNow_ + std::max(0.0, seconds);
  runUntilIdle();
  while (!timers_.empty() && timers_.begin()->first.first <= target + kClockTolerance) {
    virtualNow_ = std::max(virtualNow_, timers_.begin()->first.first);
    runUntilIdle();
  }
  virtualNow_ = target;
  runUntilIdle();
}

bool NSRunLoop::runUntil(const std::function<bool()>& condition, double realTimeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(realTimeoutSeconds));
  while (true) {
    runUntilIdle();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (clock_ == Clock::Virtual && !timers_.empty()) {
      // Nothing else to do now: the virtual clock jumps to the next timer.
      std::unique_lock<std::mutex> lock(mutex_);
      if (tasks_.empty()) {
        lock.unlock();
        virtualNow_ = std::max(virtualNow_, timers_.begin()->first.first);
      }
      continue;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    auto wakeAt = deadline;
    if (clock_ == Clock::Real && !timers_.empty()) {
      double wait = timers_.begin()->first.first - currentTime();
      auto timerAt = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(std::max(0.0, wait)));
      wakeAt = std::min(wakeAt, timerAt);
    }
    wake_.wait_until(lock, wakeAt, [&] { return !tasks_.empty(); });
  }
}

void NSRunLoop::run() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopRequested_ = false;
  }
  while (true) {
    runUntilIdle();
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopRequested_) return;
    if (!tasks_.empty()) continue;
    if (clock_ == Clock::Virtual) {
      lock.unlock();
      if (timers_.empty()) return;  // nothing can ever happen again
      virtualNow_ = std::max(virtualNow_, timers_.begin()->first.first);
      continue;
    }
    if (timers_.empty()) {
      wake_.wait(lock, [&] { return !tasks_.empty() || stopRequested_; });
    } else {
      double wait = std::max(0.0, timers_.begin()->first.first - currentTime());
      wake_.wait_for(lock, std::chrono::duration<double>(wait),
                     [&] { return !tasks_.empty() || stopRequested_; });
    }
  }
}

void NSRunLoop::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
}

void NSRunLoop::discardPendingWork() {
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks.swap(tasks_);
  }
  auto timers = std::move(timers_);
  timers_.clear();
  auto endOfTurn = std::move(endOfTurnTasks_);
  endOfTurnTasks_.clear();
  for (auto& [key, timer] : timers) {
    timer->valid_ = false;
    timer->block_ = nullptr;
  }
  // The tasks and timers are destroyed here, outside the lock: their captures may post.
}

NSTimer::NSTimer(double interval, bool repeats, std::function<void(NSTimer&)> block)
    : interval_(std::max(interval, 0.0)), repeats_(repeats), block_(std::move(block)) {}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(
    double interval, bool repeats, std::function<void(NSTimer&)> block) {
  std::shared_ptr<NSTimer> timer(new NSTimer(interval, repeats, std::move(block)));
  // A repeating timer with no interval would fire in every turn forever.
  if (timer->repeats_ && timer->interval_ <= 0) timer->interval_ = 1.0 / 60.0;
  NSRunLoop& loop = NSRunLoop::mainRunLoop();
  timer->fireTime_ = loop.currentTime() + timer->interval_;
  loop.addTimer(timer);
  return timer;
}

void NSTimer::invalidate() {
  if (!valid_) return;
  // The run loop may hold the last owner; keep this timer for the rest of the call.
  auto keep = shared_from_this();
  valid_ = false;
  NSRunLoop::mainRunLoop().removeTimer(this);
  block_ = nullptr;
}
