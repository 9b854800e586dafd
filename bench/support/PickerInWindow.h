#pragma once

// The picker screen over Zürich in a navigation controller in a visible window, on the virtual
// clock, answering through a scripted places backend; shared by the benchmarks of the screen
// and of the renderer.

#include <memory>
#include <string>
#include <vector>

#include "placepicker/api/NVXPlacePickerConfig.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "sdk/places/NVXScriptedPlacesBackend.h"

struct PickerInWindow {
  PickerInWindow() {
    NSRunLoop::mainRunLoop().setClock(NSRunLoop::Clock::Virtual);
    backend = NVXScriptedPlacesBackend::init();
    NVXPlacesClient::sharedClient()->setBackend(backend);
    screen =
        NVXPlacePickerContentViewController::initWithConfig(NVXPlacePickerConfig::initWithViewport(
            NVXCoordinateBounds::initWithCoordinateCoordinate({47.365, 8.530}, {47.380, 8.555})));
    nav = UINavigationController::initWithRootViewController(screen);
    window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    NSRunLoop::mainRunLoop().advanceBy(2);  // the map at rest: the first request is out
    for (int i = 0; i < 20; ++i) {
      auto place = NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
          "p" + std::to_string(i), "Place number " + std::to_string(i),
          "Bahnhofstrasse " + std::to_string(i) + ", 8001 Zürich",
          {47.368 + (i % 5) * 1e-3, 8.536 + (i / 5) * 2e-3},
          {i % 3 == 0   ? "cafe"
           : i % 3 == 1 ? "restaurant"
                        : "museum"},
          {"Data <a href=\"https://example.org\">Example</a>"});
      entries.push_back(NVXPlaceLikelihood::initWithPlaceLikelihood(place, 0.05));
    }
  }
  ~PickerInWindow() {
    window->setHidden(true);
    window->setRootViewController(nullptr);
    backend->removeAllRequests();
    NSRunLoop::mainRunLoop().discardPendingWork();
    NVXPlacesClient::sharedClient()->setBackend(nullptr);
  }

  // Answers the newest snap-to-place request with the twenty places, the first focused.
  void answerSnap() {
    auto request = backend->lastPendingRequestOfKind(NVXPlacesRequestKind::SnapToPlace);
    if (!request) return;
    backend->answerSnapToPlace(request->sequenceNumber,
                               NVXSnapToPlaceResponse::initWithPlaceEstimateFocusedPlace(
                                   entries, entries.front()->place()));
  }

  std::shared_ptr<NVXScriptedPlacesBackend> backend;
  std::shared_ptr<NVXPlacePickerContentViewController> screen;
  std::shared_ptr<UINavigationController> nav;
  std::shared_ptr<UIWindow> window;
  std::vector<std::shared_ptr<NVXPlaceLikelihood>> entries;
};
