/*
 * Tests what the picker does with its search requests and their answers. The map's rest sends a
 * SnapToPlace request and a picked place sends a CurrentPlace request; an answer fills the list,
 * the focused result and the markers together, and a failure puts up the retry screen. The tests
 * take a request from the scripted backend, answer or fail it by its sequence number, and let the
 * queued turns run before reading the list and the map. A missing list of places means updating,
 * an empty one means that nothing was found.
 */
#include <gtest/gtest.h>

#include "placepicker/resources/NVXPlaceIconHelper.h"
#include "tests/placepicker/screen/ScreenTestCase.h"

namespace {

using Events = std::vector<std::string>;
using Kind = NVXPlacesRequestKind;

class ScreenSearch : public ScreenTestCase {
 protected:
  // Settling brings the map to rest at the viewport, so each test starts with one search waiting
  // for its answer.
  void SetUp() override {
    showWithViewport();
    settle();
  }
  std::vector<std::shared_ptr<NVXMarker>> markersOnMap() const { return map()->markers(); }
};

TEST_F(ScreenSearch, TheFirstRestSearchesUnderThePinAndTheAnswerFillsListAndMap) {
  // The map came to rest at the viewport: the list slid in and a request went out.
  EXPECT_TRUE(state().isResultOverlayVisible());
  auto request = pending(Kind::SnapToPlace);
  EXPECT_EQ(request.source, NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker);
  CLLocationCoordinate2D pin = screen->pinCoordinate();
  EXPECT_NEAR(request.coordinate.latitude, pin.latitude, 1e-9);
  EXPECT_NEAR(request.coordinate.longitude, pin.longitude, 1e-9);
  EXPECT_EQ(state().lastSearchRequestType(), NVXPlacePickerSearchRequestType::Nearby);
  EXPECT_FALSE(overlay()->places().has_value()) << "updating and activity rows meanwhile";
  EXPECT_EQ(overlay()->focusedPlaceResult(), nullptr);

  auto a = makePlace("A", 47.370, 8.540, {"cafe"});
  auto b = makePlace("B", 47.372, 8.542, {"bank"});
  auto focused = makePlace("F", 47.371, 8.541);
  answerSnap({a, b}, focused);
  ASSERT_TRUE(overlay()->places().has_value());
  EXPECT_EQ(overlay()->places()->size(), 2u);
  ASSERT_NE(overlay()->focusedPlaceResult(), nullptr);
  EXPECT_EQ(overlay()->focusedPlaceResult()->place(), focused);
  EXPECT_EQ(overlay()->focusedPlaceResult()->placeFrom(), 1);
  auto markers = markersOnMap();
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[0]->userData(), a);
  EXPECT_EQ(markers[0]->title(), a->name());
  // The anchor is the point of the icon that sits on the coordinate: the middle across, and 0.843
  // of the height down.
  EXPECT_EQ(markers[0]->groundAnchor(), CGPointMake(0.5, 0.843));
  EXPECT_EQ(markers[0]->icon(), NVXRedIconForPlace(a));
  EXPECT_EQ(markers[0]->zIndex(), 0);
  EXPECT_EQ(markers[1]->userData(), b);
  EXPECT_FALSE(screen->mapCenterMarkerView()->isHidden());
  EXPECT_EQ(state().placeIndicationMarker(), nullptr)
      << "the focused place is shown only in the list";
}

TEST_F(ScreenSearch, AnswersWithEmptyPartsAndManyPlaces) {
  answerSnap({}, makePlace("F", 47.37, 8.54));
  EXPECT_TRUE(overlay()->places().has_value());
  EXPECT_TRUE(overlay()->places()->empty());
  EXPECT_TRUE(markersOnMap().empty());
  EXPECT_EQ(overlay()->focusedPlaceResult()->place()->placeID(), "F");

  // Each pan sends a new search, which the next answerSnap then answers.
  panMap(0, 60);
  answerSnap({makePlace("A", 47.37, 8.54)}, nullptr);
  ASSERT_NE(overlay()->focusedPlaceResult(), nullptr) << "a result with no place is still made";
  EXPECT_EQ(overlay()->focusedPlaceResult()->place(), nullptr);

  panMap(0, -60);
  std::vector<std::shared_ptr<NVXPlace>> many;
  for (int i = 0; i < 150; ++i)
    many.push_back(makePlace(std::to_string(i), 47.37 + i * 1e-4, 8.54));
  answerSnap(many, many[0]);
  auto markers = markersOnMap();
  ASSERT_EQ(markers.size(), 150u) << "one marker per place, none dropped";
  for (int i = 0; i < 150; ++i)
    EXPECT_EQ(markers[i]->userData(), many[i]);
}

TEST_F(ScreenSearch, AFailureShowsTheRetryScreenAndTryAgainAsksAtTheCameraTargetNow) {
  auto first = pending(Kind::SnapToPlace);
  // Panning sideways as well changes the longitude, which the last check uses to tell the new
  // target from the first request's spot.
  panMap(120, 80);  // the map moves on; its own request stays pending
  auto second = pending(Kind::SnapToPlace);
  backend->failRequest(first.sequenceNumber, placesError(7));  // the first fails late
  runTurns();
  // The retry screen appears although the failed request is the older one and the newer is still
  // pending.
  EXPECT_TRUE(overlay()->showsRetryableErrorScreen());
  EXPECT_EQ(developerMessagesContaining("Locara API error: "), 1u);
  EXPECT_TRUE(delegate->events.empty()) << "a search failure never reaches the application";

  screen->placeSelectorDidTapTryAgainButton();
  EXPECT_FALSE(overlay()->showsRetryableErrorScreen());
  auto retry = pending(Kind::SnapToPlace);
  // A higher number proves that a new request was sent, not that the pending one was found again.
  EXPECT_GT(retry.sequenceNumber, second.sequenceNumber);
  CLLocationCoordinate2D target = map()->camera()->target();
  EXPECT_NEAR(retry.coordinate.latitude, target.latitude, 1e-9);
  EXPECT_NEAR(retry.coordinate.longitude, target.longitude, 1e-9);
  EXPECT_GT(std::fabs(retry.coordinate.longitude - first.coordinate.longitude), 1e-4)
      << "not where the failed request asked";
}

TEST_F(ScreenSearch, RetryFollowsTheLastKindOfRequest) {
  // Clears the opening search, so that the empty check below and the final count of zero see only
  // what this test causes.
  backend->removeAllRequests();
  // Nothing sent yet on a fresh screen: the error screen goes off and nothing is asked.
  auto fresh = NVXPlacePickerContentViewController::initWithConfig(nullptr);
  // The views are built but never put in a window, so no appearance or map rest can send a
  // request.
  fresh->loadViewIfNeeded();
  NVXPlacePickerContentViewControllerTestAccess freshState(*fresh);
  freshState.overlay()->setShowsRetryableErrorScreen(true);
  fresh->reissueLastCall();
  EXPECT_FALSE(freshState.overlay()->showsRetryableErrorScreen());
  EXPECT_TRUE(backend->requests().empty());

  // After a refresh around a picked place, the retry refreshes around the focused place.
  auto picked = NVXPlacePickerResult::init();
  picked->setPlace(makePlace("P", 47.36, 8.52));
  picked->setPlaceFrom(3);
  screen->didPickPlaceResult(picked);
  auto refresh = pending(Kind::CurrentPlace);
  // Code -1 still brings up the retry screen for a search, although a session error with the same
  // code is passed over.
  backend->failRequest(refresh.sequenceNumber, placesError(-1));
  runTurns();
  EXPECT_EQ(state().lastSearchRequestType(), NVXPlacePickerSearchRequestType::Refresh);
  EXPECT_TRUE(overlay()->showsRetryableErrorScreen());
  screen->reissueLastCall();
  auto again = pending(Kind::CurrentPlace);
  // The retry asks around the picked place, not at the camera target as a retried nearby search
  // does.
  EXPECT_EQ(again.coordinate, (CLLocationCoordinate2D{47.36, 8.52}));
  EXPECT_EQ(count(Kind::SnapToPlace), 0u);
}

TEST_F(ScreenSearch, TheAnswerThatArrivesLastWins) {
  answerSnap({makePlace("old", 47.37, 8.54)}, nullptr);
  panMap(0, 60);
  auto first = pending(Kind::SnapToPlace);
  panMap(0, 60);
  auto second = pending(Kind::SnapToPlace);
  ASSERT_NE(first.sequenceNumber, second.sequenceNumber);
  // Answered in reverse order: the older request's answer comes second and replaces both the list
  // and the marker of the newer one.
  backend->answerSnapToPlace(second.sequenceNumber, snapResponse({makePlace("2", 47, 8)}, nullptr));
  runTurns();
  backend->answerSnapToPlace(first.sequenceNumber, snapResponse({makePlace("1", 47, 8)}, nullptr));
  runTurns();
  ASSERT_TRUE(overlay()->places().has_value());
  EXPECT_EQ(overlay()->places()->front()->placeID(), "1");
  ASSERT_EQ(markersOnMap().size(), 1u);
  // The cast relies on result markers carrying their place as user data.
  EXPECT_EQ(std::static_pointer_cast<NVXPlace>(markersOnMap()[0]->userData())->placeID(), "1");
}

TEST_F(ScreenSearch, ANearbyRefreshWithNothingCountsAsNoPlaces) {
  auto picked = NVXPlacePickerResult::init();
  picked->setPlace(makePlace("P", 47.36, 8.52));
  picked->setPlaceFrom(3);
  screen->didPickPlaceResult(picked);
  // For a refresh, an answer without content fills in an empty list, which ends the updating state
  // without an error.
  backend->answerWithNothing(pending(Kind::CurrentPlace).sequenceNumber);
  runTurns();
  ASSERT_TRUE(overlay()->places().has_value());
  EXPECT_TRUE(overlay()->places()->empty());
  EXPECT_FALSE(overlay()->showsRetryableErrorScreen());
  EXPECT_TRUE(markersOnMap().empty()) << "the indication marker left the map too";
  EXPECT_FALSE(screen->mapCenterMarkerView()->isHidden());
  EXPECT_EQ(overlay()->focusedPlaceResult(), picked) << "the focused result stays";

  // A snap answer with nothing at all changes nothing.
  panMap(0, 60);
  backend->answerWithNothing(pending(Kind::SnapToPlace).sequenceNumber);
  runTurns();
  EXPECT_FALSE(overlay()->places().has_value());
  EXPECT_EQ(overlay()->focusedPlaceResult(), nullptr);
}

}  // namespace
