#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/NSRunLoop.h"

class UIWindow;
class UIViewController;

// A test with the platform back at its defaults: an active application with the default bars,
// the default screen, an empty animation log and the virtual clock.
class PlatformTestCase : public testing::Test {
 protected:
  PlatformTestCase();
  ~PlatformTestCase() override;

  static void runTurns() { NSRunLoop::mainRunLoop().runUntilIdle(); }
  static void advance(double seconds) { NSRunLoop::mainRunLoop().advanceBy(seconds); }
  static double now() { return NSRunLoop::mainRunLoop().currentTime(); }

  // Hides every window, drops the run loop's pending work and puts the platform back at its
  // defaults, as between two tests: for a test that plays many sessions in a row.
  static void startOverPlatform();

  // A visible key window of the screen's size showing the controller, after its appearance
  // has completed.
  std::shared_ptr<UIWindow> showInWindow(const std::shared_ptr<UIViewController>& root);
};
