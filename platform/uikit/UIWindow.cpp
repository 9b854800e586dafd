/*
 * Hosts a root controller's view, drives that controller's appearance as the window is shown,
 * hidden or given another root, and delivers touches. A touch is hit tested once when it begins
 * and keeps that view until it ends; touches_ holds it meanwhile. Each phase goes through route,
 * which offers it to the gathered gesture recognizers before the hit view; once a recognizer
 * claims the sequence, it alone hears the phases that follow. The recognizer list and the claim
 * last until no touch is left.
 */
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIViewController.h"

namespace {
// Taps closer than this in time and space count as one multi-tap.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 40;
}  // namespace

void UIWindow::installLayoutPass() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  NSRunLoop::mainRunLoop().addTurnObserver([] {
    for (auto& window : UIApplication::sharedApplication()->windows()) {
      if (!window->isHidden()) window->layoutIfNeeded();
    }
  });
}

std::shared_ptr<UIWindow> UIWindow::initWithFrame(CGRect frame) {
  std::shared_ptr<UIWindow> window(new UIWindow());
  window->initWithFrameSteps(frame);
  // Calls the base version, so this class's own work for hiding is skipped. Starting hidden makes
  // the first setHidden(false) a real change, which is what brings the root controller on.
  window->UIView::setHidden(true);
  UIApplication::sharedApplication()->registerWindow(window);
  installLayoutPass();
  return window;
}

UIWindow::~UIWindow() = default;

bool UIWindow::isKeyWindow() const {
  return UIApplication::sharedApplication()->keyWindow().get() == this;
}

void UIWindow::installRootView() {
  auto view = rootViewController_->view();
  view->setFrame(bounds());
  view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  if (view->superview().get() != this) addSubview(view);
}

void UIWindow::appear() {
  auto root = rootViewController_;
  // Must come before installRootView: with the state already Appearing, the view's move into the
  // window starts no second transition in viewDidMoveToWindow.
  root->beginAppearanceTransition(true, false);
  installRootView();
  // The platform completes the appearance after the first layout, in the next turn.
  std::weak_ptr<UIViewController> weakRoot = root;
  std::weak_ptr<UIWindow> weakWindow = selfPtr<UIWindow>();
  NSRunLoop::mainRunLoop().performBlock([weakRoot, weakWindow] {
    auto root = weakRoot.lock();
    auto window = weakWindow.lock();
    // By this turn the root may have been replaced or the window hidden; then the completion is
    // dropped. The weak pointers keep a waiting block from prolonging either object's life.
    if (!root || !window || window->rootViewController_ != root || window->isHidden()) return;
    if (root->appearanceState() == UIViewControllerAppearance::Appearing) {
      root->endAppearanceTransition();
    }
  });
}

void UIWindow::setRootViewController(const std::shared_ptr<UIViewController>& controller) {
  if (controller == rootViewController_) return;
  auto keep = selfPtr<UIWindow>();
  if (auto old = rootViewController_) {
    bool visible = !isHidden();
    // The old view leaves between begin and end, so viewWillDisappear finds it still in the window
    // and viewDidDisappear finds it gone. A hidden window sends neither.
    if (visible) old->beginAppearanceTransition(false, false);
    if (old->isViewLoaded() && old->view()->superview().get() == this) {
      old->view()->removeFromSuperview();
    }
    if (visible) old->endAppearanceTransition();
    rootViewController_.reset();
  }
  rootViewController_ = controller;
  if (!controller) return;
  if (isHidden()) {
    // No appearance calls while hidden; setHidden(false) makes them later through appear.
    installRootView();
  } else {
    appear();
  }
}

void UIWindow::makeKeyAndVisible() {
  UIApplication::sharedApplication()->setKeyWindow(selfPtr<UIWindow>());
  setHidden(false);
}

void UIWindow::setHidden(bool hidden) {
  if (hidden == isHidden()) return;
  auto keep = selfPtr<UIWindow>();
  UIView::setHidden(hidden);
  if (hidden) {
    // Touches in progress end with the window.
    std::vector<int> ids;
    // The identifiers are copied first because each cancel erases its entry from touches_.
    for (auto& [id, touch] : touches_)
      ids.push_back(id);
    for (int id : ids)
      sendTouchCancelled(id);
    if (auto root = rootViewController_) {
      root->beginAppearanceTransition(false, false);
      root->endAppearanceTransition();
    }
    if (isKeyWindow()) UIApplication::sharedApplication()->setKeyWindow(nullptr);
  } else if (rootViewController_) {
    appear();
  }
}

// ---- Touch delivery

UITouchList UIWindow::activeTouches() const {
  UITouchList list;
  list.reserve(touches_.size());
  for (const auto& [id, active] : touches_)
    list.push_back(active.touch);
  return list;
}

void UIWindow::collectRecognizers(const std::shared_ptr<UIView>& hit) {
  // Walks from the hit view outwards, so for one touch the recognizers of deeper views come first
  // and win in claimIfRecognized when several recognize at once. A recognizer shared by several
  // fingers is listed once.
  for (auto view = hit; view; view = view->superview()) {
    for (const auto& recognizer : view->gestureRecognizers()) {
      if (!recognizer->isEnabled()) continue;
      if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) == recognizers_.end()) {
        recognizers_.push_back(recognizer);
      }
    }
  }
}

void UIWindow::claimIfRecognized() {
  if (claimed_) return;
  for (const auto& recognizer : recognizers_) {
    auto state = recognizer->state();
    if (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateEnded) {
      claimed_ = recognizer;
      break;
    }
  }
  if (!claimed_) return;
  // The gesture takes the touches over: the views that had them hear a cancel.
  auto all = activeTouches();
  UIEvent event(all, NSRunLoop::mainRunLoop().currentTime());
  for (auto& [id, active] : touches_) {
    if (auto view = active.hitView.lock()) view->touchesCancelledWithEvent({active.touch}, event);
  }
  for (const auto& recognizer : recognizers_) {
    if (recognizer != claimed_) recognizer->reset();
  }
}

namespace {

// Hands touches of a phase to a view or a recognizer.
template <class Receiver>
void deliver(Receiver& receiver, UITouchPhase phase, const UITouchList& touches,
             const UIEvent& event) {
  switch (phase) {
    case UITouchPhaseBegan:
      receiver.touchesBeganWithEvent(touches, event);
      break;
    case UITouchPhaseMoved:
    case UITouchPhaseStationary:
      receiver.touchesMovedWithEvent(touches, event);
      break;
    case UITouchPhaseEnded:
      receiver.touchesEndedWithEvent(touches, event);
      break;
    case UITouchPhaseCancelled:
      receiver.touchesCancelledWithEvent(touches, event);
      break;
  }
}

}  // namespace

void UIWindow::route(const std::shared_ptr<UITouch>& touch, const std::shared_ptr<UIView>& hit) {
  UIEvent event(activeTouches(), touch->timestamp_);
  UITouchPhase phase = touch->phase_;
  if (claimed_) {
    deliver(*claimed_, phase, {touch}, event);
    return;
  }
  // The recognizers look first; one that recognizes its gesture takes the touches over.
  for (auto& recognizer : std::vector(recognizers_))
    deliver(*recognizer, phase, {touch}, event);
  claimIfRecognized();
  // If the claim was made in this very call, the hit view has just heard a cancel and must not get
  // the phase as well.
  if (!claimed_ && hit) deliver(*hit, phase, {touch}, event);
}

void UIWindow::moveTouch(UITouch& touch, CGPoint point, UITouchPhase phase) {
  touch.previousLocation_ = touch.location_;
  touch.location_ = point;
  touch.timestamp_ = NSRunLoop::mainRunLoop().currentTime();
  touch.phase_ = phase;
}

void UIWindow::sendTouchBegan(int identifier, CGPoint point) {
  if (isHidden() || touches_.count(identifier)) return;
  auto keep = selfPtr<UIWindow>();
  auto hit = hitTestWithEvent(point, nullptr);
  // A touch that hits nothing is not stored, so its later moves and end are ignored too.
  if (!hit) return;
  double now = NSRunLoop::mainRunLoop().currentTime();
  std::shared_ptr<UITouch> touch(new UITouch());
  touch->identifier_ = identifier;
  touch->phase_ = UITouchPhaseBegan;
  touch->timestamp_ = now;
  touch->location_ = touch->previousLocation_ = point;
  touch->view_ = hit;
  touch->window_ = keep;
  // A negative lastTapTime_ means there is no tap to build on. After a tap that ended at time 1.00
  // at (100, 100), a touch at 1.30 at (110, 100) is 0.30 later and 10 away, within both limits, so
  // its count is one higher.
  bool nearLast =
      lastTapTime_ >= 0 && now - lastTapTime_ <= kMultiTapInterval &&
      std::hypot(point.x - lastTapPoint_.x, point.y - lastTapPoint_.y) <= kMultiTapDistance;
  touch->tapCount_ = nearLast ? lastTapCount_ + 1 : 1;
  touches_[identifier] = {touch, hit};
  // After a claim, new fingers bring in no recognizers; their touches go to the claiming one.
  if (!claimed_) collectRecognizers(hit);
  route(touch, hit);
}

void UIWindow::sendTouchMoved(int identifier, CGPoint point) {
  auto it = touches_.find(identifier);
  if (it == touches_.end()) return;
  auto keep = selfPtr<UIWindow>();
  auto touch = it->second.touch;
  moveTouch(*touch, point, UITouchPhaseMoved);
  if (std::hypot(point.x - lastTapPoint_.x, point.y - lastTapPoint_.y) > kMultiTapDistance) {
    lastTapTime_ = -1;
  }
  // The hit view is held weakly: if it is gone, the recognizers still hear the touch and the view
  // step is skipped.
  route(touch, it->second.hitView.lock());
}

void UIWindow::sendTouchEnded(int identifier, CGPoint point) {
  finishTouch(identifier, false, point);
}

void UIWindow::sendTouchCancelled(int identifier) {
  auto it = touches_.find(identifier);
  if (it == touches_.end()) return;
  finishTouch(identifier, true, it->second.touch->location_);
}

void UIWindow::finishTouch(int identifier, bool cancelled, CGPoint point) {
  auto it = touches_.find(identifier);
  if (it == touches_.end()) return;
  auto keep = selfPtr<UIWindow>();
  auto touch = it->second.touch;
  moveTouch(*touch, point, cancelled ? UITouchPhaseCancelled : UITouchPhaseEnded);
  route(touch, it->second.hitView.lock());
  // Cancelled touches and those taken by a gesture do not count towards a multi-tap.
  if (!cancelled && !claimed_) {
    lastTapTime_ = touch->timestamp_;
    lastTapPoint_ = point;
    lastTapCount_ = touch->tapCount_;
  }
  // Erased only after route, so the event still lists the ending touch. The identifier is used
  // rather than the iterator because callbacks may have changed touches_.
  touches_.erase(identifier);
  if (touches_.empty()) {
    for (auto& recognizer : recognizers_)
      recognizer->reset();
    recognizers_.clear();
    claimed_.reset();
  }
}
