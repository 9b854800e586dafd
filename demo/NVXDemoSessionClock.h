#pragma once

#include <functional>

// The clock of a scripted session: the main run loop's virtual clock, moved on in frames of
// 1/60 second, each frame announced (for the frames written and the progress told). Frames
// take no real time. While other threads work for the session (a backend answering on its own
// thread) and the main thread has nothing to do, the session's time stands still until their
// work is done, however long it takes on this machine: a session's waits and timeouts count
// the picker's own time only, so a slow or loaded machine makes a session slower, never
// different.
class NVXDemoSessionClock {
 public:
  static constexpr double kFrameInterval = 1.0 / 60;
  using FrameObserver = std::function<void(double time)>;

  // Switches the main run loop to its virtual clock. `othersAreWorking` (may be empty) tells
  // whether other threads work for the session.
  NVXDemoSessionClock(FrameObserver onFrame, std::function<bool()> othersAreWorking);

  double now() const;
  // The turns that are ready, without moving time.
  void runTurns();
  // Moves time on, frame by frame.
  void advanceBy(double seconds);
  // Frames until the condition holds, for at most the seconds of session time. Returns the
  // condition.
  bool waitUntil(const std::function<bool()>& condition, double timeoutSeconds);

 private:
  void frame();
  // Until the main thread has a task or no other thread works for the session.
  void waitForOthers();

  FrameObserver onFrame_;
  std::function<bool()> othersAreWorking_;
};
