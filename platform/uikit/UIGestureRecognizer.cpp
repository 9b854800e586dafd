/*
 * Runs the state machine of gesture recognizers. The base class holds on to the first touch, keeps
 * the state and calls the actions; the edge pan measures that touch and moves from Possible to
 * Began, Changed and Ended, or to Failed. A Failed state and a living first touch last until
 * reset(), so it has to run between touch sequences.
 */
#include "platform/uikit/UIGestureRecognizer.h"

#include <cmath>

#include "platform/uikit/UIView.h"

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
  // The touch is held weakly, so the zero point is also the answer once it has gone away.
  auto touch = touch_.lock();
  return touch ? touch->locationInView(view) : CGPointZero;
}

void UIGestureRecognizer::touchesBeganWithEvent(const UITouchList& touches, const UIEvent&) {
  // Later fingers do not replace the first touch while it lives.
  if (!touch_.lock() && !touches.empty()) touch_ = touches.front();
}

void UIGestureRecognizer::touchesMovedWithEvent(const UITouchList&, const UIEvent&) {}

void UIGestureRecognizer::touchesEndedWithEvent(const UITouchList&, const UIEvent&) {
  // Began and Changed are left alone here: a subclass that gets that far must set Ended itself.
  if (state_ == UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateFailed);
}

void UIGestureRecognizer::touchesCancelledWithEvent(const UITouchList&, const UIEvent&) {
  // Actions have heard of a gesture that began, so they are told of its cancelling; a gesture
  // still Possible fails silently.
  if (state_ == UIGestureRecognizerStateBegan || state_ == UIGestureRecognizerStateChanged) {
    setState(UIGestureRecognizerStateCancelled);
  } else {
    setState(UIGestureRecognizerStateFailed);
  }
}

void UIGestureRecognizer::reset() {
  state_ = UIGestureRecognizerStatePossible;
  touch_.reset();
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
  state_ = state;
  if (state == UIGestureRecognizerStatePossible || state == UIGestureRecognizerStateFailed) return;
  // An action may release this recognizer or add actions, so both it and the list are held for the
  // loop.
  auto keep = shared_from_this();
  auto actions = actions_;
  for (auto& action : actions)
    action(*this);
}

std::shared_ptr<UIScreenEdgePanGestureRecognizer> UIScreenEdgePanGestureRecognizer::init() {
  return std::shared_ptr<UIScreenEdgePanGestureRecognizer>(new UIScreenEdgePanGestureRecognizer());
}

CGPoint UIScreenEdgePanGestureRecognizer::translationInView(const UIView*) const {
  return CGPointMake(last_.x - start_.x, last_.y - start_.y);
}

CGPoint UIScreenEdgePanGestureRecognizer::velocityInView(const UIView*) const {
  return velocity_;
}

void UIScreenEdgePanGestureRecognizer::track(const UITouch& touch) {
  CGPoint p = touch.locationInView(view().get());
  double dt = touch.timestamp() - lastTime_;
  // Two samples with one timestamp would divide by zero, so the previous velocity stays. Moving 8
  // points in 0.016 seconds gives 500 points per second.
  if (dt > 0) velocity_ = CGPointMake((p.x - last_.x) / dt, (p.y - last_.y) / dt);
  last_ = p;
  lastTime_ = touch.timestamp();
}

void UIScreenEdgePanGestureRecognizer::touchesBeganWithEvent(const UITouchList& touches,
                                                             const UIEvent& event) {
  // Asked before the base call, which may store the touch and make the first finger look like a
  // second.
  bool first = !firstTouch();
  UIGestureRecognizer::touchesBeganWithEvent(touches, event);
  auto touch = firstTouch();
  if (!touch) return;
  if (!first) {
    // A second finger: not an edge pan.
    if (state() == UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateFailed);
    return;
  }
  start_ = last_ = touch->locationInView(view().get());
  lastTime_ = touch->timestamp();
  velocity_ = CGPointZero;
  // The limit itself counts as the edge: a start at x 20 goes on, one at 20.5 fails.
  if (start_.x > kEdgeWidth) setState(UIGestureRecognizerStateFailed);
}

void UIScreenEdgePanGestureRecognizer::touchesMovedWithEvent(const UITouchList&, const UIEvent&) {
  auto touch = firstTouch();
  if (!touch || state() == UIGestureRecognizerStateFailed) return;
  track(*touch);
  double dx = last_.x - start_.x;
  double dy = last_.y - start_.y;
  if (state() == UIGestureRecognizerStatePossible) {
    // The vertical test comes first: dx 12 with dy 15 fails although dx is past the threshold,
    // while dx 15 with dy 12 begins the pan. A move to the left stays Possible, since dx is
    // signed.
    if (std::fabs(dy) > kHysteresis && std::fabs(dy) > std::fabs(dx)) {
      setState(UIGestureRecognizerStateFailed);
    } else if (dx > kHysteresis) {
      setState(UIGestureRecognizerStateBegan);
    }
  } else if (state() == UIGestureRecognizerStateBegan ||
             state() == UIGestureRecognizerStateChanged) {
    setState(UIGestureRecognizerStateChanged);
  }
}

void UIScreenEdgePanGestureRecognizer::touchesEndedWithEvent(const UITouchList& touches,
                                                             const UIEvent& event) {
  auto touch = firstTouch();
  // The lifting position is taken in before the state changes, so actions run for Ended read the
  // final translation and velocity.
  if (touch) track(*touch);
  if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged) {
    setState(UIGestureRecognizerStateEnded);
    return;
  }
  UIGestureRecognizer::touchesEndedWithEvent(touches, event);
}

void UIScreenEdgePanGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  start_ = last_ = velocity_ = CGPointZero;
  lastTime_ = 0;
}
