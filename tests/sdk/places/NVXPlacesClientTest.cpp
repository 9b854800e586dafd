/*
 * Drives the shared NVXPlacesClient against test backends and checks what callers rely on: a
 * callback runs once, on the main thread, and after the request has returned. A request goes to
 * the backend set on the client, whose completion may come at once, later or from another thread;
 * the client then leaves the callback to the main run loop, which the tests turn by hand. Because
 * the client is shared, tests swap its backend through ScopedPlacesBackend, except the last, which
 * sets it directly and ends on the default.
 */
#include "sdk/places/NVXPlacesClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSThread.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXEmbeddedPlacesBackend.h"
#include "sdk/places/NVXInMemoryPlacesBackend.h"
#include "sdk/places/NVXPlacesDatabaseLocator.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "sdk/places/NVXSDKName.h"
#include "sdk/places/NVXScriptedPlacesBackend.h"
#include "tests/sdk/places/PlacesTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformTestCase.h"

namespace {

// Answers each request with `answers` calls of its completion, from `thread` if set.
class RepeatingBackend final : public NVXPlacesBackend {
 public:
  // How many times deliver calls the completion for one request; 2 stands for a backend that
  // answers twice.
  int answers = 1;
  bool fromOtherThread = false;

  void snapToLocationSourceCompletion(CLLocationCoordinate2D, const std::string&,
                                      NVXSnapToPlaceCallback completion) override {
    deliver([=] {
      completion(NVXSnapToPlaceResponse::initWithPlaceEstimateFocusedPlace({}, nullptr), nullptr);
    });
  }
  void currentPlaceWithLocationSourceCompletion(
      CLLocationCoordinate2D, const std::string&,
      NVXPlaceLikelihoodListCallback completion) override {
    deliver([=] { completion(NVXPlaceLikelihoodList::initWithLikelihoods({}), nullptr); });
  }
  void autocompleteQueryBoundsCompletion(const std::string&, std::shared_ptr<NVXCoordinateBounds>,
                                         NVXAutocompleteCallback completion) override {
    deliver([=] { completion(std::make_shared<NVXPlaceList>(), nullptr); });
  }
  void accountPlacePickerSessionWithCompletion(NVXPlacePickerSessionCallback completion) override {
    deliver([=] { completion(nullptr); });
  }

 private:
  // All four request kinds answer through here, and every answer is made before the request
  // returns: directly, or on a second thread that is joined at once. The client must still not run
  // the caller's callback inside the request.
  void deliver(const std::function<void()>& answerOnce) {
    auto answerAll = [this, answerOnce] {
      for (int i = 0; i < answers; ++i)
        answerOnce();
    };
    if (fromOtherThread) {
      std::thread(answerAll).join();
    } else {
      answerAll();
    }
  }
};

// Each request kind, made through the client; `done` is called from the request's callback.
struct RequestKind {
  const char* name;
  std::function<void(std::function<void()> done)> send;
};

const CLLocationCoordinate2D kZurich{47.3769, 8.5417};

// The closures copy the client, the source and done, because the callbacks run after send has
// returned. Calling done drops the differing result types, so one test body fits all four
// requests.
std::vector<RequestKind> allRequestKinds() {
  auto client = NVXPlacesClient::sharedClient();
  const std::string source = NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker;
  return {
      {"snap",
       [=](auto done) {
         client->snapToLocationRequestSourceCallback(kZurich, source,
                                                     [done](auto, auto) { done(); });
       }},
      {"current place",
       [=](auto done) {
         client->currentPlaceWithLocationRequestSourceCallback(kZurich, source,
                                                               [done](auto, auto) { done(); });
       }},
      {"text search",
       [=](auto done) {
         client->autocompleteQueryBoundsCallback("Gross", nullptr, [done](auto, auto) { done(); });
       }},
      {"session",
       [=](auto done) { client->accountPlacePickerSessionWithCallback([done](auto) { done(); }); }},
  };
}

class NVXPlacesClientTest : public PlatformTestCase {};

TEST_F(NVXPlacesClientTest, AnswersLaterOnTheMainRunLoopExactlyOnce) {
  // Two thread settings, two answer counts and four request kinds make 16 runs, each with its own
  // log capture and counters.
  for (bool otherThread : {false, true}) {
    for (int answers : {1, 2}) {
      auto backend = std::make_shared<RepeatingBackend>();
      backend->answers = answers;
      backend->fromOtherThread = otherThread;
      ScopedPlacesBackend scoped(backend);
      for (const auto& kind : allRequestKinds()) {
        SCOPED_TRACE(std::string(kind.name) + (otherThread ? ", other thread" : "") + ", answers " +
                     std::to_string(answers));
        LogCapture log;
        int calls = 0;
        bool onMainThread = false;
        kind.send([&] {
          ++calls;
          onMainThread = NSThread::isMainThread();
        });
        // RepeatingBackend has already answered by now, so a count of 0 shows that the client put
        // the answer off instead of passing it straight on.
        EXPECT_EQ(calls, 0) << "called inside the request";
        runTurns();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onMainThread);
        // The second answer is dropped with one line naming the request.
        EXPECT_EQ(log.countContaining("twice"), answers == 2 ? 1u : 0u);
      }
    }
  }
}

TEST_F(NVXPlacesClientTest, AnswerFromAnotherThreadWhileTheMainThreadWaits) {
  auto backend = NVXScriptedPlacesBackend::init();
  ScopedPlacesBackend scoped(backend);
  std::shared_ptr<NVXPlaceList> received;
  bool called = false;
  NVXPlacesClient::sharedClient()->autocompleteQueryBoundsCallback(
      "Lind", nullptr, [&](auto places, auto error) {
        EXPECT_TRUE(NSThread::isMainThread());
        EXPECT_EQ(error, nullptr);
        received = places;
        called = true;
      });
  // The request is recorded before the client's call returns, so its number can be read at once.
  // The answering thread uses it to name the request.
  auto sequence = backend->lastRequestOfKind(NVXPlacesRequestKind::Autocomplete)->sequenceNumber;
  std::thread answerer([&] {
    auto places = std::make_shared<NVXPlaceList>(NVXPlaceList{makePlace("a", "Lindenhof", 0, 0)});
    backend->answerAutocomplete(sequence, places);
  });
  // A plain bool is enough for called, because the callback sets it on this thread while the loop
  // runs. The answering thread is joined afterwards, as it refers to locals of this test.
  EXPECT_TRUE(NSRunLoop::mainRunLoop().runUntil([&] { return called; }, kNVXWorkerPatienceSeconds));
  answerer.join();
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(placeIDs(*received), std::vector<std::string>{"a"});
}

TEST_F(NVXPlacesClientTest, CallbackAndItsCapturesAreKeptUntilRunThenReleased) {
  auto backend = NVXScriptedPlacesBackend::init();
  ScopedPlacesBackend scoped(backend);
  auto token = std::make_shared<int>(42);
  // The token is moved into the callback below, which leaves the callback and any copies of it as
  // the owners of the int. The weak pointer expires when the last of them is destroyed.
  std::weak_ptr<int> watch = token;
  int calls = 0;
  NVXPlacesClient::sharedClient()->snapToLocationRequestSourceCallback(
      kZurich, "test", [token = std::move(token), &calls](auto, auto) { calls += *token == 42; });
  runTurns();
  EXPECT_FALSE(watch.expired()) << "released before the backend answered";

  auto request = backend->lastRequestOfKind(NVXPlacesRequestKind::SnapToPlace);
  backend->answerSnapToPlace(request->sequenceNumber, nullptr);
  // The answer has been given but still waits for the run loop, so the callback must be alive.
  EXPECT_FALSE(watch.expired()) << "released before it ran";
  runTurns();
  EXPECT_EQ(calls, 1);
  // The backend still holds the request's completion, but no longer the callback.
  EXPECT_EQ(backend->requests().size(), 1u);
  // A callback kept alive by the recorded completion would hold whatever its caller captured for
  // as long as the backend keeps the request.
  EXPECT_TRUE(watch.expired());
}

TEST_F(NVXPlacesClientTest, InvalidCoordinatesFailWithoutAskingTheBackend) {
  auto backend = NVXScriptedPlacesBackend::init();
  ScopedPlacesBackend scoped(backend);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // NaN in either field, latitudes past both poles, a longitude past 180, and infinity. NaN needs
  // its own cases because every ordered comparison with it is false, so a check that only asks
  // whether a value is too large or too small lets it pass.
  const CLLocationCoordinate2D invalid[] = {{nan, 8.5}, {47.3, nan}, {91, 0},
                                            {-90.5, 0}, {0, 180.01}, {inf, 0}};
  auto client = NVXPlacesClient::sharedClient();
  for (auto coordinate : invalid) {
    SCOPED_TRACE(std::to_string(coordinate.latitude) + ", " + std::to_string(coordinate.longitude));
    std::vector<std::shared_ptr<const NSError>> errors;
    bool gotResult = false;
    // Once a result has arrived gotResult stays true, so one check after the run loop covers both
    // requests.
    client->snapToLocationRequestSourceCallback(coordinate, "test", [&](auto response, auto error) {
      gotResult = gotResult || response;
      errors.push_back(error);
    });
    client->currentPlaceWithLocationRequestSourceCallback(coordinate, "test",
                                                          [&](auto list, auto error) {
                                                            gotResult = gotResult || list;
                                                            errors.push_back(error);
                                                          });
    EXPECT_TRUE(errors.empty()) << "answered inside the call";
    runTurns();
    // One error from each of the two requests, delivered by the run loop as a normal answer is.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_FALSE(gotResult);
    for (const auto& error : errors) {
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(error->domain(), kNVXPlacesErrorDomain);
      EXPECT_EQ(error->code(), NVXPlacesErrorInvalidRequest);
      EXPECT_TRUE(NVXPlacesErrorIsTolerable(*error));
    }
  }
  // The client itself turned away all 12 requests, two for each of the six coordinates.
  EXPECT_TRUE(backend->requests().empty());
}

TEST_F(NVXPlacesClientTest, RequestsReachTheBackendAsMade) {
  auto backend = NVXScriptedPlacesBackend::init();
  ScopedPlacesBackend scoped(backend);
  EXPECT_EQ(NVXPlacesClient::sharedClient()->backend(), backend);
  auto bounds = NVXCoordinateBounds::initWithCoordinateCoordinate({47, 8}, {48, 9});
  auto client = NVXPlacesClient::sharedClient();
  client->snapToLocationRequestSourceCallback(kZurich, "picker", nullptr);
  client->autocompleteQueryBoundsCallback("Café", bounds, nullptr);
  auto requests = backend->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].coordinate, kZurich);
  EXPECT_EQ(requests[0].source, "picker");
  EXPECT_EQ(requests[1].query, "Café");
  // Compares shared pointers: the backend gets the very object the caller passed, not an equal
  // copy.
  EXPECT_EQ(requests[1].bounds, bounds);
  // A request without a callback is answered into nothing.
  backend->answerSnapToPlace(requests[0].sequenceNumber, nullptr);
  runTurns();
}

TEST_F(NVXPlacesClientTest, NullBackendRestoresTheDefault) {
  auto client = NVXPlacesClient::sharedClient();
  // Another backend is set first, so that the null call has something to replace.
  client->setBackend(NVXScriptedPlacesBackend::init());
  client->setBackend(nullptr);
  // The embedded database where the set-up has built one, else the sample.
  std::string database = NVXPlacesDatabaseLocator::firstDatabaseInPaths(
      NVXPlacesDatabaseLocator::searchPathsForLibraryBundleProductName(
          NSBundle::bundleForClass<NVXEmbeddedPlacesBackend>(), NVXLocaraSDKName()));
  // The test looks for the database itself and takes the branch that fits, so it holds with a
  // built database and without one.
  if (!database.empty()) {
    // The cast gives null for a backend of another type, so the ASSERT_NE below checks which kind
    // the client chose.
    auto embedded = std::dynamic_pointer_cast<NVXEmbeddedPlacesBackend>(client->backend());
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->databasePath(), database);
  } else {
    auto fallback = std::dynamic_pointer_cast<NVXInMemoryPlacesBackend>(client->backend());
    ASSERT_NE(fallback, nullptr);
    EXPECT_FALSE(fallback->places().empty());
  }
}

}  // namespace
