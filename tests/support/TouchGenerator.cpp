/*
 * Sends touches to a window and drains the main run loop after each, so their effects are visible
 * when the call returns. Taps and drags are built from the same down, move and up, with the clock
 * advanced in between.
 */
#include "tests/support/TouchGenerator.h"

#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

void TouchGenerator::down(CGPoint point, int finger) {
  window_->sendTouchBegan(finger, point);
  NSRunLoop::mainRunLoop().runUntilIdle();
}

void TouchGenerator::move(CGPoint point, int finger) {
  window_->sendTouchMoved(finger, point);
  NSRunLoop::mainRunLoop().runUntilIdle();
}

void TouchGenerator::up(CGPoint point, int finger) {
  window_->sendTouchEnded(finger, point);
  NSRunLoop::mainRunLoop().runUntilIdle();
}

void TouchGenerator::tap(CGPoint point) {
  down(point);
  NSRunLoop::mainRunLoop().advanceBy(0.05);
  up(point);
}

void TouchGenerator::tapView(const UIView& view) {
  // Where the view is once the pending layout has placed it.
  NSRunLoop::mainRunLoop().runUntilIdle();
  CGRect b = view.bounds();
  CGPoint centre = CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b));
  tap(view.convertPointToView(centre, nullptr));
}

void TouchGenerator::drag(CGPoint from, CGPoint to, double duration, int steps, bool hold) {
  // Zero or negative steps would break the division below.
  if (steps < 1) steps = 1;
  down(from);
  for (int i = 1; i <= steps; ++i) {
    NSRunLoop::mainRunLoop().advanceBy(duration / steps);
    // With the defaults each step takes 0.03 s, and step 5 of 10 gives t = 0.5, halfway.
    double t = static_cast<double>(i) / steps;
    move(CGPointMake(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
  }
  if (hold) {
    NSRunLoop::mainRunLoop().advanceBy(0.2);
    // A move without distance after the pause.
    move(to);
  }
  up(to);
}
