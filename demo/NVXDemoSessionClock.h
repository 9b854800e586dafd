#pragma once

#include <functional>

// The clock of a scripted session: the main run loop's virtual clock, moved on in frames of
// 1/60 second, each frame announced (for the frames written and the progress told). Frames
// take no real time, except while other threads work for the session (a backend answering on
// its own thread): then each frame lasts as long as a real one, so that the work gets the
// time a waiting person would give it, and no timeout of the session runs out early.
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

  FrameObserver onFrame_;
  std::function<bool()> othersAreWorking_;
};
