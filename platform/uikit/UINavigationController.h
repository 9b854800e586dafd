#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class UINavigationController;
class UIGestureRecognizer;

// Hears a navigation controller's transitions. Both operations are optional.
class UINavigationControllerDelegate {
 public:
  virtual ~UINavigationControllerDelegate() = default;
  // Before a controller is shown.
  virtual void navigationControllerWillShowViewControllerAnimated(
      const std::shared_ptr<UINavigationController>&, const std::shared_ptr<UIViewController>&,
      bool) {}
  // Once a controller has been shown: after its transition, or when the navigation
  // controller itself has appeared.
  virtual void navigationControllerDidShowViewControllerAnimated(
      const std::shared_ptr<UINavigationController>&, const std::shared_ptr<UIViewController>&,
      bool) {}
};

// A stack of controllers under a navigation bar. While the navigation controller is shown,
// a push or pop is a transition: the leaving controller hears viewWillDisappear:, the coming
// one viewWillAppear:, then (after kTransitionDuration on the clock when animated)
// viewDidDisappear: and viewDidAppear:, and last the delegate's didShow. While it is not shown,
// the stack changes at once and nothing appears. A transition asked for while another runs
// first completes the running one.
class UINavigationController : public UIViewController {
 public:
  static std::shared_ptr<UINavigationController> initWithRootViewController(
      const std::shared_ptr<UIViewController>& root);

  static constexpr double kTransitionDuration = 0.35;

  const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<UIViewController> topViewController() const;
  std::shared_ptr<UIViewController> visibleViewController() const { return topViewController(); }

  // Pushing a controller that is already in the stack is a programming error.
  void pushViewControllerAnimated(const std::shared_ptr<UIViewController>& controller,
                                  bool animated);
  // Returns the popped controller; nothing when only the root is left.
  std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
  // Pops everything above the controller; nothing when it is not in the stack.
  std::vector<std::shared_ptr<UIViewController>> popToViewControllerAnimated(
      const std::shared_ptr<UIViewController>& controller, bool animated);
  std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
  bool isInTransition() const { return transition_ != nullptr; }
  // Completes a running transition at once.
  void finishTransitionNow();

  std::shared_ptr<UINavigationControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::weak_ptr<UINavigationControllerDelegate>& delegate) {
    delegate_ = delegate;
  }

  std::shared_ptr<UINavigationBar> navigationBar();
  bool isNavigationBarHidden() const { return navigationBarHidden_; }
  void setNavigationBarHidden(bool hidden);

  void loadView() override;
  void viewDidLayoutSubviews() override;
  void endAppearanceTransition() override;

 protected:
  UINavigationController() = default;
  std::vector<std::shared_ptr<UIViewController>> appearanceChildren() override;

 private:
  struct Transition {
    std::shared_ptr<UIViewController> from;
    std::shared_ptr<UIViewController> to;
    std::vector<std::shared_ptr<UIViewController>> removed;
    bool push = true;
    bool animated = false;
    uint64_t sequence = 0;
  };

  bool isShown() const;
  void installContentView(const std::shared_ptr<UIViewController>& controller);
  void updateNavigationBar();
  // The appearance of a top replaced while the stack is not shown.
  void exchangeTopWhileNotShown(const std::shared_ptr<UIViewController>& from,
                                const std::shared_ptr<UIViewController>& to);
  void runTransition(std::unique_ptr<Transition> transition);
  void completeTransition(uint64_t sequence);
  void backGesture(UIGestureRecognizer& recognizer);

  std::vector<std::shared_ptr<UIViewController>> stack_;
  std::weak_ptr<UINavigationControllerDelegate> delegate_;
  std::shared_ptr<UINavigationBar> navigationBar_;
  bool navigationBarHidden_ = false;
  std::unique_ptr<Transition> transition_;
  uint64_t transitionSequence_ = 0;
};
