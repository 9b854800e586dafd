#pragma once

#include <memory>

#include "platform/graphics/CGGeometry.h"

class UIWindow;
class UIView;

// Turns points into touch sequences delivered through a window, advancing the main run loop's
// clock between the steps as a finger would take time.
class TouchGenerator {
 public:
  explicit TouchGenerator(std::shared_ptr<UIWindow> window) : window_(std::move(window)) {}

  // Touch down and up at a window point.
  void tap(CGPoint point);
  // Taps the centre of a view (found on screen through the window's coordinates).
  void tapView(const UIView& view);
  // Down at `from`, moves in `steps` equal steps over `duration` seconds to `to`, then up.
  // With `hold`, the finger rests at `to` for a while before lifting, so the release carries
  // no velocity.
  void drag(CGPoint from, CGPoint to, double duration = 0.3, int steps = 10, bool hold = false);

  // The pieces, for gestures that need more control.
  void down(CGPoint point, int finger = 1);
  void move(CGPoint point, int finger = 1);
  void up(CGPoint point, int finger = 1);

 private:
  std::shared_ptr<UIWindow> window_;
};
