/*
 * Scrolls content by moving the bounds origin, driven by direct calls, by a finger or by timed
 * frames. Offset changes meet in setBounds, which calls contentOffsetDidChange and through it the
 * delegate, synchronously. The touch handlers follow one tracked touch and feed beginUserDrag,
 * userDragTo and endUserDrag, which take effect only in that order; the release then decides
 * between rest and deceleration. Animations and decelerations share one repeating timer, and
 * starting a new movement first stops the running one. Delegates may start or stop movements from
 * inside a callback, so the order of state changes and callbacks matters throughout.
 */
#include "platform/uikit/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIViewController.h"

namespace {

// Shared by all scroll views in the process, so switching it off also removes the automatic insets
// of views that already exist.
bool gContentInsetAdjustmentBehaviorAvailable = true;

// Applies to one axis and keeps the sign: 9 becomes 0, -500 stays, 12000 becomes 8000. A speed
// that is not finite also becomes 0, so it never reaches the deceleration.
double limitSpeed(double speed) {
  if (!std::isfinite(speed) || std::fabs(speed) < UIScrollView::kMinimumDecelerationSpeed) {
    return 0;
  }
  return std::clamp(speed, -UIScrollView::kMaximumReleaseSpeed, UIScrollView::kMaximumReleaseSpeed);
}

}  // namespace

UIScrollView::UIScrollView() {
  setClipsToBounds(true);
}

// The run loop would keep firing a repeating timer after the view is gone, so it is invalidated
// here.
UIScrollView::~UIScrollView() {
  if (frameTimer_) frameTimer_->invalidate();
}

std::shared_ptr<UIScrollView> UIScrollView::init() {
  return initWithFrame(CGRectZero);
}

std::shared_ptr<UIScrollView> UIScrollView::initWithFrame(CGRect frame) {
  std::shared_ptr<UIScrollView> view(new UIScrollView());
  view->initWithFrameSteps(frame);
  return view;
}

// ---- Offset, size and insets

void UIScrollView::setContentOffset(CGPoint offset) {
  if (!CGPointIsFinite(offset)) {
    NSLog("UIScrollView: ignoring a content offset that is not a number: " +
          NSStringFromCGPoint(offset));
    return;
  }
  // Only the origin changes; going through the virtual setBounds gives this path the same change
  // notification as a direct bounds change.
  CGRect b = bounds();
  b.origin = offset;
  setBounds(b);
}

void UIScrollView::setBounds(CGRect bounds) {
  // Read before the base call overwrites it. Comparing afterwards means that a change of size
  // alone, or setting the same offset again, notifies nobody.
  CGPoint oldOffset = contentOffset();
  UIView::setBounds(bounds);
  if (contentOffset() != oldOffset) contentOffsetDidChange();
}

void UIScrollView::contentOffsetDidChange() {
  if (auto delegate = delegate_.lock()) delegate->scrollViewDidScroll(*this);
}

void UIScrollView::setContentOffsetAnimated(CGPoint offset, bool animated) {
  if (!CGPointIsFinite(offset)) {
    NSLog("UIScrollView: ignoring a content offset that is not a number: " +
          NSStringFromCGPoint(offset));
    return;
  }
  // Comes after the finite check, so a refused offset leaves a running movement alone.
  stopMovingByItself();
  if (!animated) {
    setContentOffset(offset);
    return;
  }
  // Already there: no animation starts, so scrollViewDidEndScrollingAnimation is not called
  // either.
  if (offset == contentOffset()) return;
  animating_ = true;
  animationStartTime_ = NSRunLoop::mainRunLoop().currentTime();
  animationFrom_ = contentOffset();
  animationTo_ = offset;
  startFrameTimer();
}

void UIScrollView::setContentSize(CGSize size) {
  if (!std::isfinite(size.width) || !std::isfinite(size.height)) {
    NSLog("UIScrollView: ignoring a content size that is not a number: " +
          NSStringFromCGSize(size));
    return;
  }
  if (size == contentSize_) return;
  contentSize_ = size;
  // A drag, animation or deceleration sets the offset itself, so clamping here would fight it.
  if (tracking_ || dragging_ || isMovingByItself()) return;
  CGPoint offset = contentOffset();
  CGPoint low = minimumContentOffset();
  CGPoint high = maximumContentOffset();
  // With a 400 point high view, no insets and offset 600, shrinking the content height from 1000
  // to 500 lowers the maximum from 600 to 100, and the offset moves to 100.
  CGPoint kept =
      CGPointMake(std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y));
  if (kept != offset) setContentOffset(kept);
}

void UIScrollView::setContentInset(UIEdgeInsets insets) {
  contentInset_ = insets;
}

bool UIScrollView::respondsToSetContentInsetAdjustmentBehavior() {
  return gContentInsetAdjustmentBehaviorAvailable;
}

void UIScrollView::setContentInsetAdjustmentBehaviorAvailable(bool available) {
  gContentInsetAdjustmentBehaviorAvailable = available;
}

void UIScrollView::setContentInsetAdjustmentBehavior(
    UIScrollViewContentInsetAdjustmentBehavior behavior) {
  if (!gContentInsetAdjustmentBehaviorAvailable) {
    NSException::raise(NSInvalidArgumentException,
                       "-[UIScrollView setContentInsetAdjustmentBehavior:]: unrecognized "
                       "selector sent to instance (not on this platform version)");
  }
  adjustmentBehavior_ = behavior;
}

UIEdgeInsets UIScrollView::automaticInsets() const {
  // An older platform has no such adjustment.
  if (!gContentInsetAdjustmentBehaviorAvailable) return UIEdgeInsetsZero;
  if (adjustmentBehavior_ == UIScrollViewContentInsetAdjustmentNever) return UIEdgeInsetsZero;
  auto controller = viewController();
  if (!controller) return UIEdgeInsetsZero;
  // Here the bars count only if the content with its own insets is taller than the view, or if
  // vertical bouncing is forced. The test uses contentInset_ and not the adjusted inset, which is
  // computed from this result.
  if (adjustmentBehavior_ == UIScrollViewContentInsetAdjustmentScrollableAxes) {
    double needed = contentSize_.height + contentInset_.top + contentInset_.bottom;
    if (!(needed > bounds().size.height) && !alwaysBounceVertical_) return UIEdgeInsetsZero;
  }
  return UIEdgeInsetsMake(controller->topLayoutGuide()->length(), 0,
                          controller->bottomLayoutGuide()->length(), 0);
}

UIEdgeInsets UIScrollView::adjustedContentInset() const {
  UIEdgeInsets extra = automaticInsets();
  return UIEdgeInsetsMake(contentInset_.top + extra.top, contentInset_.left + extra.left,
                          contentInset_.bottom + extra.bottom, contentInset_.right + extra.right);
}

CGPoint UIScrollView::minimumContentOffset() const {
  UIEdgeInsets inset = adjustedContentInset();
  return CGPointMake(-inset.left, -inset.top);
}

CGPoint UIScrollView::maximumContentOffset() const {
  UIEdgeInsets inset = adjustedContentInset();
  CGSize size = bounds().size;
  // The second argument of each max keeps the maximum from falling below the minimum, which
  // std::clamp requires of its bounds. With a top inset of 64 and no bottom inset in an 800 point
  // high view, content 300 high gives max(-500, -64) = -64, a range of one point; content 1000
  // high gives 200.
  return CGPointMake(std::max(contentSize_.width + inset.right - size.width, -inset.left),
                     std::max(contentSize_.height + inset.bottom - size.height, -inset.top));
}

bool UIScrollView::isInsideScrollRange(CGPoint offset) const {
  CGPoint low = minimumContentOffset();
  CGPoint high = maximumContentOffset();
  return offset.x >= low.x && offset.x <= high.x && offset.y >= low.y && offset.y <= high.y;
}

bool UIScrollView::canScrollVertically() const {
  if (!scrollEnabled_) return false;
  // Insets alone can open a vertical range: content 700 high in an 800 point view with insets 64
  // and 83 runs from -64 to -17. Content that fits entirely moves only by bouncing, hence the need
  // for both flags.
  return maximumContentOffset().y > minimumContentOffset().y || (alwaysBounceVertical_ && bounces_);
}

bool UIScrollView::canScrollHorizontally() const {
  // Only content wider than the view scrolls sideways: insets alone do not make a table move.
  if (!scrollEnabled_ || !(contentSize_.width > bounds().size.width)) return false;
  return maximumContentOffset().x > minimumContentOffset().x;
}

void UIScrollView::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  // The flag is already false, so endUserDrag finds no scrollable axis and ends the drag without a
  // deceleration.
  if (!enabled && dragging_) endUserDrag(CGPointZero);
}

// ---- Frames of animations and decelerations

void UIScrollView::startFrameTimer() {
  // A valid timer is reused, so two movements never tick side by side.
  if (frameTimer_ && frameTimer_->isValid()) return;
  // The view owns the timer, so a strong capture in its block would form a cycle and the view
  // would never be destroyed.
  std::weak_ptr<UIScrollView> weak = weakSelf<UIScrollView>();
  frameTimer_ =
      NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(kFrameInterval, true, [weak](NSTimer&) {
        if (auto view = weak.lock()) view->frameTimerFired();
      });
}

void UIScrollView::stopFrameTimer() {
  if (!frameTimer_) return;
  // The member is emptied before invalidate(), while the local keeps the timer alive for the call.
  // This may run from inside the timer's own block.
  auto timer = std::move(frameTimer_);
  frameTimer_.reset();
  timer->invalidate();
}

// Calls no delegate method, so an interrupted movement ends without its end callback.
void UIScrollView::stopMovingByItself() {
  animating_ = false;
  decelerating_ = false;
  stopFrameTimer();
}

void UIScrollView::frameTimerFired() {
  // A delegate called during the frame may drop the last outside reference; this one keeps the
  // view alive until the method returns.
  auto keep = selfPtr<UIScrollView>();
  double now = NSRunLoop::mainRunLoop().currentTime();
  if (animating_) {
    animationFrame(now);
  } else if (decelerating_) {
    decelerationFrame(now);
  } else {
    stopFrameTimer();
  }
}

void UIScrollView::animationFrame(double now) {
  // Position follows the clock and not a frame count, so late frames skip ahead instead of
  // stretching the animation. The limit below is about 0.2917 s: frame 17 at 0.2833 s still
  // interpolates, frame 18 at 0.3 s finishes.
  double elapsed = now - animationStartTime_;
  // The last frame lands on the target; half a frame of slack absorbs the clock's rounding.
  if (elapsed >= kScrollAnimationDuration - kFrameInterval / 2) {
    // The state is final before the callbacks, so one of them may start a new movement.
    animating_ = false;
    stopFrameTimer();
    setContentOffset(animationTo_);
    if (auto delegate = delegate_.lock()) delegate->scrollViewDidEndScrollingAnimation(*this);
    return;
  }
  // The eased fraction scales the distance: at 0.5, going from 100 to 300 gives 200.
  double t = UIViewAnimationEaseInOut(std::clamp(elapsed / kScrollAnimationDuration, 0.0, 1.0));
  setContentOffset(CGPointMake(animationFrom_.x + (animationTo_.x - animationFrom_.x) * t,
                               animationFrom_.y + (animationTo_.y - animationFrom_.y) * t));
}

void UIScrollView::decelerationFrame(double now) {
  // An axis that does not decelerate keeps its current offset and counts as at rest, so the
  // movement ends once the participating axes have stopped.
  CGPoint offset = contentOffset();
  if (deceleratesX_) offset.x = decelerationX_.advanceTo(now);
  if (deceleratesY_) offset.y = decelerationY_.advanceTo(now);
  bool atRest = (!deceleratesX_ || decelerationX_.isAtRest()) &&
                (!deceleratesY_ || decelerationY_.isAtRest());
  if (!atRest) {
    setContentOffset(offset);
    return;
  }
  // Cleared before the last offset change, whose callback may already start a new movement.
  decelerating_ = false;
  stopFrameTimer();
  setContentOffset(offset);
  if (auto delegate = delegate_.lock()) delegate->scrollViewDidEndDecelerating(*this);
}

// ---- User scrolling

CGPoint UIScrollView::rubberBanded(CGPoint requested) const {
  CGPoint current = contentOffset();
  CGPoint low = minimumContentOffset();
  CGPoint high = maximumContentOffset();
  CGSize size = bounds().size;
  // Inside the range the value passes unchanged. Past an end, the excess is shortened by the
  // rubber band function, or cut off entirely when bouncing is off.
  auto band = [this](double value, double lowEnd, double highEnd, double dimension) {
    if (value < lowEnd) {
      return bounces_ ? lowEnd - UIScrollViewRubberBandDistance(lowEnd - value, dimension) : lowEnd;
    }
    if (value > highEnd) {
      return bounces_ ? highEnd + UIScrollViewRubberBandDistance(value - highEnd, dimension)
                      : highEnd;
    }
    return value;
  };
  // An axis that cannot scroll stays where it is, whatever the finger asks for.
  return CGPointMake(
      canScrollHorizontally() ? band(requested.x, low.x, high.x, size.width) : current.x,
      canScrollVertically() ? band(requested.y, low.y, high.y, size.height) : current.y);
}

CGPoint UIScrollView::requestedOffsetShowing(CGPoint offset) const {
  // Inverse of rubberBanded: it finds the request that would show this offset. Without bouncing no
  // band was applied, so there is nothing to undo.
  if (!bounces_) return offset;
  CGPoint low = minimumContentOffset();
  CGPoint high = maximumContentOffset();
  CGSize size = bounds().size;
  auto unband = [](double value, double lowEnd, double highEnd, double dimension) {
    if (value < lowEnd) return lowEnd - UIScrollViewRubberBandOvershoot(lowEnd - value, dimension);
    if (value > highEnd) {
      return highEnd + UIScrollViewRubberBandOvershoot(value - highEnd, dimension);
    }
    return value;
  };
  return CGPointMake(unband(offset.x, low.x, high.x, size.width),
                     unband(offset.y, low.y, high.y, size.height));
}

void UIScrollView::beginUserDrag() {
  if (dragging_) return;
  auto keep = selfPtr<UIScrollView>();
  stopMovingByItself();
  tracking_ = true;
  dragging_ = true;
  // Content caught past an end is already shown banded. Using the shown offset as the start would
  // band it a second time and make it jump at the first move.
  dragStartOffset_ = requestedOffsetShowing(contentOffset());
  if (auto delegate = delegate_.lock()) delegate->scrollViewWillBeginDragging(*this);
}

void UIScrollView::userDragTo(CGPoint requestedOffset) {
  if (!dragging_ || !CGPointIsFinite(requestedOffset)) return;
  setContentOffset(rubberBanded(requestedOffset));
}

void UIScrollView::endUserDrag(CGPoint velocity) {
  if (!dragging_) return;
  auto keep = selfPtr<UIScrollView>();
  tracking_ = false;
  bool horizontal = canScrollHorizontally();
  bool vertical = canScrollVertically();
  // An axis that cannot scroll gets no speed, so the delegate sees 0 for it.
  velocity =
      CGPointMake(horizontal ? limitSpeed(velocity.x) : 0, vertical ? limitSpeed(velocity.y) : 0);

  // Where the content would come to rest: the projected position inside the range, or the
  // nearest end when it is past one (the spring brings it back there).
  CGPoint offset = contentOffset();
  CGPoint low = minimumContentOffset();
  CGPoint high = maximumContentOffset();
  auto restingPlace = [](double position, double speed, double lowEnd, double highEnd) {
    if (position < lowEnd || position > highEnd) return std::clamp(position, lowEnd, highEnd);
    return std::clamp(UIScrollViewDecelerationAxis::projectedRestingPosition(position, speed),
                      lowEnd, highEnd);
  };
  CGPoint proposed = offset;
  if (horizontal) proposed.x = restingPlace(offset.x, velocity.x, low.x, high.x);
  if (vertical) proposed.y = restingPlace(offset.y, velocity.y, low.y, high.y);
  CGPoint target = proposed;
  if (auto delegate = delegate_.lock()) {
    delegate->scrollViewWillEndDraggingWithVelocityTargetContentOffset(*this, velocity, &target);
  }
  // The delegate writes through the pointer, so a target that is not finite is replaced by the
  // proposed one.
  if (!CGPointIsFinite(target)) target = proposed;

  // A target the delegate moved is reached by the velocity that rests there.
  auto startSpeed = [](double position, double speed, double lowEnd, double highEnd,
                       double proposedEnd, double wanted) {
    // Speed is recomputed only for a changed target and a start inside the range; from outside,
    // the spring has to bring the content back first. An unchanged target keeps the release speed,
    // so a fast flick still reaches the end with its full speed.
    bool inside = position >= lowEnd && position <= highEnd;
    if (inside && wanted != proposedEnd) {
      return UIScrollViewDecelerationAxis::velocityToRestAt(position, wanted);
    }
    return speed;
  };
  double speedX =
      horizontal ? startSpeed(offset.x, velocity.x, low.x, high.x, proposed.x, target.x) : 0;
  double speedY =
      vertical ? startSpeed(offset.y, velocity.y, low.y, high.y, proposed.y, target.y) : 0;
  bool outside = (horizontal && (offset.x < low.x || offset.x > high.x)) ||
                 (vertical && (offset.y < low.y || offset.y > high.y));
  // Being outside is enough even at speed 0: released at -40 with a minimum of 0, the content
  // still has to spring back.
  bool decelerate = outside || std::fabs(speedX) >= kMinimumDecelerationSpeed ||
                    std::fabs(speedY) >= kMinimumDecelerationSpeed;

  dragging_ = false;
  if (decelerate) {
    // Set up before the callback, so a delegate that moves the content itself (an animated
    // offset) stops this deceleration instead of being overridden by it.
    double now = NSRunLoop::mainRunLoop().currentTime();
    deceleratesX_ = horizontal;
    deceleratesY_ = vertical;
    if (horizontal) decelerationX_.start(now, offset.x, speedX, low.x, high.x, bounces_);
    if (vertical) decelerationY_.start(now, offset.y, speedY, low.y, high.y, bounces_);
    decelerating_ = true;
  }
  auto delegate = delegate_.lock();
  if (delegate) delegate->scrollViewDidEndDraggingWillDecelerate(*this, decelerate);
  // The callback may have stopped the deceleration, for instance by setting an animated offset.
  // The flag is tested again after the next callback for the same reason, and the timer starts
  // only if the movement survived both.
  if (!decelerate || !decelerating_) return;
  if (delegate) delegate->scrollViewWillBeginDecelerating(*this);
  if (decelerating_) startFrameTimer();
}

// ---- Touches

void UIScrollView::touchTrackingDidBegin(CGPoint) {}
void UIScrollView::touchTrackingDidStopBeingTap() {}
void UIScrollView::touchTrackingDidEndAsTap(CGPoint) {}

// Leaves dragging_ alone, because the callers read it next to choose between ending a drag and
// ending a tap.
void UIScrollView::endTouchTracking() {
  trackedTouch_.reset();
  touchIsTap_ = false;
  tracking_ = false;
}

void UIScrollView::touchesBeganWithEvent(const UITouchList& touches, const UIEvent&) {
  // One finger scrolls; others that land meanwhile are ignored.
  if (touches.empty() || trackedTouch_.lock()) return;
  auto keep = selfPtr<UIScrollView>();
  // A drag without a finger (simulated, or one whose touch vanished) ends first.
  if (dragging_) endUserDrag(CGPointZero);
  const auto& touch = touches.front();
  trackedTouch_ = touch;
  // Window coordinates, because the view's own coordinates shift with the content offset and would
  // distort the finger's translation.
  touchStart_ = touch->locationInWindow();
  velocityTracker_.reset(touch->timestamp(), touchStart_);
  // Must be read before the next line clears the flags it is computed from.
  bool caught = isMovingByItself();
  stopMovingByItself();
  tracking_ = true;
  if (caught && (canScrollVertically() || canScrollHorizontally())) {
    // Catching moving content is already a drag, never a tap on what lies under the finger.
    touchIsTap_ = false;
    beginUserDrag();
    return;
  }
  touchIsTap_ = true;
  touchTrackingDidBegin(touch->locationInView(this));
}

void UIScrollView::touchesMovedWithEvent(const UITouchList& touches, const UIEvent&) {
  auto tracked = trackedTouch_.lock();
  // Events without the tracked touch are ignored, so a second finger neither moves nor ends the
  // drag.
  if (!tracked || std::find(touches.begin(), touches.end(), tracked) == touches.end()) return;
  auto keep = selfPtr<UIScrollView>();
  CGPoint location = tracked->locationInWindow();
  velocityTracker_.addSample(tracked->timestamp(), location);
  CGPoint translation = CGPointMake(location.x - touchStart_.x, location.y - touchStart_.y);
  if (!dragging_) {
    // The distance is measured in a straight line and must exceed the threshold: a move of (6, 8)
    // is exactly 10 and is still a tap.
    if (std::hypot(translation.x, translation.y) <= kDragThreshold) return;
    if (touchIsTap_) {
      touchIsTap_ = false;
      touchTrackingDidStopBeingTap();
    }
    if (!canScrollVertically() && !canScrollHorizontally()) return;
    beginUserDrag();
  }
  // Measured from the touch-down point and not from the last move, so errors do not add up. A
  // finger 30 points up from where it landed, with a start offset of 100, asks for 130.
  userDragTo(CGPointMake(dragStartOffset_.x - translation.x, dragStartOffset_.y - translation.y));
}

void UIScrollView::touchesEndedWithEvent(const UITouchList& touches, const UIEvent&) {
  auto tracked = trackedTouch_.lock();
  if (!tracked || std::find(touches.begin(), touches.end(), tracked) == touches.end()) return;
  auto keep = selfPtr<UIScrollView>();
  velocityTracker_.addSample(tracked->timestamp(), tracked->locationInWindow());
  // Copied first, because endTouchTracking() clears it.
  bool tap = touchIsTap_;
  endTouchTracking();
  if (dragging_) {
    // The content moves against the finger.
    CGPoint finger = velocityTracker_.velocity();
    endUserDrag(CGPointMake(-finger.x, -finger.y));
  } else if (tap) {
    touchTrackingDidEndAsTap(tracked->locationInView(this));
  }
}

void UIScrollView::touchesCancelledWithEvent(const UITouchList& touches, const UIEvent&) {
  auto tracked = trackedTouch_.lock();
  if (!tracked || std::find(touches.begin(), touches.end(), tracked) == touches.end()) return;
  auto keep = selfPtr<UIScrollView>();
  bool tap = touchIsTap_;
  endTouchTracking();
  if (dragging_) {
    // A cancelled drag is released at zero speed, so it does not coast but still springs back when
    // it is past an end of a scrollable axis.
    endUserDrag(CGPointZero);
  } else if (tap) {
    touchTrackingDidStopBeingTap();
  }
}
