/*
 * Holds the process-wide application state: active or background, the list of windows, bar heights
 * and recorded links. State changes are announced through the default notification center, and
 * changes of bar height are reported to UIView as layout inputs. Windows are held weakly, so the
 * list never keeps one alive.
 */
#include "platform/uikit/UIApplication.h"

#include <algorithm>

#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

const NSNotificationName UIApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
const NSNotificationName UIApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";

std::shared_ptr<UIApplication> UIApplication::sharedApplication() {
  static const std::shared_ptr<UIApplication> application(new UIApplication());
  return application;
}

void UIApplication::enterBackground() {
  if (state_ == UIApplicationStateBackground) return;
  // Set before posting, so observers already read the background state and a nested call returns
  // at once.
  state_ = UIApplicationStateBackground;
  NSNotificationCenter::defaultCenter()->postNotificationNameObject(
      UIApplicationDidEnterBackgroundNotification, shared_from_this());
}

void UIApplication::enterForeground() {
  if (state_ == UIApplicationStateActive) return;
  // Posted while the old state still stands, so observers do not yet read active.
  NSNotificationCenter::defaultCenter()->postNotificationNameObject(
      UIApplicationWillEnterForegroundNotification, shared_from_this());
  state_ = UIApplicationStateActive;
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
  std::vector<std::shared_ptr<UIWindow>> live;
  for (const auto& w : windows_) {
    if (auto window = w.lock()) live.push_back(window);
  }
  return live;
}

void UIApplication::registerWindow(const std::shared_ptr<UIWindow>& window) {
  // Drops entries of destroyed windows, so the list does not grow as windows come and go.
  std::erase_if(windows_, [](const std::weak_ptr<UIWindow>& w) { return w.expired(); });
  windows_.push_back(window);
}

void UIApplication::setStatusBarHeight(double height) {
  statusBarHeight_ = height;
  UIView::noteLayoutInputChanged();
}

void UIApplication::setHomeIndicatorHeight(double height) {
  homeIndicatorHeight_ = height;
  UIView::noteLayoutInputChanged();
}

bool UIApplication::openURL(const std::string& url) {
  openedURLs_.push_back(url);
  return true;
}

// Registered windows and the key window are left as they are.
void UIApplication::reset() {
  state_ = UIApplicationStateActive;
  statusBarHeight_ = 47;
  homeIndicatorHeight_ = 34;
  openedURLs_.clear();
}
