// The picker through the network backend against a fake places server on the loopback
// interface: what the user sees when the service answers, fails and answers again.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "placepicker/VorlenPlacePicker.h"
#include "platform/uikit/UIButton.h"
#include "sdk/places/NVXNetworkPlacesBackend.h"
#include "tests/flows/FlowTestCase.h"
#include "tests/sdk/places/NetworkPlacesTestSupport.h"
#include "tests/support/FakePlacesServer.h"
#include "tests/support/picker/NVXPlacePickerContentViewControllerTestAccess.h"

namespace {

using namespace network_places_test;
using Timeline = std::vector<std::string>;

// How long a step waits for the service before the test fails; answers come in far less.
constexpr double kPatienceSeconds = 60;

// The visible button with the title, depth first.
std::shared_ptr<UIButton> visibleButtonTitled(const std::shared_ptr<UIView>& root,
                                              const std::string& title) {
  // A hidden view ends the search for its whole subtree, so a button that isn't hidden itself but
  // lies in a hidden parent is not returned. A null root gives null, which lets a caller pass a
  // window that may be gone.
  if (!root || root->isHidden()) return nullptr;
  if (auto button = std::dynamic_pointer_cast<UIButton>(root)) {
    // A button with another title doesn't stop the search; its own subviews are still tried below.
    if (button->currentTitle() == std::optional<std::string>(title)) return button;
  }
  for (const auto& child : root->subviews()) {
    if (auto found = visibleButtonTitled(child, title)) return found;
  }
  return nullptr;
}

class NetworkPicker : public FlowTestCase {
 protected:
  // The default answers let a plain picker session succeed. A test that wants something else sets
  // a new answer for the same method and path.
  NetworkPicker() {
    server.setAnswer("POST", "/v1/sessions", FakeAnswer::json(204, ""));
    server.setAnswer("GET", "/v1/snap", FakeAnswer::json(200, snapJSON(3)));
  }
  // The shared client isn't owned by the fixture, so it gets the scripted backend again before the
  // server goes away. Answers still held are let go while the server member exists, since members
  // are destroyed only after this body.
  ~NetworkPicker() override {
    NVXPlacesClient::sharedClient()->setBackend(backend);
    server.releaseHeldAnswers();
  }

  std::shared_ptr<NVXNetworkPlacesBackend> networkBackend(double requestTimeoutSeconds = 8) {
    NVXNetworkPlacesSettings settings;
    settings.baseURL = server.baseURL();
    settings.clientKey = "flow-key";
    // Without retries one bad answer is enough to bring up the retry panel, and a refused session
    // post is counted exactly once.
    settings.retryCount = 0;
    settings.requestTimeoutSeconds = requestTimeoutSeconds;
    return NVXNetworkPlacesBackend::initWithSettings(settings);
  }
  void installNetworkBackend(double requestTimeoutSeconds = 8) {
    NVXPlacesClient::sharedClient()->setBackend(networkBackend(requestTimeoutSeconds));
  }

  // Opens a picker over a fixed area and leaves picker, window and touches ready for the test. A
  // network backend for the shared client has to be installed before this call, as the first
  // requests go out while the picker appears.
  void ask(NVXPlacePickerSettings settings = {}) {
    auto config = NVXPlacePickerConfig::initWithViewportSearchTypeSettings(
        NVXCoordinateBounds::initWithCoordinateCoordinate({47.370, 8.530}, {47.385, 8.550}), 1,
        std::move(settings));
    picker = NVXPlacePicker::initWithConfig(config);
    // Both callbacks write to the fixture's timeline, so a test can check their order as well as
    // their content. A picked p2 is written as "result:p2", and leaving without a choice as
    // "result:nothing", with ",error" added if an error came along.
    picker->pickPlaceWithResultCallbackDidDisappearCallback(
        [this](std::shared_ptr<NVXPlace> place, std::shared_ptr<const NSError> error) {
          timeline.push_back(std::string("result:") + (place ? place->placeID() : "nothing") +
                             (error ? ",error" : ""));
        },
        [this] { timeline.push_back("disappeared"); });
    advance(1.0);
    window = keyWindow();
    ASSERT_NE(window, nullptr);
    touches = std::make_unique<TouchGenerator>(window);
  }
  // Leaves through the Back control if there still is one, then gives the picker a second to go.
  // The touches go before the window they were made for, and the picker last; the final turns let
  // work already queued run before the next picker opens.
  void endPresentation() {
    if (auto back = window ? window->viewWithAccessibilityIdentifier("Back") : nullptr)
      touches->tapView(*back);
    advance(1.0);
    touches.reset();
    window.reset();
    picker.reset();
    runTurns();
  }

  // Looks the overlay up anew through the current picker, so picker must be set: call it after
  // ask() and before endPresentation().
  std::shared_ptr<NVXPlaceListOverlayViewController> overlay() const {
    return NVXPlacePickerContentViewControllerTestAccess(*picker->placePickerController()).overlay();
  }
  // The place list may be null until an answer has come, hence the check before empty(). An empty
  // list counts as not shown, so waiting for this condition needs an answer with at least one
  // place.
  bool listShowsPlaces() const {
    auto list = overlay();
    return !list->showsRetryableErrorScreen() && list->places() && !list->places()->empty();
  }
  // Runs the main loop (the answers come from the backend's thread) until the condition holds.
  static bool waitUntil(const std::function<bool()>& condition) {
    return NSRunLoop::mainRunLoop().runUntil(condition, kPatienceSeconds);
  }

  // Declared first and therefore destroyed last: the touches, window and picker below are gone
  // before the server they talk to.
  FakePlacesServer server;
  std::shared_ptr<NVXPlacePicker> picker;
  std::shared_ptr<UIWindow> window;
  std::unique_ptr<TouchGenerator> touches;
  Timeline timeline;
};

TEST_F(NetworkPicker, TheServiceAnswerFillsTheListAndARowIsPicked) {
  installNetworkBackend();
  ask();
  ASSERT_TRUE(waitUntil([&] { return listShowsPlaces(); }));
  EXPECT_EQ(overlay()->places()->size(), 3u);
  ASSERT_NE(overlay()->focusedPlaceResult(), nullptr);
  EXPECT_EQ(overlay()->focusedPlaceResult()->place()->placeID(), "p0");
  advance(1.0);  // the list slides in
  auto list = resultList(window);
  ASSERT_NE(list, nullptr);
  // The focused place p0 is the top row; the rows below hold the other places.
  tapRow(*touches, *list, 1, 1);
  // With p0 focused in section 0, section 1 starts with p1 at row 0, so row 1 is p2. The check
  // comes before endPresentation(), which would let "disappeared" join the timeline.
  EXPECT_EQ(timeline, Timeline{"result:p2"});
  endPresentation();
  EXPECT_EQ(server.requestCount("POST", "/v1/sessions"), 1u) << "one session per appearance";
  EXPECT_GE(server.requestCount("GET", "/v1/snap"), 1u);
}

TEST_F(NetworkPicker, TheConfigurationChoosesTheNetworkBackendForOnePicker) {
  // The shared client keeps its scripted backend; only this picker asks the service.
  ask({.placesBackend = networkBackend()});
  ASSERT_TRUE(waitUntil([&] { return listShowsPlaces(); }));
  EXPECT_EQ(overlay()->places()->size(), 3u);
  // The two counts belong together: nothing reached the scripted backend and at least one search
  // reached the server, so the places can only have come through the picker's own backend.
  EXPECT_EQ(count(NVXPlacesRequestKind::SnapToPlace), 0u);
  EXPECT_GE(server.requestCount("GET", "/v1/snap"), 1u);
  endPresentation();
  EXPECT_EQ(timeline, (Timeline{"result:nothing", "disappeared"}));
}

struct ScreenFailure {
  const char* name;
  FakeAnswer answer;
  // Rows that leave this out keep 8 seconds; the slow server row sets 0.2 so that its held answer
  // runs into the timeout quickly.
  double requestTimeoutSeconds = 8;
};

// Each row must end in the same retry panel, whether the service refused, sent a body that can't
// be used, broke off or stayed silent. The oversized body is 1,048,577 blanks, one byte more than
// 1 MiB.
TEST_F(NetworkPicker, AFailedSearchShowsTheRetryPanelAndTryAgainFillsTheList) {
  std::vector<ScreenFailure> failures = {
      {"server error", FakeAnswer::error(500, "internal", "boom")},
      {"rate limited", FakeAnswer::error(429, "rate_limited", "slow down")},
      {"bad request", FakeAnswer::error(400, "invalid_request", "bad")},
      {"malformed answer", FakeAnswer::json(200, "{\"focused\":")},
      {"wrong types", FakeAnswer::json(200, R"({"focused":null,"estimate":"many"})")},
      {"oversized answer", FakeAnswer::json(200, std::string(1024 * 1024 + 1, ' '))},
      {"server died mid-answer", FakeAnswer::closedMidAnswer()},
      {"slow server", FakeAnswer::held(FakeAnswer::json(200, snapJSON(3))), 0.2},
  };
  for (const ScreenFailure& failure : failures) {
    SCOPED_TRACE(failure.name);
    startOver();
    // The timeline lives as long as the fixture, so entries of the previous row would spoil the
    // emptiness check below.
    timeline.clear();
    server.setAnswer("GET", "/v1/snap", failure.answer);
    installNetworkBackend(failure.requestTimeoutSeconds);
    ask();
    ASSERT_TRUE(waitUntil([&] { return overlay()->showsRetryableErrorScreen(); }));
    EXPECT_TRUE(timeline.empty()) << "a failed search never reaches the application";

    // The service recovers; the user asks again.
    server.releaseHeldAnswers();
    // Two places instead of the usual three, so a size of 2 shows that the list was filled by the
    // new answer and not by the held one.
    server.setAnswer("GET", "/v1/snap", FakeAnswer::json(200, snapJSON(2)));
    // The picker stays open while the shared client gets a fresh backend with the default timeout;
    // the slow server row would otherwise retry with only 0.2 seconds.
    installNetworkBackend();
    advance(1.0);
    auto tryAgain = visibleButtonTitled(window, "Try Again");
    ASSERT_NE(tryAgain, nullptr);
    touches->tapView(*tryAgain);
    ASSERT_TRUE(waitUntil([&] { return listShowsPlaces(); }));
    EXPECT_EQ(overlay()->places()->size(), 2u);
    endPresentation();
    EXPECT_EQ(timeline, (Timeline{"result:nothing", "disappeared"}));
  }
}

TEST_F(NetworkPicker, ASessionCountTheServiceRefusesDoesNotStopThePicker) {
  for (const FakeAnswer& refusal :
       {FakeAnswer::error(429, "rate_limited", "quota spent"), FakeAnswer::error(503, "unavailable", "x"),
        FakeAnswer::error(403, "forbidden", "unknown key")}) {
    startOver();
    timeline.clear();
    server.setAnswer("POST", "/v1/sessions", refusal);
    installNetworkBackend();
    // The server's counter runs on across the three refusals, so each round compares with the
    // count taken just before its picker opens.
    std::size_t sessions = server.requestCount("POST", "/v1/sessions");
    ask();
    ASSERT_TRUE(waitUntil([&] { return listShowsPlaces(); }));
    EXPECT_TRUE(timeline.empty()) << "codes -1, -2 and -3 are tolerated";
    EXPECT_EQ(server.requestCount("POST", "/v1/sessions"), sessions + 1) << "sent once";
    endPresentation();
  }
}

}  // namespace
