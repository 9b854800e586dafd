/*
 * Loads a controller's view on first use, keeps the parent and child links, and turns begin and
 * end calls into the four appearance callbacks. A container or window calls
 * beginAppearanceTransition, changes the view tree, then calls endAppearanceTransition;
 * appearance_ holds the state between the two and filters out repeats. viewDidMoveToWindow runs
 * both at once for a view moved outside such a transition. The layout guides at the end measure
 * the bars at the top and bottom of the view.
 */
#include "platform/uikit/UIViewController.h"

#include <algorithm>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

UIViewController::UIViewController() = default;
UIViewController::~UIViewController() = default;

std::shared_ptr<UIViewController> UIViewController::init() {
  return std::shared_ptr<UIViewController>(new UIViewController());
}

std::shared_ptr<UIView> UIViewController::view() {
  if (!view_ && !loadingView_) {
    // The flag stops recursion: an override of loadView that calls view() gets the present view_,
    // possibly null, instead of starting another load.
    loadingView_ = true;
    loadView();
    if (!view_) setView(UIView::initWithFrame(UIScreen::mainScreen()->bounds()));
    loadingView_ = false;
    viewDidLoad();
  }
  return view_;
}

void UIViewController::setView(const std::shared_ptr<UIView>& view) {
  if (view_ == view) return;
  if (view_) view_->viewController_.reset();
  view_ = view;
  // The controller owns the view and the view points back weakly, so the two form no ownership
  // cycle.
  if (view_) view_->viewController_ = weakSelf<UIViewController>();
}

void UIViewController::loadView() {
  setView(UIView::initWithFrame(UIScreen::mainScreen()->bounds()));
}

void UIViewController::viewDidLoad() {}
void UIViewController::viewWillAppear(bool) {}
void UIViewController::viewDidAppear(bool) {}
void UIViewController::viewWillDisappear(bool) {}
void UIViewController::viewDidDisappear(bool) {}
void UIViewController::viewWillLayoutSubviews() {}
void UIViewController::viewDidLayoutSubviews() {}

void UIViewController::setTitle(std::string title) {
  title_ = std::move(title);
  if (navigationItem_) navigationItem_->setTitle(title_);
}

std::shared_ptr<UINavigationItem> UIViewController::navigationItem() {
  if (!navigationItem_) navigationItem_ = UINavigationItem::initWithTitle(title_);
  return navigationItem_;
}

void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
  if (!child || child.get() == this) return;
  auto self = selfPtr<UIViewController>();
  if (child->parentViewController() == self) return;
  if (child->parentViewController()) child->removeFromParentViewController();
  child->willMoveToParentViewController(self);
  children_.push_back(child);
  child->parent_ = self;
}

void UIViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  if (!parent) return;
  // This reference keeps the controller alive after the erase, which may drop the last other one,
  // so the final callback still has an object to run on.
  auto self = selfPtr<UIViewController>();
  auto& siblings = parent->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  parent_.reset();
  didMoveToParentViewController(nullptr);
}

void UIViewController::willMoveToParentViewController(const std::shared_ptr<UIViewController>&) {}
void UIViewController::didMoveToParentViewController(const std::shared_ptr<UIViewController>&) {}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
  // Starts at the parent, so a navigation controller does not answer itself here.
  for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(p)) return nav;
  }
  return nullptr;
}

std::shared_ptr<UILayoutSupport> UIViewController::topLayoutGuide() {
  if (!topLayoutGuide_) {
    topLayoutGuide_.reset(
        new UILayoutSupport(UILayoutSupport::Edge::Top, weakSelf<UIViewController>()));
  }
  return topLayoutGuide_;
}

std::shared_ptr<UILayoutSupport> UIViewController::bottomLayoutGuide() {
  if (!bottomLayoutGuide_) {
    bottomLayoutGuide_.reset(
        new UILayoutSupport(UILayoutSupport::Edge::Bottom, weakSelf<UIViewController>()));
  }
  return bottomLayoutGuide_;
}

std::vector<std::shared_ptr<UIViewController>> UIViewController::appearanceChildren() {
  std::vector<std::shared_ptr<UIViewController>> shown;
  for (const auto& child : children_) {
    // isViewLoaded comes first so that asking does not load a child's view. The result is a
    // separate list, so callbacks may add or remove children while it is walked.
    if (child->isViewLoaded() && view_ && child->view_->isDescendantOfView(view_.get())) {
      shown.push_back(child);
    }
  }
  return shown;
}

void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
  auto keep = selfPtr<UIViewController>();
  if (isAppearing) {
    if (appearance_ == UIViewControllerAppearance::Appearing ||
        appearance_ == UIViewControllerAppearance::Appeared) {
      return;
    }
    // The state changes before the callback, so a repeated begin from inside it returns early.
    // Turning round is allowed: a begin(false) while Appearing sends viewWillDisappear with no
    // viewDidAppear before it.
    appearance_ = UIViewControllerAppearance::Appearing;
    appearanceAnimated_ = animated;
    view();
    viewWillAppear(animated);
  } else {
    if (appearance_ == UIViewControllerAppearance::Disappeared ||
        appearance_ == UIViewControllerAppearance::Disappearing) {
      return;
    }
    appearance_ = UIViewControllerAppearance::Disappearing;
    appearanceAnimated_ = animated;
    viewWillDisappear(animated);
  }
  for (auto& child : appearanceChildren())
    child->beginAppearanceTransition(isAppearing, animated);
}

void UIViewController::endAppearanceTransition() {
  auto keep = selfPtr<UIViewController>();
  if (appearance_ == UIViewControllerAppearance::Appearing) {
    appearance_ = UIViewControllerAppearance::Appeared;
    viewDidAppear(appearanceAnimated_);
  } else if (appearance_ == UIViewControllerAppearance::Disappearing) {
    appearance_ = UIViewControllerAppearance::Disappeared;
    viewDidDisappear(appearanceAnimated_);
  } else {
    return;
  }
  // Every child that is mid-transition completes with its parent.
  auto children = children_;
  // All children are asked, not just those shown, so one whose view left the tree midway still
  // completes. A settled child returns without a callback.
  for (auto& child : children)
    child->endAppearanceTransition();
}

// Acts only from a settled state, since a controller in mid-transition is left to whoever began
// it. A child is also left to a parent that is not yet Appeared, or that is Disappearing, and a
// window's root to the window.
void UIViewController::viewDidMoveToWindow(UIWindow* window) {
  auto parent = parent_.lock();
  bool visible = window && !window->isHidden();
  if (visible && appearance_ == UIViewControllerAppearance::Disappeared) {
    // Containers and windows drive their own children's transitions; this covers a view put
    // into a visible tree by hand.
    if (parent && parent->appearance_ != UIViewControllerAppearance::Appeared) return;
    if (!parent && window->rootViewController().get() == this) return;
    beginAppearanceTransition(true, false);
    endAppearanceTransition();
  } else if (!visible && appearance_ == UIViewControllerAppearance::Appeared) {
    if (parent && parent->appearance_ == UIViewControllerAppearance::Disappearing) return;
    beginAppearanceTransition(false, false);
    endAppearanceTransition();
  }
}

std::shared_ptr<UIResponder> UIViewController::nextResponder() const {
  return view_ ? std::static_pointer_cast<UIResponder>(view_->superview()) : nullptr;
}

// ---- Layout guides

double UILayoutSupport::length() const {
  auto controller = owner_.lock();
  if (!controller) return 0;
  auto application = UIApplication::sharedApplication();
  if (edge_ == Edge::Bottom) return application->homeIndicatorHeight();
  // With a 20 point status bar and a visible 44 point navigation bar the top length is 64; without
  // the navigation bar it is 20.
  double length = application->statusBarHeight();
  auto nav = controller->navigationController();
  if (nav && !nav->isNavigationBarHidden()) length += UINavigationBar::barHeight();
  return length;
}

// The top guide spans 0 to its length, the bottom one the last length points of the view: in a
// view 800 high with a length of 34, from 766 to 800. The height is read only from a loaded view,
// so asking does not load one.
double UILayoutSupport::topInOwnerView() const {
  if (edge_ == Edge::Top) return 0;
  auto controller = owner_.lock();
  double height =
      controller && controller->isViewLoaded() ? controller->view()->bounds().size.height : 0;
  return height - length();
}

double UILayoutSupport::bottomInOwnerView() const {
  if (edge_ == Edge::Top) return length();
  auto controller = owner_.lock();
  return controller && controller->isViewLoaded() ? controller->view()->bounds().size.height : 0;
}
