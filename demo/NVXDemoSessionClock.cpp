/*
 * Drives the main run loop on virtual time in frames of fixed length. advanceBy() and waitUntil()
 * both move time through frame(), which first lets other threads deliver their work.
 */
#include "demo/NVXDemoSessionClock.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/foundation/NSRunLoop.h"

NVXDemoSessionClock::NVXDemoSessionClock(FrameObserver onFrame,
                                         std::function<bool()> othersAreWorking)
    : onFrame_(std::move(onFrame)), othersAreWorking_(std::move(othersAreWorking)) {
  NSRunLoop::mainRunLoop().setClock(NSRunLoop::Clock::Virtual);
}

double NVXDemoSessionClock::now() const {
  return NSRunLoop::mainRunLoop().currentTime();
}

void NVXDemoSessionClock::runTurns() {
  NSRunLoop::mainRunLoop().runUntilIdle();
}

void NVXDemoSessionClock::waitForOthers() {
  if (!othersAreWorking_) return;
  auto& loop = NSRunLoop::mainRunLoop();
  // One queued task is enough to leave, even if others still work. The sleep costs real time, not
  // session time.
  while (loop.pendingTaskCount() == 0 && othersAreWorking_())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void NVXDemoSessionClock::frame() {
  waitForOthers();
  runTurns();
  NSRunLoop::mainRunLoop().advanceBy(kFrameInterval);
  // The first run handles what was ready, this one what the new time made due, so the observer
  // sees the frame's result.
  runTurns();
  if (onFrame_) onFrame_(now());
}

void NVXDemoSessionClock::advanceBy(double seconds) {
  runTurns();
  // Part frames round up: 0.03 s is 1.8 frames and takes 2. The small subtraction keeps 0.05 s at
  // 3 frames should the division land just above 3.
  auto frames = static_cast<long>(std::ceil(seconds / kFrameInterval - 1e-9));
  for (long i = 0; i < frames; ++i)
    frame();
}

bool NVXDemoSessionClock::waitUntil(const std::function<bool()>& condition, double timeoutSeconds) {
  runTurns();
  double deadline = now() + timeoutSeconds;
  while (!condition()) {
    if (now() >= deadline) return false;
    frame();
  }
  return true;
}
