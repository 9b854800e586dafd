#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSObject.h"

class UIWindow;

enum UIApplicationState : int {
  UIApplicationStateActive = 0,
  UIApplicationStateInactive = 1,
  UIApplicationStateBackground = 2,
};

extern const NSNotificationName UIApplicationDidEnterBackgroundNotification;
extern const NSNotificationName UIApplicationWillEnterForegroundNotification;

// The running application: its state, its windows, the bars the system draws over them, and
// the links it was asked to open (recorded; nothing is ever opened here).
class UIApplication final : public NSObject {
 public:
  static std::shared_ptr<UIApplication> sharedApplication();

  UIApplicationState applicationState() const { return state_; }
  // Sends the application to the background: the state becomes background, then
  // UIApplicationDidEnterBackgroundNotification is posted. Nothing when already there.
  void enterBackground();
  // Brings it back: UIApplicationWillEnterForegroundNotification is posted, then the state
  // becomes active. Nothing when already active.
  void enterForeground();
  // Models an application that was launched into the background or is becoming active.
  void setApplicationState(UIApplicationState state) { state_ = state; }

  // The windows, oldest first; windows are not owned.
  std::vector<std::shared_ptr<UIWindow>> windows() const;
  std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_.lock(); }

  // Heights of the system's bars, in points (defaults of a 390 x 844 screen).
  double statusBarHeight() const { return statusBarHeight_; }
  void setStatusBarHeight(double height);
  double homeIndicatorHeight() const { return homeIndicatorHeight_; }
  void setHomeIndicatorHeight(double height);

  // Records the link; returns true as the platform does for a link it can open.
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }

  // Back to an active application with the default bars and no recorded links.
  void reset();

 private:
  friend class UIWindow;
  UIApplication() = default;
  void registerWindow(const std::shared_ptr<UIWindow>& window);
  void setKeyWindow(const std::shared_ptr<UIWindow>& window) { keyWindow_ = window; }

  UIApplicationState state_ = UIApplicationStateActive;
  std::vector<std::weak_ptr<UIWindow>> windows_;
  std::weak_ptr<UIWindow> keyWindow_;
  double statusBarHeight_ = 47;
  double homeIndicatorHeight_ = 34;
  std::vector<std::string> openedURLs_;
};
