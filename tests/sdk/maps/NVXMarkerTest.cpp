// Markers: taps and their order, the delegate's answer, user data, clearing, the pin image.
#include <gtest/gtest.h>

#include "platform/uikit/UIScreen.h"
#include "sdk/maps/NVXCameraUpdate.h"
#include "tests/sdk/maps/MapTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

const CLLocationCoordinate2D kCentre{51.5074, -0.1278};

// This class and SpecialPlace are unrelated and hold no data, so the user data test can tell their
// objects apart by class and identity alone. The private constructors leave make as the way to get
// one, which keeps each object in a shared_ptr.
class Place : public NSObject {
 public:
  static std::shared_ptr<Place> make() { return std::shared_ptr<Place>(new Place()); }

 private:
  Place() = default;
};
class SpecialPlace : public NSObject {
 public:
  static std::shared_ptr<SpecialPlace> make() {
    return std::shared_ptr<SpecialPlace>(new SpecialPlace());
  }

 private:
  SpecialPlace() = default;
};

// Each test starts with the map on screen and the camera at kCentre, zoom 16. The tests give
// positions as points of the map view, which stand for fixed coordinates only as long as the
// camera rests.
class Markers : public MapTestCase {
 protected:
  Markers() {
    showMap();
    settleAt(kCentre, 16);
  }

  // A titled marker drawn with its ground point at the map point.
  std::shared_ptr<NVXMarker> markerAt(CGPoint p, const std::string& title, int32_t z = 0) {
    // The point is turned into a coordinate under the camera of this moment. A marker made after a
    // glide is therefore placed by the new camera, and markers made earlier have moved on screen
    // by then.
    auto marker = NVXMarker::markerWithPosition(map->projection().coordinateForPoint(p));
    marker->setTitle(title);
    marker->setZIndex(z);
    // Put on the map last, so that the marker joins it with its title and z-index already set.
    marker->setMap(map);
    return marker;
  }

  // Lists the titles in the map's own marker order, which the tests read as the drawing order,
  // back to front.
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& m : map->markers())
      out.push_back(m->title());
    return out;
  }
};

TEST_F(Markers, ANewMarkerHasTheDefaultsAndIsOnNoMap) {
  auto marker = NVXMarker::markerWithPosition(kCentre);
  EXPECT_EQ(marker->position(), kCentre);
  EXPECT_EQ(marker->icon(), nullptr);
  EXPECT_EQ(marker->groundAnchor(), kNVXMarkerDefaultGroundAnchor);
  EXPECT_EQ(marker->zIndex(), 0);
  EXPECT_EQ(marker->map(), nullptr);
  // Without an icon of its own a marker measures as the standard pin, the image made when no
  // colour is given.
  EXPECT_EQ(marker->iconSize(), NVXMarker::markerImageWithColor(std::nullopt)->size());
}

TEST_F(Markers, TapsHitTheIconPlacedByItsGroundAnchorFrontmostFirst) {
  // Default pins are 27 x 43 points standing on their tip: the icon is above the point.
  auto low = markerAt({200, 400}, "low", 0);
  // Worked out for pins centred over their points, low covers x 186.5 to 213.5 and y 357 to 400,
  // high covers x 191.5 to 218.5 and y 362 to 405, and later covers x 181.5 to 208.5 and y 352 to
  // 395. The taps below pick spots where these boxes overlap or part.
  auto high = markerAt({205, 405}, "high", 5);
  auto later = markerAt({195, 395}, "later", 0);
  auto custom = markerAt({100, 200}, "custom");
  // Centred on (100, 200), the 43 point high icon spans y 178.5 to 221.5, so a tap at 215 hits it
  // and one at 225 misses.
  custom->setGroundAnchor({0.5, 0.5});
  EXPECT_EQ(titles(), (std::vector<std::string>{"low", "later", "custom", "high"}))
      << "drawn by z-index, then in the order put on the map";

  // A tap the delegate handles does not move the camera. Otherwise the first hit would glide the
  // map and the remaining points of the table would no longer match the markers.
  delegate->handleMarkerTaps = true;
  struct Case {
    CGPoint at;
    const char* expected;
  };
  const Case cases[] = {
      {{205, 390}, "tapMarker high"},   // all three overlap here: the highest z-index
      {{190, 385}, "tapMarker later"},  // low and later overlap: the one put on last
      {{185, 372}, "tapMarker later"},  // later alone
      {{212, 398}, "tapMarker high"},
      {{205, 412}, "tapAt"},             // below the ground points: no icon there
      {{100, 215}, "tapMarker custom"},  // centred on its point
      {{100, 225}, "tapAt"},
  };
  for (const auto& c : cases) {
    delegate->clear();
    touches->tap(windowPoint(c.at));
    EXPECT_EQ(delegate->events, (Events{c.expected})) << NSStringFromCGPoint(c.at);
  }

  // z-index changes on the map take effect at once.
  low->setZIndex(10);
  delegate->clear();
  // The same point went to later in the table, where both had z-index 0; now low has 10 and comes
  // first.
  touches->tap(windowPoint({190, 385}));
  EXPECT_EQ(delegate->events, (Events{"tapMarker low"}));
  // Gives a glide time to show itself, had one begun; the camera is then compared with a tolerance
  // of 0.
  advance(1);
  EXPECT_EQ(map->selectedMarker(), nullptr) << "a handled tap selects nothing";
  ExpectCoordinateNear(map->camera()->target(), kCentre, 0);
}

TEST_F(Markers, AnUnhandledTapSelectsAndGlidesToTheMarker) {
  auto marker = markerAt({300, 200}, "far");
  // Ten points above the marker's ground point, which is inside its icon.
  touches->tap(windowPoint({300, 190}));
  EXPECT_EQ(delegate->events.front(), "tapMarker far");
  // Selection happens within the tap, before any time passes, while the camera takes the second
  // that follows to arrive.
  EXPECT_EQ(map->selectedMarker(), marker);
  advance(1);
  EXPECT_EQ(delegate->summary(), (Events{"tapMarker far", "willMove", "didChange+", "idle"}));
  ExpectCoordinateNear(map->camera()->target(), marker->position(), 1e-12);
  EXPECT_EQ(map->camera()->zoom(), 16);

  // With no delegate the map does the same.
  map->setDelegate({});
  // The map is now centred on the first marker, so this point is converted with the camera as the
  // glide left it.
  auto other = markerAt({100, 600}, "other");
  touches->tap(windowPoint({100, 590}));
  EXPECT_EQ(map->selectedMarker(), other);
  advance(1);
  ExpectCoordinateNear(map->camera()->target(), other->position(), 1e-12);

  // A tap away from every marker deselects and reports the coordinate.
  map->setDelegate(delegate);
  delegate->clear();
  // Worked out before the tap, from the camera that is in force when the finger comes down.
  CLLocationCoordinate2D expected = map->projection().coordinateForPoint({40, 60});
  touches->tap(windowPoint({40, 60}));
  EXPECT_EQ(map->selectedMarker(), nullptr);
  EXPECT_EQ(delegate->events, (Events{"tapAt"}));
  // Checked before indexing, as the next line would read past the end of an empty list.
  ASSERT_EQ(delegate->tappedCoordinates.size(), 1u);
  ExpectCoordinateNear(delegate->tappedCoordinates[0], expected, 1e-12);
}

TEST_F(Markers, UserDataIsHandedBackAsTheSameObject) {
  auto place = Place::make();
  auto special = SpecialPlace::make();
  auto a = NVXMarker::markerWithPosition(kCentre);
  auto b = NVXMarker::markerWithPosition(kCentre);
  a->setUserData(place);
  b->setUserData(special);
  EXPECT_EQ(a->userData(), place);
  // isMemberOfClass asks for the exact class, so each object answers to its own and not to the
  // other.
  EXPECT_TRUE(a->userData()->isMemberOfClass<Place>());
  EXPECT_FALSE(a->userData()->isMemberOfClass<SpecialPlace>());
  EXPECT_TRUE(b->userData()->isMemberOfClass<SpecialPlace>());
  // User data comes back as the base type; a dynamic cast returns the caller's own type and points
  // to the same object.
  EXPECT_EQ(std::dynamic_pointer_cast<Place>(a->userData()), place);
}

TEST_F(Markers, ClearTakesEveryMarkerOffAndTheyCanComeBack) {
  auto first = markerAt({100, 100}, "first");
  auto second = markerAt({200, 200}, "second");
  // Selects a marker first, so that clear has a selection to drop as well as markers to remove.
  touches->tap(windowPoint({100, 90}));
  ASSERT_EQ(map->selectedMarker(), first);

  map->clear();
  EXPECT_TRUE(map->markers().empty());
  EXPECT_EQ(first->map(), nullptr);
  EXPECT_EQ(second->map(), nullptr);
  EXPECT_EQ(map->selectedMarker(), nullptr);
  EXPECT_EQ(first->title(), "first") << "the markers keep their properties";

  // Added in reverse, to show that the order follows the latest setMap calls and not the order
  // before clear.
  second->setMap(map);
  first->setMap(map);
  EXPECT_EQ(titles(), (std::vector<std::string>{"second", "first"})) << "in the new order";
  EXPECT_EQ(first->map(), map);
  first->setMap(nullptr);
  EXPECT_EQ(titles(), (std::vector<std::string>{"second"}));

  // A marker belongs to one map at a time.
  auto otherMap = NVXMapView::initWithFrame(CGRectMake(0, 0, 100, 100));
  // No setMap(nullptr) is needed in between: joining the second map takes the marker off the
  // first.
  second->setMap(otherMap);
  EXPECT_TRUE(map->markers().empty());
  EXPECT_EQ(otherMap->markers().size(), 1u);

  // The map owns its markers, a marker does not own its map.
  std::weak_ptr<NVXMarker> weakSecond = second;
  std::weak_ptr<NVXMapView> weakOtherMap = otherMap;
  // Two kinds of marker now stand on otherMap: first, which the test also holds, and second, which
  // from the next line on is kept alive by the map alone.
  first->setMap(otherMap);
  second.reset();
  EXPECT_FALSE(weakSecond.expired());
  // Dropping the last strong reference destroys the map and with it second. The marker first
  // survives through the test's own pointer, and its map reads as null instead of dangling.
  otherMap.reset();
  EXPECT_TRUE(weakOtherMap.expired()) << "no cycle between a map and its markers";
  EXPECT_TRUE(weakSecond.expired());
  EXPECT_EQ(first->map(), nullptr);
  first->setMap(map);
  EXPECT_EQ(titles(), (std::vector<std::string>{"first"}));
}

TEST_F(Markers, InvalidMarkerValuesAreRefused) {
  auto marker = NVXMarker::markerWithPosition(kCentre);
  // One line is expected for each refused value: a latitude that is not a number, a longitude of
  // 200, which is beyond 180, and an anchor that is not a number. The earlier values stay in
  // place.
  LogCapture log;
  marker->setPosition({NAN, 0});
  marker->setPosition({0, 200});
  marker->setGroundAnchor({NAN, 1});
  EXPECT_EQ(log.count(), 3u);
  EXPECT_EQ(marker->position(), kCentre);
  EXPECT_EQ(marker->groundAnchor(), kNVXMarkerDefaultGroundAnchor);
}

TEST(NVXMarkerImage, TheStandardPinStandsOnItsGroundAnchor) {
  // The main screen is shared with other tests, so it is reset here and again at the end.
  UIScreen::mainScreen()->reset();
  for (double scale : {1.0, 2.0, 3.0}) {
    SCOPED_TRACE(scale);
    UIScreen::mainScreen()->setScale(scale);
    auto image = NVXMarker::markerImageWithColor(std::nullopt);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->scale(), scale);
    auto bitmap = image->CGImage();
    std::size_t w = bitmap->width(), h = bitmap->height();
    // The pin keeps its size in points while its pixels grow with the scale: 27 x 43, 54 x 86 and
    // 81 x 129.
    EXPECT_EQ(w, static_cast<std::size_t>(27 * scale));
    EXPECT_EQ(h, static_cast<std::size_t>(43 * scale));
    // A pixel is read as four bytes with red at the top and alpha at the bottom, so the mask 0xFF
    // leaves the alpha.
    auto alpha = [&](std::size_t x, std::size_t y) { return bitmap->pixelAt(x, y) & 0xFF; };
    // The ground point in pixels. For a pin standing on its tip it lies at the bottom edge, so the
    // sample below is taken 2 points higher, which is 4 pixels at scale 2, to land inside the
    // drawing.
    auto ground =
        CGPointMake(kNVXMarkerDefaultGroundAnchor.x * w, kNVXMarkerDefaultGroundAnchor.y * h);
    // The tip reaches the ground point; beside it and in the corners there is nothing.
    EXPECT_GT(
        alpha(static_cast<std::size_t>(ground.x), static_cast<std::size_t>(ground.y) - 2 * scale),
        128u);
    EXPECT_EQ(alpha(0, h - 1), 0u);
    EXPECT_EQ(alpha(w - 1, h - 1), 0u);
    EXPECT_EQ(alpha(0, 0), 0u);
    // The head is filled with the default colour, darker in the middle.
    uint32_t body = bitmap->pixelAt(w / 2, static_cast<std::size_t>(5 * scale));
    UIColor red = NVXMarker::defaultMarkerColor();
    // The tolerance of 0.01 is about two and a half steps of an 8-bit channel, enough for rounding
    // when the colour was stored.
    EXPECT_NEAR((body >> 24) / 255.0, red.red, 0.01);
    EXPECT_NEAR(((body >> 16) & 0xFF) / 255.0, red.green, 0.01);
    EXPECT_EQ(body & 0xFF, 255u);
    // Sampled 13.25 points down, which the cast cuts to rows 13, 26 and 39 for the three scales;
    // the head colour above was read 5 points down.
    uint32_t dot = bitmap->pixelAt(w / 2, static_cast<std::size_t>(13.25 * scale));
    EXPECT_LT(dot >> 24, body >> 24);
  }
  // Drawn after the loop, with the screen still at scale 3, so row 15 below is again 5 points
  // down, inside the plain part of the head.
  auto blue = NVXMarker::markerImageWithColor(UIColor::systemBlueColor());
  uint32_t head = blue->CGImage()->pixelAt(blue->CGImage()->width() / 2, 15);
  EXPECT_GT((head >> 8) & 0xFF, head >> 24) << "drawn in the colour asked for: more blue than red";
  UIScreen::mainScreen()->reset();
}

}  // namespace
