/*
 * Lets a view report touches as control events: an action is registered with a mask of event bits,
 * and a send runs the actions whose mask shares a bit with it. The touch overrides drive the
 * private flags, from which state() makes its bits.
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/UIView.h"

// Single bits, so one registration can cover several events: touch-up-inside with touch-cancel is
// 64 + 256 = 320.
enum UIControlEvents : unsigned {
  UIControlEventTouchDown = 1u << 0,
  UIControlEventTouchUpInside = 1u << 6,
  UIControlEventTouchUpOutside = 1u << 7,
  UIControlEventTouchCancel = 1u << 8,
  UIControlEventValueChanged = 1u << 12,
  UIControlEventEditingDidBegin = 1u << 16,
  UIControlEventEditingChanged = 1u << 17,
  UIControlEventEditingDidEnd = 1u << 18,
  UIControlEventEditingDidEndOnExit = 1u << 19,
};

// Normal is the absence of bits, so compare with it instead of masking; highlighted and disabled
// together give 3.
enum UIControlState : unsigned {
  UIControlStateNormal = 0,
  UIControlStateHighlighted = 1u << 0,
  UIControlStateDisabled = 1u << 1,
  UIControlStateSelected = 1u << 2,
};

// A view that turns touches into actions for control events. Targets are not owned.
class UIControl : public UIView {
 public:
  template <class T>
  void addTargetActionForControlEvents(const std::shared_ptr<T>& target, void (T::*action)(),
                                       unsigned events) {
    // A strong capture would keep the target alive, in a cycle if it owns the control. The lock
    // holds it just for the call.
    std::weak_ptr<T> weakTarget = target;
    addActionForControlEvents(
        [weakTarget, action] {
          if (auto strong = weakTarget.lock()) ((*strong).*action)();
        },
        events);
  }
  void addActionForControlEvents(std::function<void()> action, unsigned events);
  void sendActionsForControlEvents(unsigned events);

  bool isEnabled() const { return enabled_; }
  // Read when a touch begins, so a touch already tracked still runs to its end event after
  // disabling.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isHighlighted() const { return highlighted_; }
  unsigned state() const;

  void touchesBeganWithEvent(const UITouchList& touches, const UIEvent& event) override;
  void touchesMovedWithEvent(const UITouchList& touches, const UIEvent& event) override;
  void touchesEndedWithEvent(const UITouchList& touches, const UIEvent& event) override;
  void touchesCancelledWithEvent(const UITouchList& touches, const UIEvent& event) override;

 protected:
  UIControl() = default;
  // An override has to pass the value on to this one, since state() reads the private
  // highlighted_.
  virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

 private:
  // A touch still counts as inside this far outside the bounds, as on the platform.
  static constexpr double kTouchSlop = 70;
  bool isTouchInside(const UITouch& touch) const;

  // Event mask and action, run in order of registration; an action registered twice runs twice.
  std::vector<std::pair<unsigned, std::function<void()>>> actions_;
  bool enabled_ = true;
  bool highlighted_ = false;
  bool tracking_ = false;
};
