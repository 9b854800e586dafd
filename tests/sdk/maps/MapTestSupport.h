#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "sdk/maps/NVXCameraPosition.h"
#include "sdk/maps/NVXLocationSource.h"
#include "sdk/maps/NVXMapView.h"
#include "sdk/maps/NVXMapViewDelegate.h"
#include "sdk/maps/NVXMarker.h"
#include "tests/support/PlatformTestCase.h"
#include "tests/support/TouchGenerator.h"

// Writes down what a map tells its delegate, one line per call; the taps answer as told.
class RecordingMapDelegate : public NVXMapViewDelegate {
 public:
  void mapViewWillMove(NVXMapView&, bool gesture) override {
    events.push_back(gesture ? "willMove(gesture)" : "willMove");
  }
  void mapViewDidChangeCameraPosition(NVXMapView&,
                                      const std::shared_ptr<NVXCameraPosition>& p) override {
    events.push_back("didChange");
    changes.push_back(p);
  }
  void mapViewIdleAtCameraPosition(NVXMapView&,
                                   const std::shared_ptr<NVXCameraPosition>& p) override {
    events.push_back("idle");
    idles.push_back(p);
  }
  bool mapViewDidTapMarker(NVXMapView&, const std::shared_ptr<NVXMarker>& marker) override {
    events.push_back("tapMarker " + marker->title());
    return handleMarkerTaps;
  }
  bool didTapMyLocationButtonForMapView(NVXMapView&) override {
    events.push_back("myLocationButton");
    return handleMyLocationButton;
  }
  void mapViewDidTapAtCoordinate(NVXMapView&, CLLocationCoordinate2D coordinate) override {
    events.push_back("tapAt");
    tappedCoordinates.push_back(coordinate);
  }

  // The events with each run of didChange written once, as "didChange+" when it was more than
  // one: ["willMove", "didChange+", "idle"] is an animation.
  std::vector<std::string> summary() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      if (e == "didChange" && !out.empty() &&
          (out.back() == "didChange" || out.back() == "didChange+")) {
        out.back() = "didChange+";
      } else {
        out.push_back(e);
      }
    }
    return out;
  }
  std::size_t count(const std::string& event) const {
    return std::count(events.begin(), events.end(), event);
  }
  void clear() {
    events.clear();
    changes.clear();
    idles.clear();
    tappedCoordinates.clear();
  }

  std::vector<std::string> events;
  std::vector<std::shared_ptr<NVXCameraPosition>> changes;
  std::vector<std::shared_ptr<NVXCameraPosition>> idles;
  std::vector<CLLocationCoordinate2D> tappedCoordinates;
  bool handleMarkerTaps = false;
  bool handleMyLocationButton = false;
};

using Events = std::vector<std::string>;

// A full-screen map (390 x 844) with a recording delegate, not in a window until showMap().
class MapTestCase : public PlatformTestCase {
 protected:
  MapTestCase() {
    NVXLocationSource::sharedSource()->reset();
    map = NVXMapView::initWithFrame(UIScreen::mainScreen()->bounds());
    map->setDelegate(delegate);
  }
  ~MapTestCase() override { NVXLocationSource::sharedSource()->reset(); }

  // Puts the map in a visible window as a controller's root view; touches reach it from then on.
  void showMap() {
    controller = UIViewController::init();
    controller->setView(map);
    window = showInWindow(controller);
    touches = std::make_unique<TouchGenerator>(window);
    map->layoutIfNeeded();
  }

  // Moves the camera at once and lets the run loop report the rest, then forgets the events.
  void settleAt(CLLocationCoordinate2D target, float zoom) {
    map->moveCamera(NVXCameraUpdate::setTargetZoom(target, zoom));
    runTurns();
    delegate->clear();
  }

  // The map's point as a window point (the map fills the window, so they are the same).
  CGPoint windowPoint(CGPoint mapPoint) const { return map->convertPointToView(mapPoint, nullptr); }

  std::shared_ptr<RecordingMapDelegate> delegate = std::make_shared<RecordingMapDelegate>();
  std::shared_ptr<NVXMapView> map;
  std::shared_ptr<UIViewController> controller;
  std::shared_ptr<UIWindow> window;
  std::unique_ptr<TouchGenerator> touches;
};

inline void ExpectCoordinateNear(CLLocationCoordinate2D actual, CLLocationCoordinate2D expected,
                                 double tolerance, const std::string& what = "") {
  EXPECT_NEAR(actual.latitude, expected.latitude, tolerance) << what;
  EXPECT_NEAR(actual.longitude, expected.longitude, tolerance) << what;
}

inline void ExpectPointNear(CGPoint actual, CGPoint expected, double tolerance,
                            const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}
