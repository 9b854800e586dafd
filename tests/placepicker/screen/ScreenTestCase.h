#pragma once

#include <memory>

#include "placepicker/api/NVXPlacePickerConfig.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TouchGenerator.h"
#include "tests/support/picker/NVXPlacePickerContentViewControllerTestAccess.h"
#include "tests/support/picker/PickerTestCase.h"
#include "tests/support/picker/RecordingScreenDelegate.h"

// The picker screen at the root of a navigation controller in a key window, with the real map,
// the scripted places backend and the virtual clock.
class ScreenTestCase : public PickerTestCase {
 protected:
  static std::shared_ptr<NVXCoordinateBounds> zurichViewport() {
    return NVXCoordinateBounds::initWithCoordinateCoordinate({47.365, 8.530}, {47.380, 8.555});
  }

  void show(const std::shared_ptr<NVXPlacePickerConfig>& config) {
    screen = NVXPlacePickerContentViewController::initWithConfig(config);
    delegate = RecordingScreenDelegate::make();
    screen->setDelegate(delegate);
    nav = UINavigationController::initWithRootViewController(screen);
    window = showInWindow(nav);
    touches = std::make_unique<TouchGenerator>(window);
  }
  // A viewport and a search button; the first search goes out once the map rests there.
  void showWithViewport() { show(NVXPlacePickerConfig::initWithViewport(zurichViewport())); }

  NVXPlacePickerContentViewControllerTestAccess state() const {
    return NVXPlacePickerContentViewControllerTestAccess(*screen);
  }
  std::shared_ptr<NVXPlaceListOverlayViewController> overlay() const { return state().overlay(); }
  std::shared_ptr<NVXMapView> map() const { return screen->map(); }

  // A drag in the open part of the map, held still before lifting: no fling.
  void panMap(double dx, double dy) {
    CGPoint from = CGPointMake(195, 250);
    touches->drag(from, CGPointMake(from.x + dx, from.y + dy), 0.3, 10, true);
    runTurns();
  }
  // Lets every animation and transition run to its end.
  void settle() { advance(2.0); }

  std::shared_ptr<NVXPlacePickerContentViewController> screen;
  std::shared_ptr<RecordingScreenDelegate> delegate;
  std::shared_ptr<UINavigationController> nav;
  std::shared_ptr<UIWindow> window;
  std::unique_ptr<TouchGenerator> touches;
};
