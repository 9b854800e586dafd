// The order of the camera reports: willMove, didChange per position, one idle at rest.
#include <gtest/gtest.h>

#include "sdk/maps/NVXCameraUpdate.h"
#include "tests/sdk/maps/MapTestSupport.h"

namespace {

// Drives the camera by immediate moves and by animations, and compares the delegate's recorded
// event list with the expected order. Time passes only when a test runs turns or advances it, so
// events can be checked inside a call, in mid-glide and after rest. The map is not put in a window
// here, so the reports must not depend on one.
const CLLocationCoordinate2D kStart{48.8566, 2.3522};
const CLLocationCoordinate2D kOther{48.8606, 2.3376};

class MapCameraEvents : public MapTestCase {};

TEST_F(MapCameraEvents, MoveCameraReportsAtOnceAndPostsOneIdleForATurn) {
  map->moveCamera(NVXCameraUpdate::setTargetZoom(kStart, 17));
  EXPECT_EQ(delegate->events, (Events{"willMove", "didChange"})) << "no idle inside the call";
  // A second move in the same turn adds its own willMove and didChange but shares the idle: two
  // moves, one idle.
  map->moveCamera(NVXCameraUpdate::setTarget(kOther));
  EXPECT_EQ(delegate->events, (Events{"willMove", "didChange", "willMove", "didChange"}));
  runTurns();
  EXPECT_EQ(delegate->events, (Events{"willMove", "didChange", "willMove", "didChange", "idle"}))
      << "also without a window: the map is not in one";
  ASSERT_EQ(delegate->idles.size(), 1u);
  // Compares pointers: the idle must hand over the very object that camera() returns.
  EXPECT_EQ(delegate->idles[0], map->camera()) << "the idle carries the camera at rest";
  ExpectCoordinateNear(map->camera()->target(), kOther, 1e-12);
  EXPECT_EQ(map->camera()->zoom(), 17);

  // A later turn's move has its own idle.
  delegate->clear();
  map->moveCamera(NVXCameraUpdate::zoomTo(15));
  runTurns();
  // The extra turns would reveal an idle that was posted twice.
  runTurns();
  EXPECT_EQ(delegate->events, (Events{"willMove", "didChange", "idle"}));
}

TEST_F(MapCameraEvents, AnimateToLocationGlidesOverTimeKeepingTheZoom) {
  settleAt(kStart, 16);
  double start = now();
  map->animateToLocation(kOther);
  EXPECT_TRUE(delegate->events.empty()) << "nothing is reported inside the call";
  EXPECT_EQ(map->camera()->target(), kStart);
  runTurns();
  EXPECT_EQ(delegate->events, (Events{"willMove"}));

  // Half of the 0.4 s glide. The later 0.3 s brings the total to 0.5 s, past the end, which is why
  // the elapsed time must stay under 0.51 s.
  advance(0.2);
  ASSERT_FALSE(delegate->changes.empty());
  EXPECT_EQ(delegate->count("idle"), 0u) << "still gliding halfway";
  CLLocationCoordinate2D halfway = map->camera()->target();
  EXPECT_GT(halfway.latitude, kStart.latitude);
  EXPECT_LT(halfway.latitude, kOther.latitude);

  advance(0.3);
  EXPECT_EQ(delegate->summary(), (Events{"willMove", "didChange+", "idle"}));
  EXPECT_GE(delegate->changes.size(), 20u) << "about 60 frames a second for 0.4 s";
  ExpectCoordinateNear(map->camera()->target(), kOther, 1e-12);
  EXPECT_EQ(map->camera()->zoom(), 16);
  // Each frame is a position on the way, and the camera stays still after the end.
  for (std::size_t i = 1; i < delegate->changes.size(); ++i) {
    // Latitude may not fall between frames because kOther lies north of kStart: 48.8606 against
    // 48.8566.
    EXPECT_GE(delegate->changes[i]->target().latitude, delegate->changes[i - 1]->target().latitude);
  }
  EXPECT_LT(now() - start, 0.51);
  advance(1);
  EXPECT_EQ(delegate->count("idle"), 1u);
}

TEST_F(MapCameraEvents, ANewChangeStopsAnAnimationWhichThenReportsNoIdle) {
  settleAt(kStart, 16);
  map->animateToLocation(kOther);
  advance(0.1);
  map->moveCamera(NVXCameraUpdate::zoomTo(12));
  advance(1);
  EXPECT_EQ(delegate->summary(),
            (Events{"willMove", "didChange+", "willMove", "didChange", "idle"}));
  EXPECT_EQ(map->camera()->zoom(), 12);
  EXPECT_NE(map->camera()->target(), kOther) << "the glide did not go on";

  // Two animations in a row: the second replaces the first; one rest at its end.
  delegate->clear();
  // An animation reports willMove in a later turn, not in the call, so one replaced before any
  // turn runs leaves no event of its own.
  map->animateToLocation(kOther);
  map->animateToCameraPosition(NVXCameraPosition::cameraWithTargetZoom(kStart, 14));
  advance(1);
  EXPECT_EQ(delegate->summary(), (Events{"willMove", "didChange+", "idle"}));
  EXPECT_EQ(map->camera()->target(), kStart);
  EXPECT_EQ(map->camera()->zoom(), 14);
}

TEST_F(MapCameraEvents, AnIdleDueWhileAnAnimationRunsWaitsForItsEnd) {
  settleAt(kStart, 16);
  map->moveCamera(NVXCameraUpdate::setTarget(kOther));
  // The move above already owes an idle for the coming turn. Sent on time, it would land between
  // the two moves; instead the one idle comes last, after the zoom has gone from 16 to 17.
  map->animateWithCameraUpdate(NVXCameraUpdate::zoomIn());
  advance(1);
  EXPECT_EQ(delegate->summary(),
            (Events{"willMove", "didChange", "willMove", "didChange+", "idle"}));
  EXPECT_EQ(map->camera()->zoom(), 17);
}

// A delegate that reacts to the rest by moving the camera again, as the picker's screen does.
class ChainingDelegate : public RecordingMapDelegate {
 public:
  void mapViewIdleAtCameraPosition(NVXMapView& map,
                                   const std::shared_ptr<NVXCameraPosition>& p) override {
    RecordingMapDelegate::mapViewIdleAtCameraPosition(map, p);
    // The post-decrement ends the chain: the first idle sees 1 and moves the camera, the second
    // sees 0 and does not. The base call comes first so that the idle is recorded ahead of the
    // events of the new move.
    if (moves-- > 0) map.moveCamera(NVXCameraUpdate::zoomIn());
  }
  int moves = 1;
};

TEST_F(MapCameraEvents, AMoveFromInsideTheIdleGetsItsOwnIdle) {
  auto chaining = std::make_shared<ChainingDelegate>();
  map->setDelegate(chaining);
  map->moveCamera(NVXCameraUpdate::setTargetZoom(kStart, 10));
  runTurns();
  EXPECT_EQ(chaining->events,
            (Events{"willMove", "didChange", "idle", "willMove", "didChange", "idle"}));
  EXPECT_EQ(map->camera()->zoom(), 11);
}

TEST_F(MapCameraEvents, AMapDestroyedMidAnimationLeavesNothingRunning) {
  settleAt(kStart, 16);
  map->animateToLocation(kOther);
  advance(0.1);
  std::size_t heard = delegate->events.size();
  // The fixture's controller and window were not created in this test, so they do not keep the map
  // alive.
  map.reset();
  EXPECT_LT(NSRunLoop::mainRunLoop().nextTimerTime(), 0) << "its frame timer is gone";
  advance(1);
  EXPECT_EQ(delegate->events.size(), heard);
}

}  // namespace
