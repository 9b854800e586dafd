/*
 * Keeps a stack of child controllers and shows the top one's view beneath a navigation bar. Each
 * push or pop first completes a running transition, then changes the stack at once, and only then
 * deals with views and appearance. If the stack is not shown, the exchange is finished on the
 * spot; otherwise runTransition starts it and completeTransition ends it, directly or from the
 * animation's completion. The top controller therefore already is the new one while the old view
 * is still sliding away. The bar is refilled from the stack after each change.
 */
#include "platform/uikit/UINavigationController.h"

#include <algorithm>

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIKitResources.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"

std::shared_ptr<UINavigationController> UINavigationController::initWithRootViewController(
    const std::shared_ptr<UIViewController>& root) {
  std::shared_ptr<UINavigationController> nav(new UINavigationController());
  // Without a root the stack starts empty, and topViewController returns null until something is
  // pushed.
  if (root) {
    nav->addChildViewController(root);
    nav->stack_.push_back(root);
    root->didMoveToParentViewController(nav);
  }
  return nav;
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
  return stack_.empty() ? nullptr : stack_.back();
}

bool UINavigationController::isShown() const {
  // Appeared only: while the stack itself is still on its way in or out, pushes and pops take the
  // immediate path without a transition.
  return isViewLoaded() && appearanceState() == UIViewControllerAppearance::Appeared;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::appearanceChildren() {
  auto top = topViewController();
  if (!top || !isViewLoaded()) return {};
  // The top's view may not be loaded yet or may sit outside the container, so it is put in place
  // before the top is handed out for its appearance calls.
  if (!top->isViewLoaded() || !top->view()->isDescendantOfView(view().get()))
    installContentView(top);
  return {top};
}

std::shared_ptr<UINavigationBar> UINavigationController::navigationBar() {
  // Called for its effect: loading the view is what creates the bar.
  view();
  return navigationBar_;
}

void UINavigationController::setNavigationBarHidden(bool hidden) {
  // Remembered even before the bar exists; loadView applies it to the new bar.
  navigationBarHidden_ = hidden;
  if (navigationBar_) navigationBar_->setHidden(hidden);
}

void UINavigationController::loadView() {
  auto container = UIView::initWithFrame(UIScreen::mainScreen()->bounds());
  // Has to come before installContentView below, which does nothing until a view is set. The bar
  // also has to be in the container by then, as content is inserted beneath it.
  setView(container);
  double width = container->bounds().size.width;
  navigationBar_ = UINavigationBar::initWithFrame(
      CGRectMake(0, UIApplication::sharedApplication()->statusBarHeight(), width,
                 UINavigationBar::barHeight()));
  navigationBar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  navigationBar_->setHidden(navigationBarHidden_);
  container->addSubview(navigationBar_);
  auto edgePan = UIScreenEdgePanGestureRecognizer::init();
  edgePan->addTargetAction(selfPtr<UINavigationController>(), &UINavigationController::backGesture);
  container->addGestureRecognizer(edgePan);
  if (auto top = topViewController()) installContentView(top);
  updateNavigationBar();
}

void UINavigationController::viewDidLayoutSubviews() {
  UIViewController::viewDidLayoutSubviews();
  // The bars' heights may have changed (a test or a rotation sets them).
  if (navigationBar_) {
    navigationBar_->setFrame(CGRectMake(0, UIApplication::sharedApplication()->statusBarHeight(),
                                        view()->bounds().size.width, UINavigationBar::barHeight()));
  }
}

void UINavigationController::installContentView(
    const std::shared_ptr<UIViewController>& controller) {
  if (!isViewLoaded()) return;
  auto container = view();
  auto content = controller->view();
  // The content fills the whole container and so runs under the bars. The frame is set even for a
  // view already installed, which may have another size from earlier.
  content->setFrame(container->bounds());
  content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  if (content->superview() != container) {
    container->insertSubviewBelowSubview(content, navigationBar_);
  }
}

void UINavigationController::updateNavigationBar() {
  if (!navigationBar_) return;
  auto top = topViewController();
  std::optional<std::string> backTitle;
  // The back control is named after the controller just below the top, or with the localized
  // "Back" if that one has no title. With only the root there is no back title, and so no back
  // control.
  if (stack_.size() > 1) {
    const auto& previous = stack_[stack_.size() - 2];
    std::string title = previous->navigationItem()->title();
    backTitle = title.empty() ? UIKitResources::localizedString("Back") : title;
  }
  // This controller owns the bar and the bar keeps the closure, so a strong capture would never
  // let the controller go.
  std::weak_ptr<UINavigationController> weakSelf = selfPtr<UINavigationController>();
  navigationBar_->showItem(top ? top->navigationItem() : nullptr, backTitle, [weakSelf] {
    if (auto nav = weakSelf.lock()) nav->popViewControllerAnimated(true);
  });
}

void UINavigationController::pushViewControllerAnimated(
    const std::shared_ptr<UIViewController>& controller, bool animated) {
  if (!controller) return;
  if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) {
    NSException::raise(NSInvalidArgumentException,
                       "Pushing the same view controller instance more than once is not supported");
  }
  // Holds the controller through the delegate and appearance calls below, which may release it
  // elsewhere.
  auto keep = selfPtr<UINavigationController>();
  // The top is read after this, because the delegate's didShow call inside may itself change the
  // stack.
  finishTransitionNow();
  auto from = topViewController();
  addChildViewController(controller);
  stack_.push_back(controller);
  if (!isShown()) {
    if (isViewLoaded()) {
      // The old view is taken out by hand here, as no transition will do it.
      if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
      installContentView(controller);
    }
    exchangeTopWhileNotShown(from, controller);
    controller->didMoveToParentViewController(keep);
    updateNavigationBar();
    return;
  }
  auto transition = std::make_unique<Transition>();
  transition->from = from;
  transition->to = controller;
  transition->push = true;
  transition->animated = animated;
  runTransition(std::move(transition));
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
  if (stack_.size() <= 1) return nullptr;
  // One level is popped by naming the controller below the top as the target, so the result holds
  // a single controller.
  auto popped = popToViewControllerAnimated(stack_[stack_.size() - 2], animated);
  return popped.empty() ? nullptr : popped.front();
}

std::vector<std::shared_ptr<UIViewController>>
UINavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  return popToViewControllerAnimated(stack_.front(), animated);
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewControllerAnimated(
    const std::shared_ptr<UIViewController>& controller, bool animated) {
  auto keep = selfPtr<UINavigationController>();
  finishTransitionNow();
  auto it = std::find(stack_.begin(), stack_.end(), controller);
  // Both an unknown controller and the present top leave nothing to pop.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  // Ordered from the lowest to the old top: popping A, B, C, D to B gives C, D, and D is the one
  // that leaves the screen.
  std::vector<std::shared_ptr<UIViewController>> popped(it + 1, stack_.end());
  auto from = stack_.back();
  // The two pop methods above pass a reference to an element of stack_. Erasing from it + 1 leaves
  // that element in place, so controller can still be read below.
  stack_.erase(it + 1, stack_.end());
  for (auto& removed : popped)
    removed->willMoveToParentViewController(nullptr);
  if (!isShown()) {
    if (isViewLoaded()) {
      if (from->isViewLoaded()) from->view()->removeFromSuperview();
      installContentView(controller);
    }
    exchangeTopWhileNotShown(from, controller);
    for (auto& removed : popped)
      removed->removeFromParentViewController();
    updateNavigationBar();
    return popped;
  }
  auto transition = std::make_unique<Transition>();
  transition->from = from;
  transition->to = controller;
  // The removed controllers stay children until the transition completes, so that they get their
  // end of disappearance before they lose their parent.
  transition->removed = popped;
  transition->push = false;
  transition->animated = animated;
  runTransition(std::move(transition));
  return popped;
}

void UINavigationController::exchangeTopWhileNotShown(const std::shared_ptr<UIViewController>& from,
                                                      const std::shared_ptr<UIViewController>& to) {
  // Out of sight nothing appears or disappears, except while the stack itself is on its way in
  // (or out): a top that has begun to appear leaves at once, and the new one comes in with the
  // stack. Without this the leaving top would stay "appearing" for good.
  if (from) from->beginAppearanceTransition(false, false);
  // The new top gets only its begin here, whereas the leaving one gets begin and end.
  if (appearanceState() == UIViewControllerAppearance::Appearing)
    to->beginAppearanceTransition(true, false);
  if (from) from->endAppearanceTransition();
}

void UINavigationController::runTransition(std::unique_ptr<Transition> transition) {
  auto keep = selfPtr<UINavigationController>();
  // The number ties an animation's completion to its own transition. If a pop cuts push 1 short
  // and starts transition 2, the late completion of 1 finds number 2 and does nothing.
  transition->sequence = ++transitionSequence_;
  auto from = transition->from;
  auto to = transition->to;
  bool animated = transition->animated;
  uint64_t sequence = transition->sequence;
  // The values needed below were copied out first, since the local pointer is empty after this.
  transition_ = std::move(transition);

  if (auto d = delegate())
    d->navigationControllerWillShowViewControllerAnimated(keep, to, animated);
  if (from) from->beginAppearanceTransition(false, animated);
  to->beginAppearanceTransition(true, animated);
  installContentView(to);
  updateNavigationBar();

  // Without animation the end calls and didShow are made before this method returns.
  if (!animated) {
    completeTransition(sequence);
    return;
  }
  // The coming view slides in over the leaving one; the views hold their final frames and the
  // animation record carries the slide for the renderer.
  CGRect bounds = view()->bounds();
  // For a width of 400, a push brings the new view from 400 to 0 while the old one goes to -120; a
  // pop brings the lower view from -120 to 0 while the old one goes to 400.
  double width = bounds.size.width;
  bool push = transition_->push;
  to->view()->setFrame(CGRectOffset(bounds, push ? width : -width * 0.3, 0));
  if (push) view()->bringSubviewToFront(to->view());
  // The line above may have put the content over the bar.
  if (navigationBar_) view()->bringSubviewToFront(navigationBar_);
  // A pending animation must not keep the controller alive; the completion may also come after
  // this method's locals are gone, so it takes the number by value.
  std::weak_ptr<UINavigationController> weakSelf = keep;
  UIView::animateWithDurationAnimationsCompletion(
      kTransitionDuration,
      [&] {
        to->view()->setFrame(bounds);
        if (from && from->isViewLoaded()) {
          from->view()->setFrame(CGRectOffset(bounds, push ? -width * 0.3 : width, 0));
        }
      },
      [weakSelf, sequence](bool) {
        if (auto nav = weakSelf.lock()) nav->completeTransition(sequence);
      });
}

void UINavigationController::finishTransitionNow() {
  if (transition_) completeTransition(transition_->sequence);
}

void UINavigationController::completeTransition(uint64_t sequence) {
  if (!transition_ || transition_->sequence != sequence) return;
  auto keep = selfPtr<UINavigationController>();
  // Taken out before any callback, so isInTransition is already false there and a push or pop made
  // from one does not complete this transition again.
  auto transition = std::move(transition_);
  auto& from = transition->from;
  auto& to = transition->to;
  // The slide left the old view off to one side; its frame is reset so that it is in place if
  // shown again.
  if (from && from->isViewLoaded() && from != to) {
    from->view()->removeFromSuperview();
    from->view()->setFrame(view()->bounds());
  }
  if (to->isViewLoaded()) to->view()->setFrame(view()->bounds());
  if (from) from->endAppearanceTransition();
  to->endAppearanceTransition();
  // On a pop the coming controller was in the stack already and its parent does not change.
  if (transition->push) to->didMoveToParentViewController(keep);
  for (auto& removed : transition->removed)
    removed->removeFromParentViewController();
  // Comes last, so the delegate finds the stack, views and parents settled and may start another
  // transition.
  if (auto d = delegate()) {
    d->navigationControllerDidShowViewControllerAnimated(keep, to, transition->animated);
  }
}

void UINavigationController::endAppearanceTransition() {
  // Read before the base call, which moves the state on. Only the step from appearing to appeared
  // is reported, with animated false because no push or pop ran.
  bool appearing = appearanceState() == UIViewControllerAppearance::Appearing;
  UIViewController::endAppearanceTransition();
  if (appearing && appearanceState() == UIViewControllerAppearance::Appeared) {
    auto top = topViewController();
    if (auto d = delegate(); d && top) {
      d->navigationControllerDidShowViewControllerAnimated(selfPtr<UINavigationController>(), top,
                                                           false);
    }
  }
}

void UINavigationController::backGesture(UIGestureRecognizer& recognizer) {
  // Nothing follows the finger; the decision falls once, when the gesture ends.
  if (recognizer.state() != UIGestureRecognizerStateEnded || stack_.size() <= 1) return;
  auto* edgePan = dynamic_cast<UIScreenEdgePanGestureRecognizer*>(&recognizer);
  if (!edgePan) return;
  // With a width of 400, a slow drag pops beyond 120 points, while a shorter one needs a velocity
  // above 300.
  double width = view()->bounds().size.width;
  // Far enough, or fast enough, and the controller underneath comes back.
  if (edgePan->translationInView(view().get()).x > width * 0.3 ||
      edgePan->velocityInView(view().get()).x > 300) {
    popViewControllerAnimated(true);
  }
}
