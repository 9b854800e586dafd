/*
 * Checks the markers a search answer puts on the map and the separate marker for a focused spot.
 * Result markers are kept in a list that outlives their removal from the map, so they can be taken
 * off and put back, while a new answer replaces the list. The focus marker and the centre pin
 * stand in for each other: focusing hides the pin, and dropping the focus or showing an answer
 * brings it back.
 */
#include "placepicker/screen/NVXPickerResultMarkers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "placepicker/resources/NVXPlaceIconHelper.h"
#include "platform/uikit/UIScreen.h"
#include "tests/support/picker/PickerTestCase.h"

namespace {

class PickerResultMarkers : public PickerTestCase {
 protected:
  PickerResultMarkers() {
    map->addSubview(pin);
    markers.attach(map, pin);
  }
  // Compares pointers, so another marker at the same position does not count.
  bool onMap(const std::shared_ptr<NVXMarker>& marker) const {
    auto all = map->markers();
    return std::find(all.begin(), all.end(), marker) != all.end();
  }

  std::shared_ptr<NVXMapView> map = NVXMapView::initWithFrame(UIScreen::mainScreen()->bounds());
  std::shared_ptr<NVXMapCenterMarkerView> pin = NVXMapCenterMarkerView::init();
  NVXPickerResultMarkers markers;
  // The two places have different categories, hence different icons, so a mix-up of their markers
  // would show.
  std::shared_ptr<NVXPlace> a = makePlace("A", 47.370, 8.540, {"cafe"});
  std::shared_ptr<NVXPlace> b = makePlace("B", 47.372, 8.542, {"bank"});
};

TEST_F(PickerResultMarkers, OneRedMarkerPerPlaceInOrderTheNextAnswerReplacingThem) {
  // Hidden beforehand so that the check further down proves that showing places reveals it.
  pin->setHidden(true);
  markers.showPlaces({a, b});
  auto shown = map->markers();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->userData(), a);
  EXPECT_EQ(shown[0]->title(), a->name());
  EXPECT_EQ(shown[0]->icon(), NVXRedIconForPlace(a));
  // Half across and 84.3 percent down: on an icon 100 points high the coordinate lies 84.3 points
  // below its top.
  EXPECT_EQ(shown[0]->groundAnchor(), CGPointMake(0.5, 0.843));
  EXPECT_EQ(shown[0]->position(), a->coordinate());
  EXPECT_EQ(shown[1]->userData(), b);
  EXPECT_FALSE(pin->isHidden());
  // Held across the next answer. That answer has to build a new list: if it refilled this one, the
  // first entry would be the new marker, which is on the map.
  auto first = markers.mapMarkers();

  markers.showPlaces({b});
  ASSERT_EQ(map->markers().size(), 1u);
  EXPECT_FALSE(onMap((*first)[0])) << "the previous answer's markers left the map";
  markers.showPlaces({});
  EXPECT_TRUE(map->markers().empty());
  ASSERT_NE(markers.mapMarkers(), nullptr) << "an empty answer is a list, not nothing";
}

TEST_F(PickerResultMarkers, TheFocusHasAMarkerOfItsOwnInPlaceOfThePin) {
  markers.showPlaces({a, b});
  auto resultA = (*markers.mapMarkers())[0];
  // Called before focusing: it leaves out the tapped marker and puts the other results on the map,
  // and focusAt then adds the focus marker at the same spot.
  markers.showResultsExcept(resultA);
  markers.focusAt(a->coordinate());
  auto focus = markers.placeIndicationMarker();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(onMap(focus));
  EXPECT_EQ(focus->zIndex(), 100);
  EXPECT_EQ(focus->position(), a->coordinate());
  // Without a place attached, the focus marker can be told from a result marker, which carries its
  // place.
  EXPECT_EQ(focus->userData(), nullptr);
  EXPECT_TRUE(pin->isHidden());
  EXPECT_FALSE(onMap(resultA)) << "the tapped marker gives way to the focus marker";

  // Another tap: the first marker comes back, one focus marker only.
  auto resultB = (*markers.mapMarkers())[1];
  markers.showResultsExcept(resultB);
  markers.focusAt(b->coordinate());
  EXPECT_TRUE(onMap(resultA));
  EXPECT_FALSE(onMap(resultB));
  EXPECT_FALSE(onMap(focus));
  // The result for A plus the new focus marker; the old focus marker and the result for B are off.
  EXPECT_EQ(map->markers().size(), 2u);

  // An answer clears the map, the focus marker too, and shows the pin.
  focus = markers.placeIndicationMarker();
  markers.showPlaces({a});
  EXPECT_FALSE(onMap(focus));
  EXPECT_FALSE(pin->isHidden());
  markers.focusAt(a->coordinate());
  markers.dropFocus();
  EXPECT_EQ(markers.placeIndicationMarker(), nullptr);
  EXPECT_FALSE(pin->isHidden());
}

TEST_F(PickerResultMarkers, TakingTheResultsOffKeepsThemForLater) {
  markers.showPlaces({a, b});
  markers.takeResultsOff();
  EXPECT_TRUE(map->markers().empty());
  EXPECT_EQ(markers.mapMarkers()->size(), 2u);
  // Null leaves nobody out, so both kept markers return without a new search.
  markers.showResultsExcept(nullptr);
  EXPECT_EQ(map->markers().size(), 2u);
  markers.clearMap();
  EXPECT_TRUE(map->markers().empty());
}

TEST_F(PickerResultMarkers, BeforeTheMapIsGivenNothingHappens) {
  NVXPickerResultMarkers alone;
  alone.showPlaces({a});
  alone.focusAt(a->coordinate());
  alone.dropFocus();
  alone.takeResultsOff();
  alone.clearMap();
  // Null means no answer has been shown yet, as opposed to the empty list left by an answer
  // without places.
  EXPECT_EQ(alone.mapMarkers(), nullptr);
  EXPECT_EQ(alone.placeIndicationMarker(), nullptr);
}

}  // namespace
