#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIResponder.h"

class UIView;
class UIWindow;

enum UITouchPhase : int {
  UITouchPhaseBegan = 0,
  UITouchPhaseMoved = 1,
  UITouchPhaseStationary = 2,
  UITouchPhaseEnded = 3,
  UITouchPhaseCancelled = 4,
};

// One finger on the screen, from touch down to touch up. Its view is the view that the
// window's hit test found at touch down.
class UITouch final : public NSObject {
 public:
  UITouchPhase phase() const { return phase_; }
  // Seconds on the main run loop's clock.
  double timestamp() const { return timestamp_; }
  // 1 for a single tap, 2 for the second tap of a double tap, and so on.
  int tapCount() const { return tapCount_; }
  int identifier() const { return identifier_; }
  std::shared_ptr<UIView> view() const { return view_.lock(); }
  std::shared_ptr<UIWindow> window() const { return window_.lock(); }

  // The location in a view's coordinates; a null view means the window's.
  CGPoint locationInView(const UIView* view) const;
  CGPoint previousLocationInView(const UIView* view) const;
  CGPoint locationInWindow() const { return location_; }

 private:
  friend class UIWindow;
  UITouch() = default;

  int identifier_ = 0;
  UITouchPhase phase_ = UITouchPhaseBegan;
  double timestamp_ = 0;
  int tapCount_ = 1;
  CGPoint location_;
  CGPoint previousLocation_;
  std::weak_ptr<UIView> view_;
  std::weak_ptr<UIWindow> window_;
};

// The touches of one moment.
class UIEvent final {
 public:
  UIEvent(UITouchList allTouches, double timestamp)
      : allTouches_(std::move(allTouches)), timestamp_(timestamp) {}
  const UITouchList& allTouches() const { return allTouches_; }
  double timestamp() const { return timestamp_; }

 private:
  UITouchList allTouches_;
  double timestamp_;
};
