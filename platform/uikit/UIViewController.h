#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIResponder.h"

class UIView;
class UIWindow;
class UINavigationController;
class UINavigationItem;
class UILayoutSupport;

// The appearance state of a controller's view.
enum class UIViewControllerAppearance { Disappeared, Appearing, Appeared, Disappearing };

// Manages a view: loads it lazily, hears its appearance and layout, contains child controllers.
class UIViewController : public UIResponder {
 public:
  static std::shared_ptr<UIViewController> init();
  ~UIViewController() override;

  // The root view, loaded on first use (loadView, then viewDidLoad).
  std::shared_ptr<UIView> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(const std::shared_ptr<UIView>& view);
  void loadViewIfNeeded() { view(); }

  virtual void loadView();
  virtual void viewDidLoad();
  virtual void viewWillAppear(bool animated);
  virtual void viewDidAppear(bool animated);
  virtual void viewWillDisappear(bool animated);
  virtual void viewDidDisappear(bool animated);
  virtual void viewWillLayoutSubviews();
  virtual void viewDidLayoutSubviews();

  const std::string& title() const { return title_; }
  // Also the title of the controller's own navigation item.
  void setTitle(std::string title);
  // The item a navigation bar shows for this controller; a subclass may answer another's.
  virtual std::shared_ptr<UINavigationItem> navigationItem();

  // Child containment. Adding calls willMoveToParentViewController: on the child; removing
  // calls didMoveToParentViewController: with nothing.
  void addChildViewController(const std::shared_ptr<UIViewController>& child);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(const std::shared_ptr<UIViewController>& parent);
  virtual void didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent);
  std::shared_ptr<UIViewController> parentViewController() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const {
    return children_;
  }

  // The navigation controller of the nearest ancestor in a navigation stack.
  virtual std::shared_ptr<UINavigationController> navigationController() const;

  std::shared_ptr<UILayoutSupport> topLayoutGuide();
  std::shared_ptr<UILayoutSupport> bottomLayoutGuide();

  // Appearance transitions, as containers drive them. The begin call loads the view and calls
  // viewWillAppear: or viewWillDisappear:, then forwards to the children shown in the view; the
  // end call completes with viewDidAppear: or viewDidDisappear:. Calls that do not change the
  // state are ignored, so no callback ever comes twice.
  virtual void beginAppearanceTransition(bool isAppearing, bool animated);
  virtual void endAppearanceTransition();
  UIViewControllerAppearance appearanceState() const { return appearance_; }

  std::shared_ptr<UIResponder> nextResponder() const override;

 protected:
  UIViewController();
  // The children that hear this controller's appearance: by default those whose views are in
  // this controller's view.
  virtual std::vector<std::shared_ptr<UIViewController>> appearanceChildren();

 private:
  friend class UIView;
  friend class UINavigationController;
  // A root view moved in or out of a window outside any container's transition.
  void viewDidMoveToWindow(UIWindow* window);
  void setParent(const std::shared_ptr<UIViewController>& parent) { parent_ = parent; }

  std::shared_ptr<UIView> view_;
  std::string title_;
  std::shared_ptr<UINavigationItem> navigationItem_;
  std::weak_ptr<UIViewController> parent_;
  std::vector<std::shared_ptr<UIViewController>> children_;
  std::shared_ptr<UILayoutSupport> topLayoutGuide_;
  std::shared_ptr<UILayoutSupport> bottomLayoutGuide_;
  UIViewControllerAppearance appearance_ = UIViewControllerAppearance::Disappeared;
  bool appearanceAnimated_ = false;
  bool loadingView_ = false;
};
