/*
 * Drives the network backend from end to end: requests go through the shared NVXPlacesClient into
 * a NVXNetworkPlacesBackend, which talks HTTP to a FakePlacesServer in the test. A test changes
 * the settings, calls install, sends requests and then runs the main run loop until the callbacks
 * have filled their Outcome objects; the server's request log shows what was really sent. The
 * server's answers can be replaced at any time before the request that is to get them. The client
 * is shared by the whole process, so the fixture puts a scripted backend back when it ends.
 */
#include "sdk/places/NVXNetworkPlacesBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSThread.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXPlacesClient.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "sdk/places/NVXScriptedPlacesBackend.h"
#include "tests/sdk/places/NetworkPlacesTestSupport.h"
#include "tests/support/FakePlacesServer.h"
#include "tests/support/PlatformTestCase.h"

namespace {

using namespace network_places_test;

constexpr CLLocationCoordinate2D kStation{47.3779, 8.5402};
// How long a test waits for an answer before it fails; answers come in far less.
constexpr double kPatienceSeconds = 60;

// What reached a request's callback.
template <class Result>
struct Outcome {
  // A count and not a flag, so that a test can tell a callback that ran twice from one that ran
  // once.
  int calls = 0;
  bool onMainThread = false;
  std::shared_ptr<Result> result;
  std::shared_ptr<const NSError> error;

  bool arrived() const { return calls > 0; }
  // 0 stands for no error, as well as for an answer that has not arrived; tests that need to know
  // which look at `error` or arrived().
  int64_t code() const { return error ? error->code() : 0; }
  std::string description() const { return error ? error->localizedDescription() : ""; }
};

class NetworkPlacesBackend : public PlatformTestCase {
 protected:
  // Without a pause between attempts, the tests that use up their retries do not have to sit
  // through the waits.
  NetworkPlacesBackend() { settings.retryBackoffSeconds = 0; }
  // The shared client outlives the fixture, so it must let go of the backend first; reset then
  // drops the fixture's own reference. Only after that are held answers let out, so they find no
  // backend of this test to report to.
  ~NetworkPlacesBackend() override {
    NVXPlacesClient::sharedClient()->setBackend(NVXScriptedPlacesBackend::init());
    backend.reset();
    server.releaseHeldAnswers();
  }

  // The backend on the shared client, with the settings as they are now.
  void install() {
    // Fills in the fake server's address only if the test has not set one, which is how a test can
    // aim the backend at a port where nobody listens.
    if (settings.baseURL.empty()) settings.baseURL = server.baseURL();
    // The backend now has two owners, this fixture and the shared client. Both must let go before
    // it is destroyed.
    backend = NVXNetworkPlacesBackend::initWithSettings(settings);
    NVXPlacesClient::sharedClient()->setBackend(backend);
  }

  // Runs the main run loop instead of sleeping, because the callbacks are delivered there: a test
  // that merely blocked this thread would keep its own answer from arriving. Returns false if
  // nothing has come when the time is up.
  template <class Result>
  static bool waitFor(const Outcome<Result>& outcome) {
    return NSRunLoop::mainRunLoop().runUntil([&] { return outcome.arrived(); }, kPatienceSeconds);
  }

  std::shared_ptr<Outcome<NVXSnapToPlaceResponse>> snap(CLLocationCoordinate2D at = kStation) {
    // The callback shares ownership of the outcome, so an answer that comes after the test has
    // stopped waiting still writes to a live object.
    auto outcome = std::make_shared<Outcome<NVXSnapToPlaceResponse>>();
    NVXPlacesClient::sharedClient()->snapToLocationRequestSourceCallback(
        at, NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker,
        [outcome](auto result, auto error) {
          ++outcome->calls;
          outcome->onMainThread = NSThread::isMainThread();
          outcome->result = std::move(result);
          outcome->error = std::move(error);
        });
    return outcome;
  }
  // If no answer comes, the expectation fails but the outcome is returned all the same, with no
  // result and no error. Callers therefore check the result with an ASSERT before they use it, or
  // look only at the code and description.
  std::shared_ptr<Outcome<NVXSnapToPlaceResponse>> snapAndWait() {
    auto outcome = snap();
    EXPECT_TRUE(waitFor(*outcome));
    return outcome;
  }

  // This callback carries only an error, null on success. `result` is never set here; NSError is
  // just there to fill the template parameter.
  std::shared_ptr<Outcome<NSError>> accountSession() {
    auto outcome = std::make_shared<Outcome<NSError>>();
    NVXPlacesClient::sharedClient()->accountPlacePickerSessionWithCallback([outcome](auto error) {
      ++outcome->calls;
      outcome->onMainThread = NSThread::isMainThread();
      outcome->error = std::move(error);
    });
    return outcome;
  }

  // Declared before the backend, so it is destroyed after it: members go in reverse order.
  FakePlacesServer server;
  NVXNetworkPlacesSettings settings{.baseURL = "", .clientKey = "test-key-1"};
  std::shared_ptr<NVXNetworkPlacesBackend> backend;
};

TEST_F(NetworkPlacesBackend, EachAnswerKindBecomesPlacesOnTheMainRunLoop) {
  server.setAnswer("GET", "/v1/snap", FakeAnswer::json(200, snapJSON(3)));
  server.setAnswer("GET", "/v1/nearby",
                   FakeAnswer::json(200, "{\"likelihoods\":[" +
                                             likelihoodJSON("n0", 47.378, 8.540, 0.6) + "," +
                                             likelihoodJSON("n1", 47.379, 8.541, 0.2) + "]}"));
  server.setAnswer("GET", "/v1/search",
                   FakeAnswer::json(200, "{\"places\":[" + placeJSON("s0", 47.37, 8.54, "null") +
                                             "]}"));
  server.setAnswer("POST", "/v1/sessions", FakeAnswer::json(204, ""));
  install();

  auto snapped = snap();
  EXPECT_FALSE(snapped->arrived()) << "never inside the call";
  ASSERT_TRUE(waitFor(*snapped));
  ASSERT_EQ(snapped->error, nullptr) << snapped->description();
  ASSERT_NE(snapped->result, nullptr);
  EXPECT_TRUE(snapped->onMainThread);
  ASSERT_EQ(snapped->result->placeEstimate().size(), 3u);
  EXPECT_EQ(snapped->result->placeEstimate()[1]->place()->placeID(), "p1");
  EXPECT_NEAR(snapped->result->placeEstimate()[0]->likelihood(), 0.3, 1e-9);
  auto focused = snapped->result->focusedPlace();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->placeID(), "p0");
  EXPECT_EQ(focused->name(), "Place p0");
  EXPECT_EQ(focused->formattedAddress(), std::optional<std::string>("Bahnhofplatz 1, Zurich"));
  EXPECT_NEAR(focused->coordinate().latitude, 47.377, 1e-9);
  EXPECT_EQ(focused->types(), (std::vector<std::string>{"cafe", "food"}));
  ASSERT_EQ(focused->htmlAttributions().size(), 1u);
  EXPECT_NE(focused->htmlAttributions()[0].find("GeoNames"), std::string::npos);

  auto current = std::make_shared<Outcome<NVXPlaceLikelihoodList>>();
  NVXPlacesClient::sharedClient()->currentPlaceWithLocationRequestSourceCallback(
      kStation, "outdoor", [current](auto result, auto error) {
        ++current->calls;
        current->result = std::move(result);
        current->error = std::move(error);
      });
  auto searched = std::make_shared<Outcome<NVXPlaceList>>();
  // The query holds an umlaut, a space and an ampersand. Put into the URL unencoded, the ampersand
  // would end `q` and turn x=1 into a parameter of its own.
  NVXPlacesClient::sharedClient()->autocompleteQueryBoundsCallback(
      "Zürich Hbf&x=1",
      NVXCoordinateBounds::initWithCoordinateCoordinate({47.30, 8.45}, {47.45, 8.62}),
      [searched](auto result, auto error) {
        ++searched->calls;
        searched->result = std::move(result);
        searched->error = std::move(error);
      });
  auto session = accountSession();
  // Three requests are under way at once and may be answered in any order. Each has its own
  // outcome, so running the loop for one may fill the others as well without harm.
  ASSERT_TRUE(waitFor(*current));
  ASSERT_TRUE(waitFor(*searched));
  ASSERT_TRUE(waitFor(*session));
  ASSERT_NE(current->result, nullptr) << current->description();
  ASSERT_EQ(current->result->likelihoods().size(), 2u);
  EXPECT_EQ(current->result->likelihoods()[0]->place()->placeID(), "n0");
  ASSERT_NE(searched->result, nullptr) << searched->description();
  ASSERT_EQ(searched->result->size(), 1u);
  EXPECT_EQ((*searched->result)[0]->formattedAddress(), std::nullopt) << "null is no address";
  EXPECT_EQ(session->error, nullptr) << session->description();
  EXPECT_TRUE(session->onMainThread);

  // What the server was asked.
  for (const FakeRequest& request : server.requests()) {
    EXPECT_EQ(request.clientKey, "test-key-1") << request.path;
    if (request.path == "/v1/snap") {
      EXPECT_EQ(request.parameters.count("source"), 0u) << "the picker's tag asks the default";
      // Compared as numbers and not as text, so the backend is free in how many digits it writes
      // as long as the value survives to within 1e-9.
      EXPECT_NEAR(std::stod(request.parameters.find("lat")->second), kStation.latitude, 1e-9);
      EXPECT_NEAR(std::stod(request.parameters.find("lon")->second), kStation.longitude, 1e-9);
    }
    if (request.path == "/v1/nearby") {
      EXPECT_EQ(request.parameters.find("source")->second, "outdoor");
    }
    if (request.path == "/v1/search") {
      EXPECT_EQ(request.parameters.find("q")->second, "Zürich Hbf&x=1") << "encoded whole";
      // The two corners become four edges. The first corner, {47.30, 8.45}, gives the south edge
      // 47.30, and the second, {47.45, 8.62}, gives the east edge 8.62.
      EXPECT_NEAR(std::stod(request.parameters.find("south")->second), 47.30, 1e-9);
      EXPECT_NEAR(std::stod(request.parameters.find("east")->second), 8.62, 1e-9);
      // The caller passes no limit; the backend adds this one itself.
      EXPECT_EQ(request.parameters.find("limit")->second, "20");
    }
  }
  EXPECT_EQ(server.requestCount("POST", "/v1/sessions"), 1u);
}

TEST_F(NetworkPlacesBackend, ASnapWithoutAFocusedPlaceFocusesTheSpotAndABlankSearchAsksNothing) {
  server.setAnswer("GET", "/v1/snap", FakeAnswer::json(200, snapJSON(2, /*focused=*/false)));
  install();
  auto snapped = snapAndWait();
  ASSERT_NE(snapped->result, nullptr) << snapped->description();
  auto focused = snapped->result->focusedPlace();
  ASSERT_NE(focused, nullptr) << "the spot itself, as on the device";
  // The spot lies at latitude 47.3779, while place p0 of the test above lies at 47.377. The
  // tolerance of 1e-9 therefore tells the spot that was asked for from a place the server sent.
  EXPECT_NEAR(focused->coordinate().latitude, kStation.latitude, 1e-9);
  EXPECT_NEAR(focused->coordinate().longitude, kStation.longitude, 1e-9);
  EXPECT_EQ(snapped->result->placeEstimate().size(), 2u);

  // A query of nothing but spaces still gets its callback, with an empty list and not a null one,
  // though the server is never asked.
  auto searched = std::make_shared<Outcome<NVXPlaceList>>();
  NVXPlacesClient::sharedClient()->autocompleteQueryBoundsCallback(
      "  ", nullptr, [searched](auto result, auto error) {
        ++searched->calls;
        searched->result = std::move(result);
        searched->error = std::move(error);
      });
  ASSERT_TRUE(waitFor(*searched));
  ASSERT_NE(searched->result, nullptr);
  EXPECT_TRUE(searched->result->empty());
  EXPECT_EQ(server.requestCount("GET", "/v1/search"), 0u);
}

// One answer from the server and the error it must turn into. `described` needs to be only a part
// of the error's description, and `name` labels the case in a failure message.
struct FailureCase {
  const char* name;
  FakeAnswer answer;
  int64_t code;
  const char* described;
};

TEST_F(NetworkPlacesBackend, FailuresMapToTheFamilysCodes) {
  // The padding alone is 10 bytes over 1 MiB (1,048,576 bytes). The text is well-formed JSON, so a
  // complaint about its syntax would be the wrong error.
  auto bigBody = "{\"places\":[],\"padding\":\"" + std::string(1024 * 1024 + 10, 'x') + "\"}";
  // Builds 21 entries, m0 to m20, each with a valid position and a likelihood of 0.01, so that
  // nothing but their number is out of bounds.
  std::string tooMany = "{\"focused\":null,\"estimate\":[";
  for (int i = 0; i < 21; ++i)
    tooMany += (i ? "," : "") + likelihoodJSON("m" + std::to_string(i), 47.0, 8.0, 0.01);
  tooMany += "]}";
  // Statuses come first: 500 and 503 give a network error, 429 the rate limit, and 400, 403 and
  // 404 an invalid request. A 200 with a body that cannot be used is a network error too. 1e999 is
  // correct JSON grammar but beyond the range of a double, hence a message other than "not JSON".
  // In the UTF-8 case, byte C3 opens a two-byte sequence that 28 cannot continue. The redirect is
  // reported as it is, not followed.
  std::vector<FailureCase> cases = {
      {"server error", FakeAnswer::error(500, "internal", "boom"), NVXPlacesErrorNetworkError,
       "HTTP 500: boom"},
      {"unavailable", FakeAnswer::error(503, "unavailable", "no database"),
       NVXPlacesErrorNetworkError, "HTTP 503"},
      {"rate limited",
       {429, R"({"error":{"code":"rate_limited","message":"slow down"}})", {{"Retry-After", "3"}}},
       NVXPlacesErrorRateLimitExceeded, "HTTP 429: slow down"},
      {"bad request", FakeAnswer::error(400, "invalid_request", "lat is out of range"),
       NVXPlacesErrorInvalidRequest, "lat is out of range"},
      {"not found", FakeAnswer::error(404, "not_found", "no such path"),
       NVXPlacesErrorInvalidRequest, "HTTP 404"},
      {"refused key", FakeAnswer::error(403, "forbidden", "unknown key"),
       NVXPlacesErrorInvalidRequest, "HTTP 403"},
      {"malformed JSON", FakeAnswer::json(200, R"({"focused": null, "estimate": [)"),
       NVXPlacesErrorNetworkError, "not JSON"},
      {"not an object", FakeAnswer::json(200, "[]"), NVXPlacesErrorNetworkError, "not a JSON object"},
      {"oversized", FakeAnswer::json(200, bigBody), NVXPlacesErrorNetworkError, "larger than 1 MiB"},
      {"latitude as text",
       FakeAnswer::json(200, R"({"focused":{"id":"a","name":"A","lat":"47","lon":8},"estimate":[]})"),
       NVXPlacesErrorNetworkError, "focused.lat is not a number"},
      {"number too large for a double",
       FakeAnswer::json(200, R"({"focused":{"id":"a","name":"A","lat":1e999,"lon":8},"estimate":[]})"),
       NVXPlacesErrorNetworkError, "cannot be read"},
      {"latitude out of range",
       FakeAnswer::json(200, R"({"focused":{"id":"a","name":"A","lat":91,"lon":8},"estimate":[]})"),
       NVXPlacesErrorNetworkError, "outside the world"},
      {"estimate not a list", FakeAnswer::json(200, R"({"focused":null,"estimate":{}})"),
       NVXPlacesErrorNetworkError, "\"estimate\" is not a list"},
      {"likelihood above one",
       FakeAnswer::json(200, "{\"focused\":null,\"estimate\":[" +
                                 likelihoodJSON("a", 47, 8, 1.5) + "]}"),
       NVXPlacesErrorNetworkError, "outside 0...1"},
      {"types not texts",
       FakeAnswer::json(200, R"({"focused":{"id":"a","name":"A","lat":1,"lon":8,"types":[1]},"estimate":[]})"),
       NVXPlacesErrorNetworkError, "focused.types entry is not a string"},
      {"missing id", FakeAnswer::json(200, R"({"focused":{"name":"A","lat":1,"lon":8},"estimate":[]})"),
       NVXPlacesErrorNetworkError, "has no \"id\""},
      {"too many places", FakeAnswer::json(200, tooMany), NVXPlacesErrorNetworkError,
       "21 places, more than 20"},
      {"invalid UTF-8", FakeAnswer::json(200, "{\"focused\":{\"id\":\"a\",\"name\":\"\xC3\x28\","
                                              "\"lat\":1,\"lon\":8},\"estimate\":[]}"),
       NVXPlacesErrorNetworkError, "not JSON"},
      {"redirect", {302, "", {{"Location", "http://127.0.0.1:1/"}}}, NVXPlacesErrorNetworkError,
       "HTTP 302"},
  };
  // Each case is about a single answer, so the server errors among them must not be tried again.
  settings.retryCount = 0;
  install();
  // One backend serves all the cases. Each request is waited for before the next case replaces the
  // answer, so no case can receive the answer of another.
  for (const FailureCase& failure : cases) {
    SCOPED_TRACE(failure.name);
    server.setAnswer("GET", "/v1/snap", failure.answer);
    auto snapped = snapAndWait();
    EXPECT_EQ(snapped->calls, 1);
    EXPECT_EQ(snapped->result, nullptr);
    ASSERT_NE(snapped->error, nullptr);
    EXPECT_EQ(snapped->error->domain(), kNVXPlacesErrorDomain);
    EXPECT_EQ(snapped->code(), failure.code);
    EXPECT_NE(snapped->description().find(failure.described), std::string::npos)
        << snapped->description();
  }
}

TEST_F(NetworkPlacesBackend, NoServerListeningIsANetworkError) {
  // Set before install, which then leaves the address alone.
  settings.baseURL = "http://127.0.0.1:" + std::to_string(FakePlacesServer::unusedPort());
  // One retry after the first try makes the "2 attempts" in the message below.
  settings.retryCount = 1;
  install();
  auto snapped = snapAndWait();
  EXPECT_EQ(snapped->code(), NVXPlacesErrorNetworkError);
  EXPECT_NE(snapped->description().find("no connection (after 2 attempts)"), std::string::npos)
      << snapped->description();
  // The session count is not retried even when the connection fails, so its message has no number
  // of attempts to report.
  auto session = accountSession();
  ASSERT_TRUE(waitFor(*session));
  EXPECT_EQ(session->code(), NVXPlacesErrorNetworkError);
  EXPECT_EQ(session->description().find("attempts"), std::string::npos) << "sent once";
}

TEST_F(NetworkPlacesBackend, SearchesAreRetriedAndTheSessionCountIsSentOnce) {
  // Two retries allow three attempts, exactly as many as there are answers in the list: the third
  // and last one succeeds.
  settings.retryCount = 2;
  install();
  // A server error, then a server that dies in the middle of its answer, then the answer.
  server.setAnswers("GET", "/v1/snap",
                    {FakeAnswer::error(503, "unavailable", "starting"), FakeAnswer::closedMidAnswer(),
                     FakeAnswer::json(200, snapJSON(2))});
  auto snapped = snapAndWait();
  EXPECT_EQ(snapped->error, nullptr) << snapped->description();
  ASSERT_NE(snapped->result, nullptr);
  EXPECT_EQ(snapped->result->placeEstimate().size(), 2u);
  EXPECT_EQ(server.requestCount("GET", "/v1/snap"), 3u);

  // Retries end after retryCount.
  server.setAnswer("GET", "/v1/snap", FakeAnswer::error(500, "internal", "down"));
  snapped = snapAndWait();
  EXPECT_EQ(snapped->code(), NVXPlacesErrorNetworkError);
  // The server's count runs on through the test: 3 requests from the first search, then 1 try and
  // 2 retries for this one.
  EXPECT_EQ(server.requestCount("GET", "/v1/snap"), 3u + 3u);

  // Neither a server error nor a connection that breaks repeats the session count.
  for (const FakeAnswer& answer :
       {FakeAnswer::error(503, "unavailable", "starting"), FakeAnswer::closedMidAnswer()}) {
    // Taken anew for each answer, since the count still includes the earlier rounds. When a
    // connection breaks in the middle of an answer, the client cannot know whether the session was
    // counted, and sending it again could count it twice.
    std::size_t before = server.requestCount("POST", "/v1/sessions");
    server.setAnswer("POST", "/v1/sessions", answer);
    auto session = accountSession();
    ASSERT_TRUE(waitFor(*session));
    EXPECT_EQ(session->code(), NVXPlacesErrorNetworkError) << session->description();
    EXPECT_EQ(server.requestCount("POST", "/v1/sessions"), before + 1);
  }
  // Nor does a 4xx repeat a search.
  server.setAnswer("GET", "/v1/snap", FakeAnswer::error(400, "invalid_request", "bad"));
  // A 4xx answer faults the request itself, and the same request would be refused again, so just
  // one more may show up in the count.
  std::size_t before = server.requestCount("GET", "/v1/snap");
  snapped = snapAndWait();
  EXPECT_EQ(snapped->code(), NVXPlacesErrorInvalidRequest);
  EXPECT_EQ(server.requestCount("GET", "/v1/snap"), before + 1);
}

TEST_F(NetworkPlacesBackend, ATimedOutRequestIsAnsweredOnceAndItsLateAnswerIsDropped) {
  // The held answer stays back until the test releases it, so each attempt is certain to run into
  // this limit. With one retry and no pause, the error comes after about 0.4 seconds.
  settings.requestTimeoutSeconds = 0.2;
  settings.retryCount = 1;
  install();
  server.setAnswer("GET", "/v1/snap", FakeAnswer::held(FakeAnswer::json(200, snapJSON(1))));
  auto snapped = snapAndWait();
  EXPECT_EQ(snapped->code(), NVXPlacesErrorNetworkError);
  EXPECT_NE(snapped->description().find("in time (after 2 attempts)"), std::string::npos)
      << snapped->description();
  EXPECT_TRUE(server.waitForHeldCount(2)) << "a timed-out search is tried again";
  // The server answers now, late: nothing more reaches the caller.
  server.releaseHeldAnswers();
  // First the server has to be done with both late answers, then the run loop runs until idle.
  // Only then has a second callback had its chance to run, and a count of 1 means something.
  EXPECT_TRUE(server.waitForFinishedCount(2));
  NSRunLoop::mainRunLoop().runUntilIdle();
  EXPECT_EQ(snapped->calls, 1);
  EXPECT_EQ(snapped->result, nullptr);
}

TEST_F(NetworkPlacesBackend, RequestsInARowShareOneConnection) {
  server.setAnswer("GET", "/v1/snap", FakeAnswer::json(200, snapJSON(1)));
  install();
  // Each request is waited for before the next is sent. Requests sent side by side could need
  // connections of their own, and the ports would prove nothing.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(snapAndWait()->error, nullptr);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  // The remote port is the client's end of the TCP connection, so equal ports mean the same
  // connection was used again.
  EXPECT_EQ(requests[1].remotePort, requests[0].remotePort) << "kept alive";
  EXPECT_EQ(requests[2].remotePort, requests[0].remotePort) << "kept alive";
}

TEST_F(NetworkPlacesBackend, ABackendReleasedWithRequestsInFlightAnswersThemOnceAndThenNothing) {
  server.setAnswer("GET", "/v1/snap", FakeAnswer::held(FakeAnswer::json(200, snapJSON(1))));
  install();
  auto first = snap();
  auto second = snap();
  // Both requests must have reached the server before the backend is dropped; otherwise the test
  // might release it with a request still unsent.
  ASSERT_TRUE(server.waitForHeldCount(2));
  // A weak reference lets the test watch the backend without being a third owner. Once the client
  // and the fixture have let go it must be expired, which shows that requests in flight do not
  // keep it alive.
  std::weak_ptr<NVXNetworkPlacesBackend> weak = backend;
  NVXPlacesClient::sharedClient()->setBackend(NVXScriptedPlacesBackend::init());
  backend.reset();
  EXPECT_TRUE(weak.expired());
  for (const auto& outcome : {first, second}) {
    // The callbacks still come, by way of the run loop, although the backend is already gone: a
    // caller is told of the release and not left waiting.
    ASSERT_TRUE(waitFor(*outcome));
    EXPECT_EQ(outcome->code(), NVXPlacesErrorNetworkError);
    EXPECT_NE(outcome->description().find("released"), std::string::npos);
  }
  // The real answers arrive after the callers have had their error. Letting the server finish and
  // the loop run dry gives a second callback the chance to show itself in the counts.
  server.releaseHeldAnswers();
  EXPECT_TRUE(server.waitForFinishedCount(2));
  NSRunLoop::mainRunLoop().runUntilIdle();
  EXPECT_EQ(first->calls, 1);
  EXPECT_EQ(second->calls, 1);
}

TEST_F(NetworkPlacesBackend, RequestsBeyondTheQueueAreRefusedAsRateLimited) {
  // With room for a single request, the first one fills the queue for as long as the server holds
  // its answer.
  settings.maxPendingRequests = 1;
  install();
  server.setAnswer("GET", "/v1/snap", FakeAnswer::held(FakeAnswer::json(200, snapJSON(1))));
  auto first = snap();
  ASSERT_TRUE(server.waitForHeldCount(1));
  auto second = snap();
  EXPECT_FALSE(second->arrived()) << "never inside the call";
  // The refusal arrives while the first answer is still held, so it does not wait for the request
  // ahead of it. It has the same code as an HTTP 429.
  ASSERT_TRUE(waitFor(*second));
  EXPECT_EQ(second->code(), NVXPlacesErrorRateLimitExceeded);
  server.releaseHeldAnswers();
  ASSERT_TRUE(waitFor(*first));
  EXPECT_EQ(first->error, nullptr) << first->description();
  // The refused request never reached the server; the one counted here is the first, which the
  // refusal left untouched.
  EXPECT_EQ(server.requestCount("GET", "/v1/snap"), 1u);
}

TEST_F(NetworkPlacesBackend, SettingsThatCannotBeUsedAreRefused) {
  const std::vector<std::pair<std::string, NVXNetworkPlacesSettings>> refused = {
      {"no scheme", {.baseURL = "127.0.0.1:8080", .clientKey = "k"}},
      {"other scheme", {.baseURL = "file:///etc/passwd", .clientKey = "k"}},
      {"no host", {.baseURL = "http://", .clientKey = "k"}},
      {"a query", {.baseURL = "http://h/?a=1", .clientKey = "k"}},
      {"no key", {.baseURL = "http://h", .clientKey = ""}},
      {"a key that ends the header", {.baseURL = "http://h", .clientKey = "k\r\nX-Admin: 1"}},
      {"no timeout", {.baseURL = "http://h", .clientKey = "k", .requestTimeoutSeconds = 0}},
      {"negative retries", {.baseURL = "http://h", .clientKey = "k", .retryCount = -1}},
  };
  for (const auto& [name, bad] : refused) {
    // The two ways of asking have to agree: problem() describes the fault in words, and
    // initWithSettings throws for the same settings.
    EXPECT_FALSE(bad.problem().empty()) << name;
    EXPECT_THROW(NVXNetworkPlacesBackend::initWithSettings(bad), NSException) << name;
  }
  // A path and a closing slash in the base address are allowed, and https is as good as http; only
  // a query is refused above.
  EXPECT_EQ((NVXNetworkPlacesSettings{.baseURL = "https://places.example.org/api/", .clientKey = "k"})
                .problem(),
            "");
}

}  // namespace
