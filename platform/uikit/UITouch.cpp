/*
 * Converts a touch's current and previous points, both stored in window coordinates, into a given
 * view's; with no view the stored point is returned.
 */
#include "platform/uikit/UITouch.h"

#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

CGPoint UITouch::locationInView(const UIView* view) const {
  if (!view) return location_;
  auto window = window_.lock();
  return view->convertPointFromView(location_, window.get());
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
  if (!view) return previousLocation_;
  auto window = window_.lock();
  return view->convertPointFromView(previousLocation_, window.get());
}
