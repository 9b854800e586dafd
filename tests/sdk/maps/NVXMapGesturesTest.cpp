// Touches through the window: pans, flings, pinches, double taps and what they report.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/uikit/UIImageView.h"
#include "sdk/maps/NVXCameraUpdate.h"
#include "tests/sdk/maps/MapTestSupport.h"

namespace {

// Sends touches through the window and checks both the reported events and where the content ends
// up. The usual pattern is to note the coordinate under a finger before the gesture and ask for
// its point afterwards, which shows how far the map really moved. Held drags end at rest, while
// quick releases need time advanced before the idle arrives. The fixture starts each test with a
// shown map at rest at zoom 15 and an empty event list.
const CLLocationCoordinate2D kStart{40.7128, -74.0060};

class MapGestures : public MapTestCase {
 protected:
  MapGestures() {
    showMap();
    settleAt(kStart, 15);
  }
  // Uses the projection of the moment, so the result must be taken before the gesture that it is
  // to be compared with.
  CLLocationCoordinate2D coordinateAt(CGPoint p) const {
    return map->projection().coordinateForPoint(p);
  }
  CGPoint pointOf(CLLocationCoordinate2D c) const {
    return map->projection().pointForCoordinate(c);
  }
};

TEST_F(MapGestures, ADragPansWithTheCoordinateUnderTheFingerAndRestsAtRelease) {
  const CGPoint from{200, 500}, to{120, 300};
  CLLocationCoordinate2D grabbed = coordinateAt(from);
  touches->down(from);
  touches->move({203, 502});
  EXPECT_TRUE(delegate->events.empty()) << "a few points of wobble do not move the map";
  touches->up({203, 502});
  // Drops whatever lifting the finger reported, so that the drag below is judged alone.
  delegate->clear();

  // A drag that rests before lifting: no fling, the rest is reported at once.
  touches->drag(from, to, 0.3, 10, /*hold=*/true);
  EXPECT_EQ(delegate->summary(), (Events{"willMove(gesture)", "didChange+", "idle"}));
  EXPECT_EQ(delegate->count("didChange"), 11u) << "one per move (the last one rests in place)";
  ExpectPointNear(pointOf(grabbed), to, 1e-6, "the grabbed coordinate followed the finger");
  EXPECT_EQ(map->camera()->zoom(), 15);
  EXPECT_EQ(delegate->count("tapAt"), 0u) << "a drag is not a tap";
  // Two more seconds would bring out a late fling or a second idle.
  advance(2);
  EXPECT_EQ(delegate->count("idle"), 1u);
  EXPECT_EQ(delegate->count("didChange"), 11u);
}

TEST_F(MapGestures, ADragReleasedWithSpeedFlingsThenRests) {
  const CGPoint from{200, 600}, to{200, 300};
  CLLocationCoordinate2D grabbed = coordinateAt(from);
  touches->drag(from, to, 0.3, 10);
  EXPECT_EQ(delegate->summary(), (Events{"willMove(gesture)", "didChange+"}))
      << "released moving up at 1000 points a second: the map glides on";
  std::size_t atRelease = delegate->changes.size();
  advance(5);
  EXPECT_EQ(delegate->summary(), (Events{"willMove(gesture)", "didChange+", "idle"}));
  EXPECT_GT(delegate->changes.size(), atRelease + 10) << "decelerating frames";
  CGPoint now = pointOf(grabbed);
  // Without a fling the grabbed coordinate would stay at y = 300; it has to pass above y = 200.
  EXPECT_LT(now.y, to.y - 100) << "the content went on upwards";
  EXPECT_NEAR(now.x, to.x, 1e-6) << "straight on";
  // Decelerating: each frame moves less than the one before.
  double previous = INFINITY;
  // Starts one past atRelease so that both positions of a step come after the release. The first
  // step is compared with infinity and so passes.
  for (std::size_t i = atRelease + 1; i < delegate->changes.size(); ++i) {
    double step =
        delegate->changes[i - 1]->target().latitude - delegate->changes[i]->target().latitude;
    EXPECT_LE(std::abs(step), previous + 1e-12);
    previous = std::abs(step);
  }
}

TEST_F(MapGestures, TwoFingersPinchZoomAboutTheirMidpoint) {
  const CGPoint mid{200, 400};
  CLLocationCoordinate2D underMid = coordinateAt(mid);
  touches->down({150, 400}, 1);
  touches->down({250, 400}, 2);
  for (int i = 1; i <= 10; ++i) {
    advance(0.02);
    touches->move({150.0 - 5 * i, 400}, 1);
    // Every round moves both fingers 5 points outwards, so their midpoint is back at x = 200 after
    // it. The distance grows from 100 to 200 points, and log2(200 / 100) = 1 takes the zoom from
    // 15 to 16.
    touches->move({250.0 + 5 * i, 400}, 2);
  }
  EXPECT_EQ(delegate->summary(), (Events{"willMove(gesture)", "didChange+"}));
  EXPECT_NEAR(map->camera()->zoom(), 16, 1e-5) << "the fingers spread to twice their distance";
  ExpectPointNear(pointOf(underMid), mid, 1e-3);
  touches->up({100, 400}, 1);
  touches->up({300, 400}, 2);
  EXPECT_EQ(delegate->summary(), (Events{"willMove(gesture)", "didChange+", "idle"}))
      << "a pinch ends at rest";
  advance(2);
  EXPECT_EQ(delegate->count("idle"), 1u);
}

TEST_F(MapGestures, ADoubleTapZoomsInByOneAboutTheTap) {
  const CGPoint p{100, 200};
  CLLocationCoordinate2D underTap = coordinateAt(p);
  touches->tap(p);
  advance(0.1);
  touches->tap(p);
  EXPECT_EQ(delegate->count("tapAt"), 1u) << "the second tap zooms instead";
  // The zoom is animated, so the camera has not changed yet when the second tap returns.
  EXPECT_EQ(map->camera()->zoom(), 15) << "gliding";
  advance(1);
  EXPECT_EQ(delegate->summary(), (Events{"tapAt", "willMove(gesture)", "didChange+", "idle"}))
      << "the user's own zoom";
  EXPECT_EQ(map->camera()->zoom(), 16);
  // The tapped coordinate stays under the finger; zooming about the map's centre would push it
  // away from there.
  ExpectPointNear(pointOf(underTap), p, 1e-6);
}

TEST_F(MapGestures, TouchesOnSubviewsReachTheMap) {
  // The picker's pin: a plain view holding an image view, both on the map.
  auto pin = UIView::initWithFrame(CGRectMake(180, 380, 40, 60));
  auto image = UIImageView::initWithImage(NVXMarker::markerImageWithColor(std::nullopt));
  pin->addSubview(image);
  auto label = UIImageView::initWithImage(NVXMarker::markerImageWithColor(std::nullopt));
  label->setFrame(CGRectMake(20, 100, 40, 40));
  // Takes the view out of hit testing, so a touch on it falls through to the map; the pin keeps
  // the default and is hit itself.
  label->setUserInteractionEnabled(false);
  map->addSubview(pin);
  map->addSubview(label);

  // (190, 390) lies inside the pin's frame and (30, 110) inside the label's, so both ways of
  // reaching the map are tried.
  for (CGPoint from : {CGPointMake(190, 390), CGPointMake(30, 110)}) {
    SCOPED_TRACE(NSStringFromCGPoint(from));
    delegate->clear();
    CLLocationCoordinate2D grabbed = coordinateAt(from);
    CGPoint to{from.x + 60, from.y + 90};
    touches->drag(from, to, 0.3, 10, /*hold=*/true);
    EXPECT_EQ(delegate->summary(), (Events{"willMove(gesture)", "didChange+", "idle"}));
    ExpectPointNear(pointOf(grabbed), to, 1e-6);
  }
}

TEST_F(MapGestures, AGestureStopsAnAnimation) {
  CLLocationCoordinate2D destination{40.75, -73.98};
  map->animateToLocation(destination);
  advance(0.1);
  // Begins 0.1 s into the glide. The interrupted animation reports no idle, so the single one
  // expected belongs to the drag.
  touches->drag({200, 400}, {200, 450}, 0.2, 5, /*hold=*/true);
  advance(1);
  EXPECT_EQ(delegate->summary(),
            (Events{"willMove", "didChange+", "willMove(gesture)", "didChange+", "idle"}));
  // The second advanced after the drag would have let a surviving animation reach its destination.
  EXPECT_GT(std::abs(map->camera()->target().latitude - destination.latitude), 1e-3);
}

TEST_F(MapGestures, DisabledGesturesDoNotMoveTheCamera) {
  map->settings()->setScrollGestures(false);
  map->settings()->setZoomGestures(false);
  touches->drag({200, 400}, {100, 300}, 0.3, 10);
  touches->down({150, 400}, 1);
  touches->down({250, 400}, 2);
  touches->move({100, 400}, 1);
  touches->move({300, 400}, 2);
  touches->up({100, 400}, 1);
  touches->up({300, 400}, 2);
  // Released at speed, the drag above would still be flinging if scrolling were on; this leaves
  // time for that to show.
  advance(2);
  touches->tap({50, 50});
  advance(0.1);
  touches->tap({50, 50});
  advance(1);
  // With zoom gestures off the second tap is reported as a plain tap, unlike in the double tap
  // test, and neither the drag nor the pinch leaves an event.
  EXPECT_EQ(delegate->events, (Events{"tapAt", "tapAt"})) << "taps still arrive";
  ExpectCoordinateNear(map->camera()->target(), kStart, 0);
  EXPECT_EQ(map->camera()->zoom(), 15);
}

}  // namespace
