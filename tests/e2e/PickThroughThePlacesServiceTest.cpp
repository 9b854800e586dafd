// The picker through the whole places service: the network backend, the balancer, two places
// servers, the pooler and the database's replica, on the test fixture's places.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "placepicker/VorlenPlacePicker.h"
#include "sdk/places/NVXNetworkPlacesBackend.h"
#include "tests/e2e/PlacesDeployment.h"
#include "tests/flows/FlowTestCase.h"
#include "tests/support/picker/NVXPlacePickerContentViewControllerTestAccess.h"

namespace {

// How long a step waits for the service before the test fails; answers come in far less.
constexpr double kPatienceSeconds = 60;
constexpr CLLocationCoordinate2D kZurich{47.36667, 8.55};

class PickThroughThePlacesService : public FlowTestCase {
 protected:
  ~PickThroughThePlacesService() override {
    if (PlacesDeployment* deployment = PlacesDeployment::shared()) {
      std::string output;
      EXPECT_TRUE(deployment->restore(&output)) << output;
    }
  }

  void installNetworkBackend(PlacesDeployment& deployment) {
    NVXNetworkPlacesSettings settings;
    settings.baseURL = deployment.balancerURL();
    settings.clientKey = deployment.clientKey();
    settings.retryBackoffSeconds = 0.1;
    NVXPlacesClient::sharedClient()->setBackend(NVXNetworkPlacesBackend::initWithSettings(settings));
  }

  static bool waitUntil(const std::function<bool()>& condition) {
    return NSRunLoop::mainRunLoop().runUntil(condition, kPatienceSeconds);
  }
};

TEST_F(PickThroughThePlacesService, ThePickerPicksAPlaceAnsweredByTheReplica) {
  NVX_REQUIRE_PLACES_DEPLOYMENT(deployment);
  // Only the replica is left to read from.
  ASSERT_TRUE(deployment->stopNode("primary"));
  installNetworkBackend(*deployment);

  std::vector<std::string> timeline;
  auto picker = NVXPlacePicker::initWithConfig(NVXPlacePickerConfig::initWithViewport(
      NVXCoordinateBounds::initWithCoordinateCoordinate({47.355, 8.535}, {47.380, 8.565})));
  picker->pickPlaceWithResultCallbackDidDisappearCallback(
      [&](std::shared_ptr<NVXPlace> place, std::shared_ptr<const NSError> error) {
        timeline.push_back(std::string("result:") + (place ? place->placeID() : "nothing") +
                           (error ? ",error" : ""));
      },
      [&] { timeline.push_back("disappeared"); });
  advance(1.0);
  auto window = keyWindow();
  ASSERT_NE(window, nullptr);
  TouchGenerator touches(window);
  auto overlay =
      NVXPlacePickerContentViewControllerTestAccess(*picker->placePickerController()).overlay();
  ASSERT_TRUE(waitUntil([&] {
    return overlay->showsRetryableErrorScreen() || (overlay->places() && !overlay->places()->empty());
  }));
  ASSERT_FALSE(overlay->showsRetryableErrorScreen()) << "the service failed the search";
  ASSERT_NE(overlay->focusedPlaceResult(), nullptr);
  advance(1.0);
  auto list = resultList(window);
  ASSERT_NE(list, nullptr);
  tapRow(touches, *list, 0, 1);  // the first place below the focused one
  ASSERT_EQ(timeline.size(), 1u);
  EXPECT_EQ(timeline[0].rfind("result:geonames:", 0), 0u) << timeline[0];
  advance(1.0);
  EXPECT_EQ(timeline.back(), "disappeared");
}

// Maintenance: a drained server gets no requests, so it can be frozen (or stopped) without a
// single request waiting on it. The backend does not retry here, so a request the balancer
// sent to the frozen server would fail with a timeout.
TEST_F(PickThroughThePlacesService, ADrainedServerGetsNoRequests) {
  NVX_REQUIRE_PLACES_DEPLOYMENT(deployment);
  NVXNetworkPlacesSettings settings;
  settings.baseURL = deployment->balancerURL();
  settings.clientKey = deployment->clientKey();
  settings.retryCount = 0;
  // Long enough for a loaded machine; only a request sent to the frozen server waits it out.
  settings.requestTimeoutSeconds = 15;
  NVXPlacesClient::sharedClient()->setBackend(NVXNetworkPlacesBackend::initWithSettings(settings));

  std::string output;
  ASSERT_TRUE(deployment->drainServer(1, true, &output)) << output;
  deployment->freezeServer(1, true);
  constexpr int kRequests = 8;
  struct Counts {
    int arrived = 0, failed = 0;
  };
  auto counts = std::make_shared<Counts>();
  for (int i = 0; i < kRequests; ++i)
    NVXPlacesClient::sharedClient()->snapToLocationRequestSourceCallback(
        kZurich, NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker,
        [counts](auto response, auto error) {
          ++counts->arrived;
          if (error || !response) ++counts->failed;
        });
  bool allArrived = waitUntil([&] { return counts->arrived == kRequests; });
  deployment->freezeServer(1, false);
  EXPECT_TRUE(deployment->drainServer(1, false, &output)) << output;
  ASSERT_TRUE(allArrived);
  EXPECT_EQ(counts->failed, 0);
  EXPECT_FALSE(deployment->drainServer(3, true, &output));
  EXPECT_NE(output.find("server1 or server2"), std::string::npos) << output;
}

TEST_F(PickThroughThePlacesService, AServerKilledMidRequestLeavesTheOtherToAnswer) {
  NVX_REQUIRE_PLACES_DEPLOYMENT(deployment);
  installNetworkBackend(*deployment);
  struct Answer {
    bool arrived = false;
    std::shared_ptr<NVXSnapToPlaceResponse> response;
    std::shared_ptr<const NSError> error;
  };
  auto askMany = [](int count) {
    auto answers = std::make_shared<std::vector<Answer>>(count);
    for (int i = 0; i < count; ++i) {
      NVXPlacesClient::sharedClient()->snapToLocationRequestSourceCallback(
          kZurich, NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker,
          [answers, i](auto response, auto error) {
            (*answers)[i] = {true, std::move(response), std::move(error)};
          });
    }
    return answers;
  };
  auto allArrived = [](const std::vector<Answer>& answers) {
    for (const Answer& answer : answers)
      if (!answer.arrived) return false;
    return true;
  };

  // Requests on their way to both servers when one of them dies.
  auto answers = askMany(12);
  deployment->killServer(1);
  ASSERT_FALSE(deployment->isServerRunning(1));
  ASSERT_TRUE(waitUntil([&] { return allArrived(*answers); }));
  // And requests after it, while the balancer may still count it in.
  auto later = askMany(6);
  ASSERT_TRUE(waitUntil([&] { return allArrived(*later); }));
  answers->insert(answers->end(), later->begin(), later->end());
  for (const Answer& answer : *answers) {
    ASSERT_EQ(answer.error, nullptr) << answer.error->localizedDescription();
    ASSERT_NE(answer.response, nullptr);
    ASSERT_NE(answer.response->focusedPlace(), nullptr);
    EXPECT_EQ(answer.response->focusedPlace()->placeID(), "geonames:2657896");
  }
  EXPECT_TRUE(deployment->isServerRunning(2));
}

}  // namespace
