/*
 * Drives the nearby search against a test backend and checks what it asks for and what it hands
 * on. A call sends a request, the test looks it up by kind and answers it by sequence number, and
 * running the turns lets the handler append to the results list. A flag decides whether the search
 * believes the screen is away, in which case the request is noted as owed instead of sent.
 */
#include "placepicker/screen/NVXPickerNearbySearch.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/picker/PickerTestCase.h"

namespace {

using Kind = NVXPlacesRequestKind;
using Type = NVXPlacePickerSearchRequestType;

class PickerNearbySearch : public PickerTestCase {
 protected:
  // Both lambdas reach the fixture through its pointer. The members they use are declared further
  // down and so are not yet built at this point, which means neither lambda may run during the
  // init call.
  std::shared_ptr<NVXPickerNearbySearch> search = NVXPickerNearbySearch::initWithHandlerAwayTest(
      [this](const NVXPickerSearchResults& r) { results.push_back(r); }, [this] { return away; });
  std::vector<NVXPickerSearchResults> results;
  bool away = false;
  std::shared_ptr<NVXPlace> a = makePlace("A", 47.370, 8.540);
  std::shared_ptr<NVXPlace> b = makePlace("B", 47.372, 8.542);
};

TEST_F(PickerNearbySearch, ASnapToPlaceAnswerBecomesPlacesAndAFocusedResult) {
  EXPECT_EQ(search->lastSearchRequestType(), Type::None);
  search->updateNearbyPlacesWithCoordinate({47.37, 8.54});
  EXPECT_EQ(search->lastSearchRequestType(), Type::Nearby) << "written when it goes out";
  // An update asks for a snap to a place, while a refresh, in the next test, asks for the current
  // place.
  auto request = pending(Kind::SnapToPlace);
  EXPECT_EQ(request.coordinate, (CLLocationCoordinate2D{47.37, 8.54}));
  EXPECT_EQ(request.source, NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker);
  EXPECT_TRUE(results.empty()) << "never inside the call";
  // The focused place is the second of the two, so a search that simply took the first one would
  // fail below.
  backend->answerSnapToPlace(request.sequenceNumber, snapResponse({a, b}, b));
  runTurns();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].kind, Type::Nearby);
  EXPECT_EQ(results[0].error, nullptr);
  EXPECT_EQ(results[0].places, (NVXPickerSearchResults::PlaceList{a, b}));
  ASSERT_NE(results[0].focusedPlaceResult, nullptr);
  EXPECT_EQ(results[0].focusedPlaceResult->place(), b);
  EXPECT_EQ(results[0].focusedPlaceResult->placeFrom(), 1);

  // Neither places nor error: nothing to show, nothing handed on.
  search->updateNearbyPlacesWithCoordinate({47.37, 8.54});
  backend->answerWithNothing(pending(Kind::SnapToPlace).sequenceNumber);
  runTurns();
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(PickerNearbySearch, ARefreshAnswerLeavesTheFocusAloneAndNothingCountsAsNoPlaces) {
  search->refreshNearbyResults({47.36, 8.52});
  EXPECT_EQ(search->lastSearchRequestType(), Type::Refresh);
  auto request = pending(Kind::CurrentPlace);
  // Answered before the second refresh is made, so the lookup by kind has one open request to find
  // each time.
  backend->answerCurrentPlace(request.sequenceNumber, likelihoods({a}));
  search->refreshNearbyResults({47.36, 8.52});
  backend->answerWithNothing(pending(Kind::CurrentPlace).sequenceNumber);
  runTurns();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].kind, Type::Refresh);
  EXPECT_EQ(results[0].places, (NVXPickerSearchResults::PlaceList{a}));
  EXPECT_EQ(results[0].focusedPlaceResult, nullptr);
  // Unlike an empty answer to an update, which is dropped, an empty refresh still reaches the
  // handler, as a result without places and without error.
  EXPECT_TRUE(results[1].places.empty());
  EXPECT_EQ(results[1].error, nullptr);
}

TEST_F(PickerNearbySearch, AFailureIsLoggedAndHandedOnAndTheLastKindStays) {
  search->updateNearbyPlacesWithCoordinate({47.37, 8.54});
  // Kept now so that this request can be answered after the younger one.
  auto first = pending(Kind::SnapToPlace);
  search->refreshNearbyResults({47.36, 8.52});
  // The older request answers last, with an error: each answer is handed on as it comes.
  backend->answerCurrentPlace(pending(Kind::CurrentPlace).sequenceNumber, likelihoods({a}));
  backend->failRequest(first.sequenceNumber, placesError(7));
  runTurns();
  ASSERT_EQ(results.size(), 2u);
  // The kind comes from the request that was answered, not from the last one sent, which was a
  // refresh.
  EXPECT_EQ(results[1].kind, Type::Nearby);
  ASSERT_NE(results[1].error, nullptr);
  EXPECT_EQ(results[1].error->code(), 7);
  EXPECT_EQ(developerMessagesContaining("Locara API error: "), 1u);
  EXPECT_EQ(search->lastSearchRequestType(), Type::Refresh) << "not changed by an answer";
}

TEST_F(PickerNearbySearch, AwayNothingIsAskedTheRequestIsOwed) {
  away = true;
  search->updateNearbyPlacesWithCoordinate({47.37, 8.54});
  EXPECT_TRUE(backend->requests().empty());
  // The type is written although nothing went out.
  EXPECT_EQ(search->lastSearchRequestType(), Type::Nearby);
  away = false;
  EXPECT_TRUE(search->takeOwedSearch());
  EXPECT_FALSE(search->takeOwedSearch()) << "asking forgets it";
}

TEST_F(PickerNearbySearch, AnUnansweredRequestKeepsNothingAliveAndALateAnswerGoesNowhere) {
  std::weak_ptr<NVXPickerNearbySearch> weak = search;
  search->updateNearbyPlacesWithCoordinate({47.37, 8.54});
  // The fixture holds the only lasting reference, so the weak pointer expires only if neither the
  // open request nor its callback owns the search.
  search.reset();
  EXPECT_TRUE(weak.expired());
  backend->answerSnapToPlace(pending(Kind::SnapToPlace).sequenceNumber, snapResponse({a}, a));
  runTurns();
  EXPECT_TRUE(results.empty());
}

}  // namespace
