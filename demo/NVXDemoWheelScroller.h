#pragma once

#include <memory>

#include "platform/graphics/CGGeometry.h"

class UIScrollView;
class UIWindow;

// The wheel over a list scrolls it, as a two-finger swipe on a trackpad does: the first step
// starts a drag of the list under the pointer, each step moves it by kPointsPerStep (down the
// list for a step towards the person, within its scroll range), and release() ends the drag
// without a fling once the wheel rests. Over the map, or where no list scrolls, it does
// nothing and the wheel is the map's. Main thread only.
class NVXDemoWheelScroller {
 public:
  static constexpr double kPointsPerStep = 40;

  // Steps are the wheel's: positive away from the person (up the list). Returns whether a list
  // took them.
  bool scroll(UIWindow& window, CGPoint point, double steps);
  bool isScrolling() const { return !list_.expired(); }
  void release();

 private:
  std::weak_ptr<UIScrollView> list_;
};
