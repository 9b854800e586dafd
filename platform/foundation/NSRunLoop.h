#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class NSTimer;

// The main run loop: tasks posted from any thread, timers and the observers that run at the
// end of every turn (the toolkit's layout pass), all on the main thread.
//
// Its clock is real time in an application. In tests it is virtual: time stands still until
// the test advances it, so animations and transitions are exact and instant.
class NSRunLoop {
 public:
  enum class Clock { Real, Virtual };

  static NSRunLoop& mainRunLoop();

  // Seconds since the run loop was made (real) or on the virtual clock.
  double currentTime() const;
  Clock clock() const { return clock_; }
  // Switches the clock; the virtual clock continues from the current time.
  void setClock(Clock clock);

  // Posts a task from any thread; it runs on the main thread in a later turn, in posting order.
  void performBlock(std::function<void()> task);

  // Main thread: runs the task once, at the end of the current turn (or of the next one when
  // no turn is running), after the turn observers: after the layout pass, as a frame drawn on
  // the platform follows its layout.
  void performBlockAtEndOfTurn(std::function<void()> task);

  // Runs at the end of every turn, in registration order; returns a handle for removal.
  uint64_t addTurnObserver(std::function<void()> observer);
  void removeTurnObserver(uint64_t handle);

  // One turn: the tasks posted so far and the timers due now, then the turn observers.
  // Returns whether a task or a timer ran.
  bool runOneTurn();
  // Turns until no task is ready and no timer is due; the clock does not move.
  void runUntilIdle();
  // Virtual clock: moves time forward, firing every timer due on the way at its own time,
  // with a turn after each. Real clock: runs turns for that long.
  void advanceBy(double seconds);
  // Turns (waiting for tasks from other threads, advancing a virtual clock to the next timer)
  // until the condition holds or the real-time limit passes. Returns the condition.
  bool runUntil(const std::function<bool()>& condition, double realTimeoutSeconds = 5.0);
  // Real clock: turns until stop(); sleeps while there is nothing to do.
  void run();
  void stop();

  // The time of the next timer, or a negative number when there is none.
  double nextTimerTime() const;
  std::size_t pendingTaskCount() const;
  // Drops every posted task and timer (between tests).
  void discardPendingWork();

 private:
  friend class NSTimer;
  NSRunLoop();

  void addTimer(const std::shared_ptr<NSTimer>& timer);
  void removeTimer(const NSTimer* timer);
  bool fireDueTimers();
  bool runPostedTasks();
  void runTurnObservers();

  Clock clock_ = Clock::Real;
  std::chrono::steady_clock::time_point start_;
  double virtualNow_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopRequested_ = false;

  // Timers by fire time, then by scheduling order.
  std::multimap<std::pair<double, uint64_t>, std::shared_ptr<NSTimer>> timers_;
  uint64_t timerSequence_ = 0;

  std::vector<std::pair<uint64_t, std::function<void()>>> turnObservers_;
  std::vector<std::function<void()>> endOfTurnTasks_;
  uint64_t nextObserverHandle_ = 1;
};

// A timer on the main run loop. The run loop owns a scheduled timer until it is invalidated or,
// if it does not repeat, until it has fired.
class NSTimer : public std::enable_shared_from_this<NSTimer> {
 public:
  static std::shared_ptr<NSTimer> scheduledTimerWithTimeIntervalRepeatsBlock(
      double interval, bool repeats, std::function<void(NSTimer&)> block);

  void invalidate();
  bool isValid() const { return valid_; }
  double fireTime() const { return fireTime_; }
  double timeInterval() const { return interval_; }

 private:
  friend class NSRunLoop;
  NSTimer(double interval, bool repeats, std::function<void(NSTimer&)> block);

  double interval_;
  bool repeats_;
  std::function<void(NSTimer&)> block_;
  double fireTime_ = 0;
  uint64_t sequence_ = 0;
  bool valid_ = true;
};
