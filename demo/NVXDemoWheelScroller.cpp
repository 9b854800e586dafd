/*
 * Looks up a list once, walking up from the view under the pointer, and holds it weakly: later
 * steps move that same list wherever the pointer goes, until release.
 */
#include "demo/NVXDemoWheelScroller.h"

#include <algorithm>

#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWindow.h"
#include "sdk/maps/NVXMapView.h"

bool NVXDemoWheelScroller::scroll(UIWindow& window, CGPoint point, double steps) {
  auto list = list_.lock();
  if (!list) {
    if (!CGRectContainsPoint(window.bounds(), point)) return false;
    auto hit = window.hitTestWithEvent(point, nullptr);
    for (auto view = hit; view && !list; view = view->superview()) {
      // A map met first ends the search, so a list enclosing it is not dragged.
      if (std::dynamic_pointer_cast<NVXMapView>(view)) return false;
      list = std::dynamic_pointer_cast<UIScrollView>(view);
    }
    if (!list || !list->isScrollEnabled()) return false;
    list->beginUserDrag();
    list_ = list;
  }
  CGPoint offset = list->contentOffset();
  // Within the range, one positive step takes y from 100 to 60.
  offset.y = std::clamp(offset.y - steps * kPointsPerStep, list->minimumContentOffset().y,
                        list->maximumContentOffset().y);
  list->userDragTo(offset);
  return true;
}

void NVXDemoWheelScroller::release() {
  if (auto list = list_.lock()) list->endUserDrag(CGPointZero);
  list_.reset();
}
