/*
 * Follows a touch sequence through tracking_ and highlighted_ and turns its phases into control
 * events. Tracking starts only when a touch begins on an enabled control; the later phases do
 * nothing without it, and the last one clears both flags before any action runs.
 */
#include "platform/uikit/UIControl.h"

#include "platform/uikit/UITouch.h"

void UIControl::addActionForControlEvents(std::function<void()> action, unsigned events) {
  if (action && events) actions_.emplace_back(events, std::move(action));
}

void UIControl::sendActionsForControlEvents(unsigned events) {
  // An action may release the last other reference to this control or register further actions.
  // The extra reference and the copied list keep the loop valid; an action added meanwhile first
  // runs at the next send.
  auto keep = shared_from_this();
  auto actions = actions_;
  for (auto& [mask, action] : actions) {
    if (mask & events) action();
  }
}

unsigned UIControl::state() const {
  unsigned s = UIControlStateNormal;
  if (highlighted_) s |= UIControlStateHighlighted;
  if (!enabled_) s |= UIControlStateDisabled;
  return s;
}

bool UIControl::isTouchInside(const UITouch& touch) const {
  CGPoint p = touch.locationInView(this);
  // A negative inset grows the rectangle: bounds from 0 to 100 accept positions from -70 to 170.
  return CGRectContainsPoint(CGRectInset(bounds(), -kTouchSlop, -kTouchSlop), p);
}

void UIControl::touchesBeganWithEvent(const UITouchList& touches, const UIEvent&) {
  if (!enabled_ || touches.empty()) return;
  tracking_ = true;
  setHighlighted(true);
  sendActionsForControlEvents(UIControlEventTouchDown);
}

void UIControl::touchesMovedWithEvent(const UITouchList& touches, const UIEvent&) {
  if (!tracking_ || touches.empty()) return;
  setHighlighted(isTouchInside(*touches.front()));
}

void UIControl::touchesEndedWithEvent(const UITouchList& touches, const UIEvent&) {
  if (!tracking_ || touches.empty()) return;
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(isTouchInside(*touches.front()) ? UIControlEventTouchUpInside
                                                              : UIControlEventTouchUpOutside);
}

void UIControl::touchesCancelledWithEvent(const UITouchList&, const UIEvent&) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(UIControlEventTouchCancel);
}
