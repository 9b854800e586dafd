/*
 * Tests how map gestures, markers and location fixes steer the list and its searches. A move by
 * the user hides the list and takes the markers off the map; when the map rests, the list returns
 * and a search goes out for the spot under the pin. Moves the screen starts itself, to the user's
 * location or the first fix, must not set off that second search. Most tests therefore compare the
 * number of SnapToPlace requests before and after a gesture, and use settle to let the map come to
 * rest.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/uikit/UIViewAnimation.h"
#include "tests/placepicker/screen/ScreenTestCase.h"

namespace {

using Kind = NVXPlacesRequestKind;

// Compares pointers, so a different marker at the same position does not count. The list is held
// in one local so that both iterators belong to it.
bool onMap(const std::shared_ptr<NVXMapView>& map, const std::shared_ptr<NVXMarker>& marker) {
  auto markers = map->markers();
  return std::find(markers.begin(), markers.end(), marker) != markers.end();
}

class ScreenMap : public ScreenTestCase {
 protected:
  // Settling first lets the opening search go out, so there is a request to answer. Afterwards the
  // map carries markers for A and B, while F is focused without a marker.
  void showAnswered() {
    showWithViewport();
    settle();
    a = makePlace("A", 47.3700, 8.5400);
    b = makePlace("B", 47.3720, 8.5430);
    answerSnap({a, b}, makePlace("F", 47.371, 8.541));
  }
  // Taps the middle of the marker's icon through the window.
  void tapMarker(const NVXMarker& marker) {
    CGPoint tip = map()->projection().pointForCoordinate(marker.position());
    CGRect icon = marker.iconRectAtPoint(tip);
    CGPoint inWindow =
        map()->convertPointToView(CGPointMake(CGRectGetMidX(icon), CGRectGetMidY(icon)), nullptr);
    // Below the header height the tap would land on the list instead of the map. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    ASSERT_LT(inWindow.y, overlay()->headerHeight()) << "the marker lies in the open map";
    touches->tap(inWindow);
  }
  // Needs an answered search, as showAnswered provides, because the list of markers is optional
  // until then. A place without a marker gives null.
  std::shared_ptr<NVXMarker> markerOf(const std::shared_ptr<NVXPlace>& place) {
    for (const auto& m : *state().mapMarkers()) {
      if (m->userData() == place) return m;
    }
    return nullptr;
  }
  std::shared_ptr<NVXPlace> a, b;
};

TEST_F(ScreenMap, TheMainRoadFromAPanToNewResults) {
  showAnswered();
  std::size_t before = count(Kind::SnapToPlace);
  touches->down(CGPointMake(195, 250));
  // Five steps of 12 points carry the finger from 250 to 310 in 0.15 s, and it stays down while
  // the moving state is checked.
  for (int i = 1; i <= 5; ++i) {
    advance(0.03);
    touches->move(CGPointMake(195, 250 + 12 * i));
  }
  // Moving: the list slides away over 0.4 s and the markers leave the map.
  EXPECT_FALSE(state().isResultOverlayVisible());
  auto records = UIViewAnimationLog::shared().recordsForView(overlay()->view().get());
  EXPECT_DOUBLE_EQ(records.back()->duration, 0.4);
  EXPECT_TRUE(map()->markers().empty());
  ASSERT_TRUE(state().mapMarkers());
  EXPECT_EQ(state().mapMarkers()->size(), 2u) << "the list of markers stays";
  EXPECT_EQ(count(Kind::SnapToPlace), before) << "no search while moving";

  // Holding still before lifting leaves no speed for a glide, so the map is at rest as soon as the
  // finger is up.
  advance(0.3);
  touches->up(CGPointMake(195, 310));
  runTurns();
  // At rest: the list slides back with its updating rows, and the pin's spot is asked about.
  EXPECT_TRUE(state().isResultOverlayVisible());
  EXPECT_DOUBLE_EQ(
      UIViewAnimationLog::shared().recordsForView(overlay()->view().get()).back()->duration, 0.8);
  // No value means that the list shows its updating rows; an answer without places would give an
  // empty list instead.
  EXPECT_FALSE(overlay()->places().has_value());
  EXPECT_EQ(count(Kind::SnapToPlace), before + 1);
  CLLocationCoordinate2D pin = screen->pinCoordinate();
  EXPECT_NEAR(pending(Kind::SnapToPlace).coordinate.latitude, pin.latitude, 1e-9);

  answerSnap({makePlace("C", 47.36, 8.54)}, nullptr);
  // The answer replaces the old pair of markers: there were two, and now there is one.
  EXPECT_EQ(map()->markers().size(), 1u);
}

TEST_F(ScreenMap, TappingMarkerAThenMarkerB) {
  showAnswered();
  auto markerA = markerOf(a);
  auto markerB = markerOf(b);
  std::size_t requests = backend->requests().size();

  // True tells the map that the tap is dealt with. The tapped marker makes way for an indication
  // marker at the same coordinate, and the centre pin hides while that one stands for the chosen
  // place.
  EXPECT_TRUE(screen->mapViewDidTapMarker(*map(), markerA));
  EXPECT_FALSE(onMap(map(), markerA));
  EXPECT_TRUE(screen->mapCenterMarkerView()->isHidden());
  auto indication = state().placeIndicationMarker();
  ASSERT_NE(indication, nullptr);
  EXPECT_EQ(indication->zIndex(), 100);
  EXPECT_EQ(indication->position(), a->coordinate());
  EXPECT_EQ(overlay()->focusedPlaceResult()->place(), a);
  EXPECT_EQ(overlay()->focusedPlaceResult()->placeFrom(), 2);

  EXPECT_TRUE(screen->mapViewDidTapMarker(*map(), markerB));
  // Focusing B must first undo the focus on A, or A's place would be left without a marker.
  EXPECT_TRUE(onMap(map(), markerA)) << "A is back";
  EXPECT_FALSE(onMap(map(), markerB));
  EXPECT_FALSE(onMap(map(), indication)) << "the old indication marker left";
  EXPECT_EQ(state().placeIndicationMarker()->position(), b->coordinate());
  EXPECT_EQ(overlay()->focusedPlaceResult()->place(), b);
  EXPECT_EQ(backend->requests().size(), requests) << "no request, no camera move";

  // The indication marker carries no place: the map handles its tap.
  EXPECT_FALSE(screen->mapViewDidTapMarker(*map(), state().placeIndicationMarker()));
  EXPECT_EQ(overlay()->focusedPlaceResult()->place(), b);
}

TEST_F(ScreenMap, AMarkerTapThroughTheWindow) {
  showAnswered();
  auto markerA = markerOf(a);
  CGPoint tip = map()->projection().pointForCoordinate(a->coordinate());
  CGSize icon = markerA->iconSize();
  // The middle of the balloon's head, above its tip.
  CGPoint head = CGPointMake(tip.x, tip.y - icon.height * 0.843 + icon.height * 0.3);
  CGPoint inWindow = map()->convertPointToView(head, nullptr);
  ASSERT_LT(inWindow.y, overlay()->headerHeight()) << "the marker lies in the open map";
  touches->tap(inWindow);
  EXPECT_EQ(overlay()->focusedPlaceResult()->place(), a);
}

TEST_F(ScreenMap, TappingTheFocusMarkerKeepsTheFocusAndSearchesNothing) {
  showAnswered();
  tapMarker(*markerOf(a));
  auto indication = state().placeIndicationMarker();
  ASSERT_NE(indication, nullptr);
  // Lets everything caused by the first tap finish before the searches are counted.
  settle();
  std::size_t searches = count(Kind::SnapToPlace);
  // The screen answers false for this marker, so the map's own tap handling runs. Nothing that
  // follows from it may drop the focus or count as a move that needs a search.
  tapMarker(*indication);
  settle();
  ASSERT_NE(overlay()->focusedPlaceResult(), nullptr);
  EXPECT_EQ(overlay()->focusedPlaceResult()->place(), a) << "the focused place stays";
  EXPECT_EQ(state().placeIndicationMarker(), indication);
  EXPECT_TRUE(onMap(map(), indication));
  EXPECT_TRUE(screen->mapCenterMarkerView()->isHidden());
  EXPECT_TRUE(state().isResultOverlayVisible());
  EXPECT_EQ(count(Kind::SnapToPlace), searches) << "nothing is searched";
  // The user's next pan brings the normal road back.
  panMap(0, 50);
  EXPECT_EQ(count(Kind::SnapToPlace), searches + 1);
  EXPECT_EQ(state().placeIndicationMarker(), nullptr);
}

TEST_F(ScreenMap, UserDataOfAnotherClassIsNotAPlace) {
  showAnswered();
  auto marker = NVXMarker::markerWithPosition({47.37, 8.54});
  // The user data's class has to be checked before it is used as a place, since a marker can carry
  // any object. A wrong class and null both leave the tap to the map.
  marker->setUserData(NVXCameraPosition::cameraWithTargetZoom({0, 0}, 1));
  EXPECT_FALSE(screen->mapViewDidTapMarker(*map(), marker));
  marker->setUserData(nullptr);
  EXPECT_FALSE(screen->mapViewDidTapMarker(*map(), marker));
}

TEST_F(ScreenMap, TheMyLocationButtonRecentresAndSearchesOnce) {
  showAnswered();
  // Gives the button a location to go to; without one, tapping it changes nothing.
  deliverLocation(47.3800, 8.5500);
  std::size_t before = count(Kind::SnapToPlace);
  auto button = map()->myLocationButton();
  ASSERT_FALSE(button->isHidden());
  touches->tapView(*button);
  // While this flag is set, the camera's glide neither hides the list nor searches again when it
  // ends.
  EXPECT_TRUE(state().ignoreMapMovement());
  EXPECT_TRUE(map()->markers().empty()) << "the result markers leave at once";
  EXPECT_FALSE(overlay()->places().has_value());
  EXPECT_EQ(count(Kind::SnapToPlace), before + 1);
  // The search uses the location itself, because the camera has yet to glide there and the pin
  // still lies over the old spot.
  EXPECT_EQ(pending(Kind::SnapToPlace).coordinate, (CLLocationCoordinate2D{47.38, 8.55}));
  // The glide and its rest change nothing and ask nothing more.
  settle();
  EXPECT_EQ(count(Kind::SnapToPlace), before + 1);
  EXPECT_TRUE(state().isResultOverlayVisible());
  EXPECT_NEAR(map()->camera()->target().latitude, 47.38, 1e-6);
  answerSnap({makePlace("C", 47.38, 8.55)}, nullptr);
  EXPECT_EQ(map()->markers().size(), 1u);
  // The user's next pan brings the normal road back.
  panMap(0, 50);
  EXPECT_FALSE(state().ignoreMapMovement());
  EXPECT_EQ(count(Kind::SnapToPlace), before + 2);
}

TEST_F(ScreenMap, ADoubleTapZoomIsTheUsersOwnMove) {
  showAnswered();
  deliverLocation(47.3800, 8.5500);
  touches->tapView(*map()->myLocationButton());
  settle();
  answerSnap({makePlace("C", 47.38, 8.55)}, nullptr);
  // The flag outlives both the glide and the answer, so the double tap has to clear it as a
  // gesture of the user's own.
  ASSERT_TRUE(state().ignoreMapMovement());
  std::size_t searches = count(Kind::SnapToPlace);
  float zoom = map()->camera()->zoom();
  CGPoint spot = map()->convertPointToView(CGPointMake(80, 200), nullptr);
  touches->tap(spot);
  advance(0.1);
  touches->tap(spot);
  // Long enough for the zoom to begin but not to end, so the checks below see the map in motion.
  advance(0.1);
  EXPECT_FALSE(state().ignoreMapMovement());
  EXPECT_FALSE(state().isResultOverlayVisible()) << "the list slides away while the map zooms";
  settle();
  EXPECT_FLOAT_EQ(map()->camera()->zoom(), zoom + 1);
  EXPECT_EQ(count(Kind::SnapToPlace), searches + 1) << "the spot under the pin is asked about";
  CLLocationCoordinate2D pin = screen->pinCoordinate();
  EXPECT_NEAR(pending(Kind::SnapToPlace).coordinate.latitude, pin.latitude, 1e-9);
  EXPECT_NEAR(pending(Kind::SnapToPlace).coordinate.longitude, pin.longitude, 1e-9);
}

TEST_F(ScreenMap, AMoveEndingWhileTheScreenIsAwayAsksWhenItComesBack) {
  showAnswered();
  std::size_t searches = count(Kind::SnapToPlace);
  // The finger lifts while still moving, so the map glides on and comes to rest only after the
  // push has covered the screen.
  touches->drag(CGPointMake(195, 250), CGPointMake(195, 400), 0.2, 5);  // let go moving
  nav->pushViewControllerAnimated(UIViewController::init(), true);
  settle();
  EXPECT_EQ(count(Kind::SnapToPlace), searches) << "nothing is asked while the screen is away";
  nav->popViewControllerAnimated(true);
  settle();
  ASSERT_EQ(count(Kind::SnapToPlace), searches + 1) << "the search it owes goes out on return";
  EXPECT_EQ(pending(Kind::SnapToPlace).coordinate, map()->camera()->target());
  EXPECT_TRUE(state().isResultOverlayVisible());
  // A second wait would expose a repeated search, for instance one for the return and another for
  // the map's rest.
  settle();
  EXPECT_EQ(count(Kind::SnapToPlace), searches + 1) << "once";
}

TEST_F(ScreenMap, TheMyLocationButtonWithoutALocationDoesNothing) {
  showAnswered();
  std::size_t requests = backend->requests().size();
  // The tap counts as handled even without a location, and the markers and the movement flag stay
  // as they were.
  EXPECT_TRUE(screen->didTapMyLocationButtonForMapView(*map()));
  EXPECT_EQ(backend->requests().size(), requests);
  EXPECT_EQ(map()->markers().size(), 2u);
  EXPECT_FALSE(state().ignoreMapMovement());
}

// Starts without a viewport, so the screen observes the location and sends no search until a fix
// or a pan.
class ScreenFirstFix : public ScreenTestCase {
 protected:
  void SetUp() override { show(NVXPlacePickerConfig::initWithViewportSearchType(nullptr, 1)); }
};

TEST_F(ScreenFirstFix, TheFirstFixCentresTheMapAndSearchesOnce) {
  EXPECT_TRUE(state().isObservingLocation());
  // Taken before the fix, so that an unchanged count shows the list was put in place without an
  // animation.
  std::size_t records = UIViewAnimationLog::shared().recordsForView(overlay()->view().get()).size();
  deliverLocation(47.3769, 8.5417);
  EXPECT_FALSE(state().isObservingLocation());
  EXPECT_TRUE(state().isResultOverlayVisible());
  EXPECT_EQ(overlay()->view()->frame().origin.y, 0) << "on screen at once";
  EXPECT_FALSE(overlay()->view()->isHidden());
  EXPECT_EQ(UIViewAnimationLog::shared().recordsForView(overlay()->view().get()).size(), records)
      << "without a slide";
  EXPECT_NEAR(map()->uiInsets().bottom, 0, 1e-6);
  EXPECT_FLOAT_EQ(map()->camera()->zoom(), 17);
  EXPECT_NEAR(map()->camera()->target().latitude, 47.3769, 1e-9);
  settle();
  // The fix itself sent the search; the camera coming to rest there must not send a second one.
  EXPECT_EQ(count(Kind::SnapToPlace), 1u) << "the camera's rest asks nothing more";
  EXPECT_EQ(pending(Kind::SnapToPlace).coordinate, (CLLocationCoordinate2D{47.3769, 8.5417}));
  // A later location moves nothing.
  deliverLocation(47.0, 8.0);
  EXPECT_NEAR(map()->camera()->target().latitude, 47.3769, 1e-9);
  EXPECT_EQ(count(Kind::SnapToPlace), 1u);
}

TEST_F(ScreenFirstFix, APanBeforeTheFirstFixEndsTheWait) {
  // The user's pan settles where to look, so the fix that arrives afterwards may neither move the
  // camera nor search.
  panMap(0, 80);
  EXPECT_FALSE(state().isObservingLocation());
  std::size_t searches = count(Kind::SnapToPlace);
  EXPECT_EQ(searches, 1u) << "the rest after the pan searched";
  auto target = map()->camera()->target();
  deliverLocation(47.3769, 8.5417);
  EXPECT_EQ(map()->camera()->target(), target);
  EXPECT_EQ(count(Kind::SnapToPlace), searches);
}

}  // namespace
