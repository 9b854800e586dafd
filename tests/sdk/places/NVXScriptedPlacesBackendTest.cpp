/*
 * Drives NVXPlacesClient against a backend whose answers the test gives by hand. A client call is
 * recorded as a request with a sequence number starting at 1, and the test answers or fails it by
 * that number, in whatever order it likes. The tests call runTurns() between an answer and the
 * check on its callback. Session requests are the exception: they are answered at once with a
 * configured result unless automatic answers are switched off.
 */
#include "sdk/places/NVXScriptedPlacesBackend.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "sdk/places/NVXPlacesClient.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "tests/sdk/places/PlacesTestSupport.h"
#include "tests/support/PlatformTestCase.h"

namespace {

// What one callback received.
struct Outcome {
  // Tells an answer with neither response nor error from no answer at all, since both leave the
  // two pointers null.
  bool called = false;
  std::shared_ptr<NVXSnapToPlaceResponse> response;
  std::shared_ptr<const NSError> error;
};

class NVXScriptedPlacesBackendTest : public PlatformTestCase {
 protected:
  // The order of these members matters: scoped takes the backend, and the client is fetched while
  // that scope is in force. At the end they go in reverse, so the scope closes before this pointer
  // to the backend is let go.
  std::shared_ptr<NVXScriptedPlacesBackend> backend = NVXScriptedPlacesBackend::init();
  ScopedPlacesBackend scoped{backend};
  std::shared_ptr<NVXPlacesClient> client = NVXPlacesClient::sharedClient();

  // Longitude and source are fixed, so the tests tell requests apart by latitude. The callback
  // holds outcome by reference, so outcome must stay alive as long as the request can still be
  // answered. A second call for the same request fails the test.
  void snap(Outcome& outcome, double latitude = 47.37) {
    client->snapToLocationRequestSourceCallback({latitude, 8.54}, "picker",
                                                [&outcome](auto response, auto error) {
                                                  EXPECT_FALSE(outcome.called) << "called twice";
                                                  outcome = {true, response, error};
                                                });
  }
};

TEST_F(NVXScriptedPlacesBackendTest, RecordsEveryRequestInOrder) {
  Outcome ignored;
  snap(ignored, 47.1);
  // A null callback is accepted, and the request is recorded all the same.
  client->currentPlaceWithLocationRequestSourceCallback({47.2, 8.6}, "here", nullptr);
  client->autocompleteQueryBoundsCallback("Grossm", nullptr, nullptr);
  // With automatic answers on, the session request would not stay unanswered, and the loop below
  // expects all four requests to be open.
  backend->setAnswersSessionsAutomatically(false);
  client->accountPlacePickerSessionWithCallback(nullptr);

  auto requests = backend->requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].kind, NVXPlacesRequestKind::SnapToPlace);
  EXPECT_EQ(requests[0].coordinate, (CLLocationCoordinate2D{47.1, 8.54}));
  EXPECT_EQ(requests[0].source, "picker");
  EXPECT_EQ(requests[1].kind, NVXPlacesRequestKind::CurrentPlace);
  EXPECT_EQ(requests[1].source, "here");
  EXPECT_EQ(requests[2].kind, NVXPlacesRequestKind::Autocomplete);
  EXPECT_EQ(requests[2].query, "Grossm");
  EXPECT_EQ(requests[3].kind, NVXPlacesRequestKind::SessionAccounting);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    // Numbers run across all kinds, so the single autocomplete request has number 3, not 1.
    EXPECT_EQ(requests[i].sequenceNumber, i + 1);
    EXPECT_FALSE(requests[i].answered);
  }
  EXPECT_EQ(backend->lastRequestOfKind(NVXPlacesRequestKind::Autocomplete)->sequenceNumber, 3u);
  EXPECT_EQ(backend->requestCountOfKind(NVXPlacesRequestKind::SnapToPlace), 1u);
}

TEST_F(NVXScriptedPlacesBackendTest, AnswersFailuresNothingAndLateAnswersInAnyOrder) {
  Outcome first, second, third, fourth;
  snap(first, 47.1);
  snap(second, 47.2);
  snap(third, 47.3);
  snap(fourth, 47.4);
  auto focused = makePlace("p", "Lindenhof", 47.37306, 8.54083);
  auto response = NVXSnapToPlaceResponse::initWithPlaceEstimateFocusedPlace({}, focused);
  auto offline = NVXPlacesErrorWithCodeDescription(NVXPlacesErrorNetworkError, "offline");

  // The newest is answered first; the oldest arrives late.
  backend->answerSnapToPlace(2, response);
  // A null response with a null error is an answer in its own right; called is what separates it
  // from silence.
  backend->answerWithNothing(3);
  runTurns();
  EXPECT_FALSE(first.called);
  EXPECT_TRUE(second.called);
  EXPECT_EQ(second.response, response);
  EXPECT_EQ(second.error, nullptr);
  EXPECT_TRUE(third.called);
  EXPECT_EQ(third.response, nullptr);
  EXPECT_EQ(third.error, nullptr);

  // Requests 2 and 3 are settled, which leaves 1 and 4 pending; the last of these is 4.
  EXPECT_EQ(backend->lastPendingRequestOfKind(NVXPlacesRequestKind::SnapToPlace)->sequenceNumber,
            4u);
  // An older request can still be settled after newer ones, and its callback gets the error with a
  // null response.
  backend->failRequest(1, offline);
  runTurns();
  EXPECT_TRUE(first.called);
  EXPECT_EQ(first.response, nullptr);
  EXPECT_EQ(first.error, offline);

  // Left unanswered: never called, still pending.
  EXPECT_FALSE(fourth.called);
  auto pending = backend->pendingRequests();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].sequenceNumber, 4u);
  EXPECT_EQ(pending[0].coordinate.latitude, 47.4);
}

TEST_F(NVXScriptedPlacesBackendTest, AnswersEveryKindWithItsOwnResult) {
  std::shared_ptr<NVXPlaceLikelihoodList> gotList;
  std::shared_ptr<NVXPlaceList> gotPlaces;
  client->currentPlaceWithLocationRequestSourceCallback({47.37, 8.54}, "picker",
                                                        [&](auto list, auto) { gotList = list; });
  client->autocompleteQueryBoundsCallback("Lin", nullptr,
                                          [&](auto places, auto) { gotPlaces = places; });
  auto list = NVXPlaceLikelihoodList::initWithLikelihoods(
      {NVXPlaceLikelihood::initWithPlaceLikelihood(makePlace("a", "A", 1, 1), 0.5)});
  auto places = std::make_shared<NVXPlaceList>(NVXPlaceList{makePlace("b", "Lindenhof", 2, 2)});
  // Request 2 is answered before request 1, and each answer goes through the method that fits the
  // kind of its request; another kind's method would raise.
  backend->answerAutocomplete(2, places);
  backend->answerCurrentPlace(1, list);
  runTurns();
  // These compare shared pointers, so the callback has to receive the very objects handed to the
  // backend, not equal copies.
  EXPECT_EQ(gotList, list);
  EXPECT_EQ(gotPlaces, places);
}

TEST_F(NVXScriptedPlacesBackendTest, SessionsAreAnsweredAtOnceWithTheConfiguredResult) {
  std::vector<std::shared_ptr<const NSError>> results;
  auto account = [&] {
    client->accountPlacePickerSessionWithCallback([&](auto error) { results.push_back(error); });
  };
  // Made before a result is configured, so it succeeds with a null error. The quota error set
  // afterwards does not reach back to it, even though both callbacks are checked after one
  // runTurns().
  account();
  auto quota = NVXPlacesErrorWithCodeDescription(NVXPlacesErrorDailySessionQuotaExceeded, "quota");
  backend->setSessionResult(quota);
  account();
  runTurns();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], nullptr);
  EXPECT_EQ(results[1], quota);
  EXPECT_EQ(backend->requestCountOfKind(NVXPlacesRequestKind::SessionAccounting), 2u);
  EXPECT_TRUE(backend->pendingRequests().empty());
}

TEST_F(NVXScriptedPlacesBackendTest, ManualSessionsWaitForTheTest) {
  backend->setAnswersSessionsAutomatically(false);
  std::vector<std::shared_ptr<const NSError>> results;
  for (int i = 0; i < 2; ++i)
    client->accountPlacePickerSessionWithCallback([&](auto error) { results.push_back(error); });
  runTurns();
  EXPECT_TRUE(results.empty());
  auto limited = NVXPlacesErrorWithCodeDescription(NVXPlacesErrorRateLimitExceeded, "slow down");
  // Results arrive in the order of answering: request 2 fails first and becomes results[0], then
  // request 1 succeeds with a null error as results[1].
  backend->failRequest(2, limited);
  backend->answerSession(1);
  runTurns();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], limited);
  EXPECT_EQ(results[1], nullptr);
}

TEST_F(NVXScriptedPlacesBackendTest, AnsweringTwiceReachesTheCallerOnce) {
  Outcome outcome;
  snap(outcome);
  // This settles the request, even though the failure follows before runTurns(). The second answer
  // is dropped without raising, unlike an answer to a number that was not issued.
  backend->answerSnapToPlace(1, nullptr);
  backend->failRequest(1, NVXPlacesErrorWithCodeDescription(NVXPlacesErrorNetworkError, "late"));
  runTurns();
  EXPECT_TRUE(outcome.called);
  EXPECT_EQ(outcome.error, nullptr);
}

TEST_F(NVXScriptedPlacesBackendTest, MistakesInTheScriptRaise) {
  Outcome outcome;
  snap(outcome);
  // Number 7 does not exist, and request 1 is a snap request, so the autocomplete and session
  // answers do not fit it. The failed attempts leave request 1 pending and its callback uncalled.
  EXPECT_THROW(backend->answerSnapToPlace(7, nullptr), NSException);
  EXPECT_THROW(backend->answerAutocomplete(1, nullptr), NSException);
  EXPECT_THROW(backend->answerSession(1), NSException);
  runTurns();
  EXPECT_FALSE(outcome.called);
  EXPECT_EQ(backend->pendingRequests().size(), 1u);
}

TEST_F(NVXScriptedPlacesBackendTest, RemovingRequestsReleasesTheirCallbacks) {
  // After the reset below, the callback's capture holds the last reference to the token, so the
  // weak pointer expires exactly when the backend lets the callback go.
  auto token = std::make_shared<int>(1);
  std::weak_ptr<int> watch = token;
  client->snapToLocationRequestSourceCallback({1, 1}, "s", [token](auto, auto) {});
  token.reset();
  EXPECT_FALSE(watch.expired());
  backend->removeAllRequests();
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(backend->requests().empty());
}

}  // namespace
