// Projection, coordinate bounds and camera updates on a map with padding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sdk/maps/NVXCameraUpdate.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/maps/NVXProjection.h"
#include "tests/sdk/maps/MapTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

// Checks the map's arithmetic: points to coordinates and back, bounds built from corners, the
// camera that fits given bounds, and the refusal of unusable numbers. Many tests set an uneven
// padding, so a result centred on the whole view instead of the padded area shows up as wrong.
// Expected distances come from the world being 256 * 2^zoom points wide, and several cases
// straddle the antimeridian, where west is numerically greater than east.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const CLLocationCoordinate2D kSydney{-33.8688, 151.2093};
const UIEdgeInsets kPadding{120, 30, 290, 10};

class MapGeometry : public MapTestCase {
 protected:
  // With kPadding on the 390 x 844 map this is x from 30 to 380 and y from 120 to 554: 350 x 434
  // points, centred at (205, 337) rather than the view's (195, 422).
  CGRect padded() const { return UIEdgeInsetsInsetRect(map->bounds(), map->padding()); }
};

TEST_F(MapGeometry, ProjectionRoundTripsAtZoom17WithPadding) {
  map->setPadding(kPadding);
  settleAt(kSydney, 17);
  NVXProjection projection = map->projection();
  CGRect r = padded();
  ExpectPointNear(projection.pointForCoordinate(kSydney),
                  CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)), 1e-6,
                  "the target is drawn at the centre of the padded area");
  // Besides the view's corners and a fractional point, the list has one far outside the view,
  // (-500, 2000), so the projection must not clamp to the visible area.
  for (CGPoint p : {CGPointMake(0, 0), CGPointMake(390, 844), CGPointMake(17.25, 803.5),
                    CGPointMake(-500, 2000), CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r))}) {
    CLLocationCoordinate2D c = projection.coordinateForPoint(p);
    ExpectPointNear(projection.pointForCoordinate(c), p, 1e-4, NSStringFromCGPoint(p));
    // One millionth of a degree either way moves the point, so the round trip is exact enough.
    ExpectCoordinateNear(projection.coordinateForPoint(projection.pointForCoordinate(c)), c, 1e-6,
                         NSStringFromCGPoint(p));
  }
  // 256 * 2^17 points span the world: one degree of longitude is that over 360.
  CGPoint east = projection.pointForCoordinate({kSydney.latitude, kSydney.longitude + 0.001});
  // 256 * 2^17 / 360 is about 93207 points a degree, so 0.001 degrees is about 93.2 points.
  EXPECT_NEAR(east.x - CGRectGetMidX(r), 256 * std::exp2(17) / 360 * 0.001, 1e-6);
}

TEST_F(MapGeometry, VisibleRegionIsThePaddedAreaAndBoundsCoverIt) {
  map->setPadding(kPadding);
  settleAt(kSydney, 14);
  NVXProjection projection = map->projection();
  NVXVisibleRegion region = projection.visibleRegion();
  CGRect r = padded();
  // Far left is the top left corner of the padded area and near right its bottom right one.
  ExpectPointNear(projection.pointForCoordinate(region.farLeft), r.origin, 1e-6);
  ExpectPointNear(projection.pointForCoordinate(region.nearRight),
                  CGPointMake(CGRectGetMaxX(r), CGRectGetMaxY(r)), 1e-6);
  auto bounds = NVXCoordinateBounds::initWithRegion(region);
  ASSERT_TRUE(bounds->isValid());
  EXPECT_FALSE(bounds->crossesAntimeridian());
  EXPECT_TRUE(bounds->containsCoordinate(kSydney));
  EXPECT_TRUE(projection.containsCoordinate(kSydney));
  // Just below the padded area: drawn on the map, but not inside the visible region.
  CLLocationCoordinate2D belowPadding = projection.coordinateForPoint(CGPointMake(200, 600));
  // y = 600 is under the padded area's lower edge at 554 but still within the map's 844 points.
  EXPECT_FALSE(projection.containsCoordinate(belowPadding));
  EXPECT_FALSE(bounds->containsCoordinate(belowPadding));
}

TEST_F(MapGeometry, PointsAcrossTheAntimeridianUseTheNearestWorld) {
  settleAt({10, 179.9}, 10);
  NVXProjection projection = map->projection();
  CGPoint centre = projection.pointForCoordinate({10, 179.9});
  CGPoint across = projection.pointForCoordinate({10, -179.9});
  EXPECT_GT(across.x, centre.x) << "-179.9 lies just east of 179.9";
  // The short way round is 0.2 degrees, about 145.6 points at zoom 10; the long way would be 359.8
  // degrees.
  EXPECT_NEAR(across.x - centre.x, 256 * std::exp2(10) * 0.2 / 360, 1e-6);
  CLLocationCoordinate2D back = projection.coordinateForPoint(across);
  ExpectCoordinateNear(back, {10, -179.9}, 1e-9, "longitudes wrap into [-180, 180)");

  NVXVisibleRegion region = projection.visibleRegion();
  auto bounds = NVXCoordinateBounds::initWithRegion(region);
  // At zoom 10 the 390 points span about 0.54 degrees, so the region runs from about 179.63 to
  // -179.83 and its west is greater than its east.
  EXPECT_TRUE(bounds->crossesAntimeridian());
  EXPECT_TRUE(bounds->containsCoordinate({10, 180}));
  EXPECT_TRUE(bounds->containsCoordinate({10, -179.9}));
  EXPECT_FALSE(bounds->containsCoordinate({10, 0}));
}

TEST(NVXCoordinateBounds, TwoPointsTakeTheShorterWayRound) {
  struct Case {
    CLLocationCoordinate2D a, b;
    double west, east;
  };
  const Case cases[] = {
      {{10, 20}, {-5, 40}, 20, 40},
      {{-5, 40}, {10, 20}, 20, 40},      // the order of the points does not matter
      {{0, 170}, {5, -170}, 170, -170},  // 20 degrees across the antimeridian
      {{5, -170}, {0, 170}, 170, -170},
      {{0, -90}, {0, 90}, -90, 90},  // a tie: the one that does not cross
      {{3, 7}, {3, 7}, 7, 7},
  };
  for (const auto& c : cases) {
    auto bounds = NVXCoordinateBounds::initWithCoordinateCoordinate(c.a, c.b);
    SCOPED_TRACE(bounds->description());
    EXPECT_TRUE(bounds->isValid());
    EXPECT_EQ(bounds->southWest().longitude, c.west);
    EXPECT_EQ(bounds->northEast().longitude, c.east);
    EXPECT_EQ(bounds->southWest().latitude, std::min(c.a.latitude, c.b.latitude));
    EXPECT_EQ(bounds->northEast().latitude, std::max(c.a.latitude, c.b.latitude));
    // A west greater than the east is what marks a crossing: 170 to -170 crosses, -90 to 90 does
    // not.
    EXPECT_EQ(bounds->crossesAntimeridian(), c.west > c.east);
    EXPECT_TRUE(bounds->containsCoordinate(c.a));
    EXPECT_TRUE(bounds->containsCoordinate(c.b));
  }
}

TEST(NVXCoordinateBounds, InvalidCornersAndTheEmptyBounds) {
  EXPECT_FALSE(NVXCoordinateBounds::init()->isValid());
  // Empty bounds must not pass for a single point at zero, so {0, 0} is asked for on purpose.
  EXPECT_FALSE(NVXCoordinateBounds::init()->containsCoordinate({0, 0}));
  const CLLocationCoordinate2D bad[] = {{kNaN, 0}, {0, kNaN}, {kInf, 0},  {0, -kInf},
                                        {90.5, 0}, {-91, 0},  {0, 180.5}, {0, -200}};
  // Each bad corner is tried in both places, so checking one argument alone would not be enough.
  for (auto corner : bad) {
    EXPECT_FALSE(NVXCoordinateBounds::initWithCoordinateCoordinate(corner, {1, 1})->isValid())
        << corner.latitude << ", " << corner.longitude;
    EXPECT_FALSE(NVXCoordinateBounds::initWithCoordinateCoordinate({1, 1}, corner)->isValid())
        << corner.latitude << ", " << corner.longitude;
  }
  // The limits themselves are valid; the cases above fail by lying beyond them or by not being
  // finite.
  EXPECT_TRUE(NVXCoordinateBounds::initWithCoordinateCoordinate({-90, -180}, {90, 180})->isValid());

  // After two points the bounds run from 2 to 179. Reaching -179 eastwards adds 2 degrees and
  // westwards 181, so the west edge stays at 2 and the east edge becomes -179.
  auto grown = NVXCoordinateBounds::init()
                   ->includingCoordinate({1, 2})
                   ->includingCoordinate({3, 179})
                   ->includingCoordinate({2, -179});
  EXPECT_TRUE(grown->isValid());
  EXPECT_EQ(grown->southWest().longitude, 2);
  EXPECT_EQ(grown->northEast().longitude, -179) << "east across the antimeridian is shorter";
}

TEST_F(MapGeometry, FitBoundsFillsThePaddedArea) {
  map->setPadding(kPadding);
  struct Case {
    const char* name;
    CLLocationCoordinate2D a, b;
  };
  // The shapes decide which direction limits the zoom: the tall one is 0.5 degrees high and 0.1
  // wide, the wide one 0.1 high and 2 wide, and the last spans 4.5 degrees of longitude through
  // 180.
  const Case cases[] = {
      {"tall", {-34.0, 151.0}, {-33.5, 151.1}},
      {"wide", {-33.9, 150.0}, {-33.8, 152.0}},
      {"across the antimeridian", {-17.0, 177.0}, {-16.0, -178.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bounds = NVXCoordinateBounds::initWithCoordinateCoordinate(c.a, c.b);
    map->moveCamera(NVXCameraUpdate::fitBounds(bounds));
    NVXProjection projection = map->projection();
    CGRect r = padded();
    CGPoint sw = projection.pointForCoordinate(bounds->southWest());
    CGPoint ne = projection.pointForCoordinate(bounds->northEast());
    EXPECT_GE(sw.x, CGRectGetMinX(r) - 1e-6);
    EXPECT_LE(ne.x, CGRectGetMaxX(r) + 1e-6);
    // View y grows downwards, so the north-east corner is checked against the top edge and the
    // south-west one against the bottom.
    EXPECT_GE(ne.y, CGRectGetMinY(r) - 1e-6);
    EXPECT_LE(sw.y, CGRectGetMaxY(r) + 1e-6);
    EXPECT_LT(sw.x, ne.x) << "west is drawn left of east, also across the antimeridian";
    // Fitting means touching: one of the two directions is filled.
    double fill = std::max((ne.x - sw.x) / r.size.width, (sw.y - ne.y) / r.size.height);
    // The larger of the two ratios must be 1. The edge checks alone would also pass for a camera
    // zoomed out too far.
    EXPECT_NEAR(fill, 1.0, 1e-4);
    EXPECT_TRUE(projection.containsCoordinate(bounds->southWest()));
    EXPECT_TRUE(projection.containsCoordinate(bounds->northEast()));
  }
}

TEST_F(MapGeometry, ZoomIsClampedToTheMapsRange) {
  EXPECT_EQ(map->minZoom(), 2);
  EXPECT_EQ(map->maxZoom(), 21);
  map->moveCamera(NVXCameraUpdate::zoomTo(40));
  EXPECT_EQ(map->camera()->zoom(), 21);
  // Steps build on the zoom left by the one before: zooming in from 21 and, further down, out from
  // 2 must change nothing.
  map->moveCamera(NVXCameraUpdate::zoomIn());
  EXPECT_EQ(map->camera()->zoom(), 21);
  map->moveCamera(NVXCameraUpdate::setTargetZoom(kSydney, -3));
  EXPECT_EQ(map->camera()->zoom(), 2);
  map->moveCamera(NVXCameraUpdate::zoomOut());
  EXPECT_EQ(map->camera()->zoom(), 2);
  // A single point is shown as close as the map goes.
  map->moveCamera(NVXCameraUpdate::fitBounds(
      NVXCoordinateBounds::initWithCoordinateCoordinate(kSydney, kSydney)));
  // Bounds without size put no limit on the zoom, so the fit ends at the map's maximum.
  EXPECT_EQ(map->camera()->zoom(), 21);
  ExpectCoordinateNear(map->camera()->target(), kSydney, 1e-9);
  // Targets keep zooms and zooms keep targets.
  map->moveCamera(NVXCameraUpdate::setTarget({1, 2}));
  EXPECT_EQ(map->camera()->zoom(), 21);
  map->moveCamera(NVXCameraUpdate::zoomTo(9.5f));
  ExpectCoordinateNear(map->camera()->target(), {1, 2}, 1e-12);
}

TEST_F(MapGeometry, NonFiniteInputIsIgnoredWithOneLogLine) {
  map->setPadding(kPadding);
  settleAt(kSydney, 12);
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"NaN latitude",
       [&] {
         map->moveCamera(NVXCameraUpdate::setTargetZoom({kNaN, 1}, 3));
       }},
      {"infinite longitude",
       [&] {
         map->moveCamera(NVXCameraUpdate::setTarget({1, kInf}));
       }},
      {"NaN zoom", [&] { map->moveCamera(NVXCameraUpdate::zoomTo(NAN)); }},
      {"infinite zoom", [&] { map->moveCamera(NVXCameraUpdate::zoomTo(INFINITY)); }},
      {"latitude beyond the pole",
       [&] {
         map->moveCamera(NVXCameraUpdate::setTarget({95, 0}));
       }},
      {"invalid bounds",
       [&] { map->moveCamera(NVXCameraUpdate::fitBounds(NVXCoordinateBounds::init())); }},
      {"animated NaN",
       [&] {
         map->animateToLocation({kNaN, kNaN});
       }},
      {"animated NaN zoom",
       [&] {
         map->animateToCameraPosition(NVXCameraPosition::cameraWithTargetZoom(kSydney, NAN));
       }},
      {"NaN padding",
       [&] {
         map->setPadding({kNaN, 0, 0, 0});
       }},
      {"infinite ui insets",
       [&] {
         map->setUiInsets({0, 0, kInf, 0});
       }},
  };
  // The cases share one map, so each must leave camera, padding and insets as it found them; a
  // value that slipped through would also fail the cases after it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case and before the call, so the count covers that case alone.
    LogCapture log;
    c.call();
    // Gives a wrongly started animation or a posted idle time to show up before the events are
    // checked.
    advance(1);
    EXPECT_EQ(log.count(), 1u);
    EXPECT_TRUE(delegate->events.empty()) << "no camera event";
    ExpectCoordinateNear(map->camera()->target(), kSydney, 1e-9);
    EXPECT_EQ(map->camera()->zoom(), 12);
    // Bad padding is dropped, not replaced by zero: the earlier kPadding stays in force.
    EXPECT_EQ(map->padding(), kPadding);
    EXPECT_EQ(map->uiInsets(), UIEdgeInsetsZero);
  }
}

TEST_F(MapGeometry, PaddingMovesWhereTheTargetIsDrawnNotTheTarget) {
  settleAt(kSydney, 15);
  map->setPadding(kPadding);
  runTurns();
  EXPECT_TRUE(delegate->events.empty());
  // Zero tolerance: the target must be unchanged to the last bit, while the point where it is
  // drawn goes from (195, 422) to (205, 337).
  ExpectCoordinateNear(map->camera()->target(), kSydney, 0);
  CGRect r = padded();
  ExpectPointNear(map->projection().pointForCoordinate(kSydney),
                  CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)), 1e-6);
}

}  // namespace
