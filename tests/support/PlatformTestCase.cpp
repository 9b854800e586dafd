/*
 * Keeps the platform's shared singletons from carrying state between tests, and shows a controller
 * in a window for tests that need one. Construction just resets them. Destruction and
 * startOverPlatform first hide the windows and drop queued work, so nothing left by a finished
 * test can run against the fresh state.
 */
#include "tests/support/PlatformTestCase.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace {
void resetPlatform() {
  UIApplication::sharedApplication()->reset();
  UIScreen::mainScreen()->reset();
  UINavigationBar::setBarHeight(44);
  UIViewAnimationLog::shared().clear();
}
}  // namespace

PlatformTestCase::PlatformTestCase() {
  resetPlatform();
}

PlatformTestCase::~PlatformTestCase() {
  startOverPlatform();
}

void PlatformTestCase::startOverPlatform() {
  for (auto& window : UIApplication::sharedApplication()->windows()) {
    window->setHidden(true);
  }
  // Comes after the hiding, so that work queued by it is dropped as well.
  NSRunLoop::mainRunLoop().discardPendingWork();
  resetPlatform();
}

std::shared_ptr<UIWindow> PlatformTestCase::showInWindow(
    const std::shared_ptr<UIViewController>& root) {
  auto window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  runTurns();
  return window;
}
