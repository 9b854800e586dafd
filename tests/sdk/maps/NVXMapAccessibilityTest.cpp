// The map's markers as a screen reader finds them, and the map's own button.
#include <gtest/gtest.h>

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIAccessibility.h"
#include "tests/sdk/maps/MapTestSupport.h"

namespace {

// Places markers at chosen points of a full-screen map and reads them back through the window's
// accessibility items: which are offered, where their frames lie and what activating one does. The
// fixture shows the map and settles the camera before a test body runs, since a marker's position
// comes from the projection current when it is placed.
const CLLocationCoordinate2D kCentre{47.3769, 8.5417};

class MapAccessibility : public MapTestCase {
 protected:
  MapAccessibility() {
    showMap();
    settleAt(kCentre, 16);
  }
  std::shared_ptr<NVXMarker> markerAt(CGPoint p, const std::string& title) {
    auto marker = NVXMarker::markerWithPosition(map->projection().coordinateForPoint(p));
    marker->setTitle(title);
    marker->setMap(map);
    return marker;
  }
  std::string described() {
    return UIAccessibilityDescribeItems(UIAccessibilityItemsInView(window));
  }
};

TEST_F(MapAccessibility, TitledMarkersOnScreenAreButtonsThatTapTheMarker) {
  markerAt({100, 200}, "Kunsthaus");
  markerAt({300, 500}, "");  // nothing to read
  // Titled, but x = -200 is left of the 390-point-wide map, so it must not be listed.
  markerAt({-200, 500}, "Off the map");
  auto lindenhof = markerAt({250, 300}, "Lindenhof");
  EXPECT_EQ(described(), "Button 'Kunsthaus'\nButton 'Lindenhof'");

  auto item = UIAccessibilityItemWithLabel(window, "Lindenhof");
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(item->frame, map->convertRectToView(lindenhof->iconRectAtPoint({250, 300}), nullptr));
  ASSERT_TRUE(UIAccessibilityActivateItem(*item));
  EXPECT_EQ(delegate->count("tapMarker Lindenhof"), 1u);
  // The recording delegate answers false to the tap, so the map goes on to select the marker; the
  // second lets the camera glide end before the item is looked up again.
  advance(1);
  EXPECT_EQ(map->selectedMarker(), lindenhof);
  item = UIAccessibilityItemWithLabel(window, "Lindenhof");
  ASSERT_TRUE(item.has_value()) << "the map glided to it: still on screen";
  EXPECT_TRUE(item->traits & UIAccessibilityTraitSelected);
}

TEST_F(MapAccessibility, TheMyLocationButtonReadsInTheUsersLanguage) {
  map->setMyLocationEnabled(true);
  map->settings()->setMyLocationButton(true);
  map->layoutIfNeeded();
  EXPECT_EQ(map->myLocationButton()->accessibilityLabel(), "My Location");
  EXPECT_TRUE(UIAccessibilityItemWithLabel(window, "My Location").has_value());
  // The label is read when the map is made: a German map says it in German.
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"de"});
  auto german = NVXMapView::initWithFrame(CGRectMake(0, 0, 390, 400));
  // Cleared before the check, so the label must already have been read and later tests do not run
  // in German.
  NSBundle::setPreferredLanguagesOverride(std::nullopt);
  EXPECT_EQ(german->myLocationButton()->accessibilityLabel(), "Mein Standort");
}

}  // namespace
