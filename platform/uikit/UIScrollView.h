#pragma once

#include <memory>

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIScrollViewPhysics.h"
#include "platform/uikit/UIView.h"

class NSTimer;
class UIScrollView;
class UITouch;

enum UIScrollViewContentInsetAdjustmentBehavior : int {
  UIScrollViewContentInsetAdjustmentAutomatic = 0,
  UIScrollViewContentInsetAdjustmentScrollableAxes = 1,
  UIScrollViewContentInsetAdjustmentNever = 2,
  UIScrollViewContentInsetAdjustmentAlways = 3,
};

// What a scroll view tells about its scrolling. Every operation is optional. Velocities are in
// points per second of content offset.
class UIScrollViewDelegate {
 public:
  virtual ~UIScrollViewDelegate() = default;
  // After every change of the content offset, whoever made it, synchronously.
  virtual void scrollViewDidScroll(UIScrollView&) {}
  // When a finger has moved far enough to start dragging the content.
  virtual void scrollViewWillBeginDragging(UIScrollView&) {}
  // When the finger lifts, with the release velocity; the target is where the content will
  // come to rest, and the delegate may move it.
  virtual void scrollViewWillEndDraggingWithVelocityTargetContentOffset(UIScrollView&,
                                                                        CGPoint /*velocity*/,
                                                                        CGPoint* /*target*/) {}
  // After the finger lifted; `decelerate` tells whether the content keeps moving.
  virtual void scrollViewDidEndDraggingWillDecelerate(UIScrollView&, bool /*decelerate*/) {}
  // When the content starts moving on by itself after a drag.
  virtual void scrollViewWillBeginDecelerating(UIScrollView&) {}
  // When that movement has come to rest.
  virtual void scrollViewDidEndDecelerating(UIScrollView&) {}
  // When an animated setContentOffsetAnimated (or a scroll to a row) has arrived.
  virtual void scrollViewDidEndScrollingAnimation(UIScrollView&) {}
};

// A view whose bounds origin (the content offset) moves over a larger content.
//
// User scrolling follows the platform's order: a touch that reaches the scroll view through
// the responder chain and moves more than kDragThreshold points becomes a drag
// (scrollViewWillBeginDragging:, then the offset follows the finger with scrollViewDidScroll:
// on every move, rubber-banded past the ends of the range when bouncing); on release the
// velocity of the last 0.1 s decides whether the content decelerates (willEndDragging:,
// didEndDragging:willDecelerate:, then willBeginDecelerating:, scrollViewDidScroll: on every
// 60 Hz frame and didEndDecelerating: at rest, springing back into the range if it is past an
// end). A touch down while the content is moving catches it where it is and drags it at once.
// The drag starts from the touch-down point, so the content catches up with the finger at the
// first move of the drag.
//
// The same steps are open to tests and the demo without a finger: beginUserDrag(),
// userDragTo(offset), endUserDrag(velocity) take the touch handling's own path.
//
// Content inset adjustment: in this stand-in the only automatic insets are a controller's
// bars (its top and bottom layout guide lengths) when the scroll view is that controller's
// root view. Automatic and always add them; scrollable axes adds them only while the content
// scrolls vertically; never adds nothing. A scroll view inside another view gets none.
class UIScrollView : public UIView {
 public:
  static std::shared_ptr<UIScrollView> init();
  static std::shared_ptr<UIScrollView> initWithFrame(CGRect frame);
  ~UIScrollView() override;

  // How far a finger must move before a touch becomes a drag.
  static constexpr double kDragThreshold = 10;
  // Below this release speed a drag ends without decelerating.
  static constexpr double kMinimumDecelerationSpeed = 10;
  // Release speeds are capped, as a finger can only be so quick.
  static constexpr double kMaximumReleaseSpeed = 8000;
  static constexpr double kScrollAnimationDuration = 0.3;
  static constexpr double kFrameInterval = 1.0 / 60.0;

  // The content offset is the bounds origin. Setting it does not clamp, as on the platform;
  // a value that is not a finite number is refused with a log line.
  CGPoint contentOffset() const { return bounds().origin; }
  void setContentOffset(CGPoint offset);
  // Animated: moves there over kScrollAnimationDuration on the main run loop's clock, one
  // 60 Hz frame at a time, then scrollViewDidEndScrollingAnimation:. Either way a running
  // animation or deceleration stops first, without its end callback.
  void setContentOffsetAnimated(CGPoint offset, bool animated);

  // Changing the content size while nothing moves the content brings an offset that has
  // fallen outside the new range back into it, as the platform does.
  CGSize contentSize() const { return contentSize_; }
  void setContentSize(CGSize size);
  UIEdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(UIEdgeInsets insets);
  UIEdgeInsets scrollIndicatorInsets() const { return scrollIndicatorInsets_; }
  void setScrollIndicatorInsets(UIEdgeInsets insets) { scrollIndicatorInsets_ = insets; }

  // Whether the operation exists on the running platform; tests switch it off to model an
  // older platform, where calling the setter is an unrecognized-selector exception.
  static bool respondsToSetContentInsetAdjustmentBehavior();
  static void setContentInsetAdjustmentBehaviorAvailable(bool available);
  UIScrollViewContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior() const {
    return adjustmentBehavior_;
  }
  void setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentBehavior behavior);
  // The content inset plus the automatic insets the behaviour adds (see the class comment).
  UIEdgeInsets adjustedContentInset() const;

  // The scroll range. Vertically from -top to max(content height + bottom - bounds height,
  // -top), with the adjusted insets; horizontally likewise.
  CGPoint minimumContentOffset() const;
  CGPoint maximumContentOffset() const;

  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  // Whether a drag moves the content vertically even when it fits.
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool value) { alwaysBounceVertical_ = value; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled);

  // A finger is down on the content (also during a simulated drag).
  bool isTracking() const { return tracking_; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }

  std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::weak_ptr<UIScrollViewDelegate>& delegate) { delegate_ = delegate; }

  // User scrolling without a finger, along the touch handling's own path. beginUserDrag()
  // starts a drag where the content is (catching a moving content); userDragTo() takes the
  // offset the finger asks for, before rubber-banding (inside the range that is the offset
  // itself); endUserDrag() releases with a velocity in points per second of content offset
  // (positive: the offset keeps growing). Calls out of order are ignored.
  void beginUserDrag();
  void userDragTo(CGPoint requestedOffset);
  void endUserDrag(CGPoint velocity);

  void setBounds(CGRect bounds) override;
  void touchesBeganWithEvent(const UITouchList& touches, const UIEvent& event) override;
  void touchesMovedWithEvent(const UITouchList& touches, const UIEvent& event) override;
  void touchesEndedWithEvent(const UITouchList& touches, const UIEvent& event) override;
  void touchesCancelledWithEvent(const UITouchList& touches, const UIEvent& event) override;

 protected:
  UIScrollView();

  // Runs after every change of the content offset; the base tells the delegate. Subclasses
  // update their content first, then call the base.
  virtual void contentOffsetDidChange();
  // The touch that may become a drag, as subclasses see it (points in this view's coordinates,
  // that is in content coordinates): it went down, it became a drag (or moved too far to be a
  // tap on a view that cannot scroll), it ended as a tap, or it was cancelled.
  virtual void touchTrackingDidBegin(CGPoint point);
  virtual void touchTrackingDidStopBeingTap();
  virtual void touchTrackingDidEndAsTap(CGPoint point);

 private:
  bool canScrollVertically() const;
  bool canScrollHorizontally() const;
  bool isInsideScrollRange(CGPoint offset) const;
  bool isMovingByItself() const { return decelerating_ || animating_; }
  UIEdgeInsets automaticInsets() const;
  void stopMovingByItself();
  void startFrameTimer();
  void stopFrameTimer();
  void frameTimerFired();
  void animationFrame(double now);
  void decelerationFrame(double now);
  void startDeceleration(CGPoint target);
  void finishDeceleration();
  CGPoint rubberBanded(CGPoint requestedOffset) const;
  CGPoint requestedOffsetShowing(CGPoint offset) const;
  void endTouchTracking();

  CGSize contentSize_;
  UIEdgeInsets contentInset_;
  UIEdgeInsets scrollIndicatorInsets_;
  UIScrollViewContentInsetAdjustmentBehavior adjustmentBehavior_ =
      UIScrollViewContentInsetAdjustmentAutomatic;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool scrollEnabled_ = true;
  std::weak_ptr<UIScrollViewDelegate> delegate_;

  bool tracking_ = false;
  bool dragging_ = false;
  bool decelerating_ = false;
  bool animating_ = false;

  // The touch being tracked, where it went down (window coordinates) and the finger's path.
  std::weak_ptr<UITouch> trackedTouch_;
  CGPoint touchStart_;
  bool touchIsTap_ = false;
  UIScrollViewVelocityTracker velocityTracker_;
  // The unbanded offset at the start of the drag, which the finger's translation moves.
  CGPoint dragStartOffset_;

  // The 60 Hz frames of an animation or a deceleration.
  std::shared_ptr<NSTimer> frameTimer_;
  double animationStartTime_ = 0;
  CGPoint animationFrom_;
  CGPoint animationTo_;
  UIScrollViewDecelerationAxis decelerationX_;
  UIScrollViewDecelerationAxis decelerationY_;
  bool deceleratesX_ = false;
  bool deceleratesY_ = false;
};
