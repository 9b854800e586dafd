/*
 * Test doubles that turn view lifecycle, containment and navigation callbacks into short strings,
 * appended to a vector the test owns. Each double is built by its `make`, which takes the log by
 * reference and keeps that reference, so the log has to outlive every controller and delegate made
 * with it. As they all append to the same vector, its order is the order of the calls across
 * objects.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewController.h"

// Controllers and a navigation delegate that write their callbacks into one log, so a test can
// compare the order of events with a single list: "A.willAppear", "nav.didShow(A)".
struct AppearanceLog {
  std::vector<std::string> events;
  void clear() { events.clear(); }
};

// The overrides only record: none calls the UIViewController version, and the animated flag is
// dropped.
class LoggedController : public UIViewController {
 public:
  static std::shared_ptr<LoggedController> make(std::string name, AppearanceLog& log) {
    // Plain new, because the constructor is private and std::make_shared could not reach it.
    std::shared_ptr<LoggedController> controller(new LoggedController(std::move(name), log));
    // Reads name_, since the parameter was moved from in the line above.
    controller->setTitle(controller->name_);
    return controller;
  }
  const std::string& name() const { return name_; }
  void viewDidLoad() override { log_.events.push_back(name_ + ".didLoad"); }
  void viewWillAppear(bool) override { log_.events.push_back(name_ + ".willAppear"); }
  void viewDidAppear(bool) override { log_.events.push_back(name_ + ".didAppear"); }
  void viewWillDisappear(bool) override { log_.events.push_back(name_ + ".willDisappear"); }
  void viewDidDisappear(bool) override { log_.events.push_back(name_ + ".didDisappear"); }
  void willMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) override {
    log_.events.push_back(name_ + ".willMoveTo(" + (parent ? "parent" : "nothing") + ")");
  }
  void didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) override {
    log_.events.push_back(name_ + ".didMoveTo(" + (parent ? "parent" : "nothing") + ")");
  }

 private:
  LoggedController(std::string name, AppearanceLog& log) : name_(std::move(name)), log_(log) {}
  std::string name_;
  AppearanceLog& log_;
};

class LoggedNavigationDelegate : public NSObject, public UINavigationControllerDelegate {
 public:
  static std::shared_ptr<LoggedNavigationDelegate> make(AppearanceLog& log) {
    return std::shared_ptr<LoggedNavigationDelegate>(new LoggedNavigationDelegate(log));
  }
  void navigationControllerDidShowViewControllerAnimated(
      const std::shared_ptr<UINavigationController>&,
      const std::shared_ptr<UIViewController>& shown, bool animated) override {
    auto named = std::dynamic_pointer_cast<LoggedController>(shown);
    // A controller of another type, or null, fails the cast and logs as "?"; an animated show of A
    // gives "nav.didShow(A, animated)".
    log_.events.push_back("nav.didShow(" + (named ? named->name() : std::string("?")) +
                          (animated ? ", animated)" : ")"));
  }

 private:
  explicit LoggedNavigationDelegate(AppearanceLog& log) : log_(log) {}
  AppearanceLog& log_;
};
