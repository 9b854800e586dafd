#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIView.h"

class UIViewController;
class UIGestureRecognizer;
class UITouch;

// A window: the root of a view tree, showing its root view controller's view. Windows start
// hidden. While visible, a window is laid out at the end of every run-loop turn and takes
// touches: each touch goes to the view its hit test finds at touch down (and up that view's
// responder chain), with the gesture recognizers along the way looking first.
class UIWindow : public UIView {
 public:
  static std::shared_ptr<UIWindow> initWithFrame(CGRect frame);
  ~UIWindow() override;

  std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_; }
  // Shows the controller's view filling the window. On a visible window the old root
  // disappears and the new one appears (its viewDidAppear: follows in the next turn).
  void setRootViewController(const std::shared_ptr<UIViewController>& controller);
  void makeKeyAndVisible();
  bool isKeyWindow() const;
  void setHidden(bool hidden) override;

  // Touch delivery, in window coordinates, at the run loop's current time.
  void sendTouchBegan(int identifier, CGPoint point);
  void sendTouchMoved(int identifier, CGPoint point);
  void sendTouchEnded(int identifier, CGPoint point);
  void sendTouchCancelled(int identifier);
  std::size_t activeTouchCount() const { return touches_.size(); }

 protected:
  UIWindow() = default;

 private:
  struct ActiveTouch {
    std::shared_ptr<UITouch> touch;
    std::weak_ptr<UIView> hitView;
  };

  static void installLayoutPass();
  void installRootView();
  void appear();
  UITouchList activeTouches() const;
  void collectRecognizers(const std::shared_ptr<UIView>& hit);
  void claimIfRecognized();
  void finishTouch(int identifier, bool cancelled, CGPoint point);
  void route(const std::shared_ptr<UITouch>& touch, const std::shared_ptr<UIView>& hit);
  static void moveTouch(UITouch& touch, CGPoint point, UITouchPhase phase);

  std::shared_ptr<UIViewController> rootViewController_;
  std::map<int, ActiveTouch> touches_;
  std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
  std::shared_ptr<UIGestureRecognizer> claimed_;
  double lastTapTime_ = -1;
  CGPoint lastTapPoint_;
  int lastTapCount_ = 0;
};
