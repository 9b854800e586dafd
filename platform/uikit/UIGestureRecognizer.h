#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UITouch.h"

class UIView;

enum UIGestureRecognizerState : int {
  UIGestureRecognizerStatePossible = 0,
  UIGestureRecognizerStateBegan = 1,
  UIGestureRecognizerStateChanged = 2,
  UIGestureRecognizerStateEnded = 3,
  UIGestureRecognizerStateCancelled = 4,
  UIGestureRecognizerStateFailed = 5,
};

// Watches the touches that reach its view's subtree. When it recognizes its gesture (state
// Began) it takes the touches over: the window cancels them for the view that was hit, and the
// recognizer's actions run on each state change until the gesture ends.
class UIGestureRecognizer : public NSObject {
 public:
  std::shared_ptr<UIView> view() const { return view_.lock(); }
  UIGestureRecognizerState state() const { return state_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  // The target is not owned; its action runs while it lives.
  template <class T>
  void addTargetAction(const std::shared_ptr<T>& target, void (T::*action)(UIGestureRecognizer&)) {
    std::weak_ptr<T> weakTarget = target;
    actions_.push_back([weakTarget, action](UIGestureRecognizer& recognizer) {
      if (auto strong = weakTarget.lock()) ((*strong).*action)(recognizer);
    });
  }
  void addAction(std::function<void(UIGestureRecognizer&)> action) {
    actions_.push_back(std::move(action));
  }

  // Where the gesture's first touch is now, in a view's coordinates (null: the window's).
  CGPoint locationInView(const UIView* view) const;

  // Fed by the window.
  virtual void touchesBeganWithEvent(const UITouchList& touches, const UIEvent& event);
  virtual void touchesMovedWithEvent(const UITouchList& touches, const UIEvent& event);
  virtual void touchesEndedWithEvent(const UITouchList& touches, const UIEvent& event);
  virtual void touchesCancelledWithEvent(const UITouchList& touches, const UIEvent& event);
  // Back to Possible after a touch sequence.
  virtual void reset();

 protected:
  UIGestureRecognizer() = default;
  void setState(UIGestureRecognizerState state);
  std::shared_ptr<UITouch> firstTouch() const { return touch_.lock(); }

 private:
  friend class UIView;
  void setView(const std::shared_ptr<UIView>& view) { view_ = view; }

  std::weak_ptr<UIView> view_;
  std::weak_ptr<UITouch> touch_;
  UIGestureRecognizerState state_ = UIGestureRecognizerStatePossible;
  bool enabled_ = true;
  std::vector<std::function<void(UIGestureRecognizer&)>> actions_;
};

// A pan that starts at the left edge of its view: the platform's back gesture.
class UIScreenEdgePanGestureRecognizer final : public UIGestureRecognizer {
 public:
  static std::shared_ptr<UIScreenEdgePanGestureRecognizer> init();

  // How far from the edge a touch may start.
  static constexpr double kEdgeWidth = 20;
  // How far the finger must move, mostly sideways, before the pan begins.
  static constexpr double kHysteresis = 10;

  // Movement since the touch began, and speed in points per second, in a view's coordinates.
  CGPoint translationInView(const UIView* view) const;
  CGPoint velocityInView(const UIView* view) const;

  void touchesBeganWithEvent(const UITouchList& touches, const UIEvent& event) override;
  void touchesMovedWithEvent(const UITouchList& touches, const UIEvent& event) override;
  void touchesEndedWithEvent(const UITouchList& touches, const UIEvent& event) override;
  void reset() override;

 private:
  UIScreenEdgePanGestureRecognizer() = default;
  void track(const UITouch& touch);

  CGPoint start_;
  CGPoint last_;
  double lastTime_ = 0;
  CGPoint velocity_;
};
