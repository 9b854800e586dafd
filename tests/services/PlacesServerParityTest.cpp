// On the fixture, the server answers nearest places as the embedded backend does: the same
// places in the same order with the same likelihoods, and the same focused place. And its text
// search finds by word prefixes, filters by type and ranks by bounds.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/location/CLLocation.h"
#include "sdk/places/NVXPlace.h"
#include "sdk/places/NVXPlaceLikelihood.h"
#include "sdk/places/NVXPlacesDatabase.h"
#include "sdk/places/NVXSnapToPlaceResponse.h"
#include "tests/services/PlacesClusterTestCase.h"
#include "tests/services/TestPlacesServer.h"

namespace {

using json = nlohmann::json;

// Dense Zurich, the airport, across the antimeridian on both sides, near the pole, far from
// everything, exactly on a place.
const CLLocationCoordinate2D kPoints[] = {
    {47.3769, 8.5417},   {47.3667, 8.55},      {47.4647, 8.5492}, {47.45, 8.58},
    {-16.8, -179.99},    {-16.8, 179.99},      {78.2, 15.6},      {89.9, 0},
    {0, 0},              {-45, 100},           {47.36667, 8.55},  {47.4, 8.6},
};

std::string describe(CLLocationCoordinate2D point) {
  return std::to_string(point.latitude) + "," + std::to_string(point.longitude);
}

class PlacesServerParityTest : public PlacesClusterTestCase {
 protected:
  void SetUp() override {
    PlacesClusterTestCase::SetUp();
    if (IsSkipped()) return;
    server_ = std::make_unique<TestPlacesServer>(options());
    std::shared_ptr<const NSError> error;
    database_ = NVXPlacesDatabase::openWithPathBusyTimeoutError(
        cluster_->fixtureDatabasePath(), NVXPlacesDatabase::kDefaultBusyTimeoutMilliseconds, &error);
    ASSERT_NE(database_, nullptr);
  }
  json get(const std::string& target) {
    auto result = server_->get(target);
    EXPECT_TRUE(result);
    if (!result) return json();
    EXPECT_EQ(result->status, 200) << target << " " << result->body;
    return json::parse(result->body, nullptr, false);
  }
  std::vector<std::string> searchIDs(const std::string& query) {
    std::vector<std::string> ids;
    json answer = get("/v1/search?" + query);
    for (const auto& place : answer["places"])
      ids.push_back(place["id"].get<std::string>());
    return ids;
  }

  std::unique_ptr<TestPlacesServer> server_;
  std::shared_ptr<NVXPlacesDatabase> database_;
};

void expectSameLikelihoods(const json& served,
                           const std::vector<std::shared_ptr<NVXPlaceLikelihood>>& embedded,
                           const std::string& where) {
  ASSERT_EQ(served.size(), embedded.size()) << where;
  for (std::size_t i = 0; i < embedded.size(); ++i) {
    const json& place = served[i]["place"];
    const auto& expected = *embedded[i]->place();
    EXPECT_EQ(place["id"], expected.placeID()) << where << " #" << i;
    // The whole place as the loader stored it for the answers.
    EXPECT_EQ(place["name"], expected.name()) << where << " #" << i;
    if (expected.formattedAddress())
      EXPECT_EQ(place["address"], *expected.formattedAddress()) << where << " #" << i;
    else
      EXPECT_TRUE(place["address"].is_null()) << where << " #" << i;
    EXPECT_EQ(place["lat"].get<double>(), expected.coordinate().latitude) << where << " #" << i;
    EXPECT_EQ(place["lon"].get<double>(), expected.coordinate().longitude) << where << " #" << i;
    EXPECT_EQ(place["types"].get<std::vector<std::string>>(), expected.types()) << where;
    EXPECT_EQ(place["attributions"].get<std::vector<std::string>>(), expected.htmlAttributions())
        << where << " #" << i;
    EXPECT_NEAR(served[i]["likelihood"].get<double>(), embedded[i]->likelihood(), 1e-12)
        << where << " #" << i;
  }
}

TEST_F(PlacesServerParityTest, SnapMatchesTheEmbeddedBackend) {
  for (const auto& point : kPoints) {
    std::string where = describe(point);
    auto served = get("/v1/snap?lat=" + std::to_string(point.latitude) +
                      "&lon=" + std::to_string(point.longitude));
    // The embedded backend at the very same coordinate as the text the server read.
    CLLocationCoordinate2D same{std::stod(std::to_string(point.latitude)),
                                std::stod(std::to_string(point.longitude))};
    auto embedded = database_->snapToLocation(same);
    expectSameLikelihoods(served["estimate"], embedded->placeEstimate(), where);
    // The embedded backend makes a place for the spot when no place reaches it; the server
    // answers null and leaves that to the client.
    std::string focused = embedded->focusedPlace()->placeID();
    if (focused.rfind("coordinate:", 0) == 0)
      EXPECT_TRUE(served["focused"].is_null()) << where;
    else
      EXPECT_EQ(served["focused"]["id"], focused) << where;
  }
}

TEST_F(PlacesServerParityTest, CurrentPlaceMatchesTheEmbeddedBackend) {
  for (const auto& point : kPoints) {
    std::string where = describe(point);
    auto served = get("/v1/nearby?lat=" + std::to_string(point.latitude) +
                      "&lon=" + std::to_string(point.longitude) + "&source=default");
    CLLocationCoordinate2D same{std::stod(std::to_string(point.latitude)),
                                std::stod(std::to_string(point.longitude))};
    auto embedded = database_->currentPlaceWithLocation(same);
    expectSameLikelihoods(served["likelihoods"], embedded->likelihoods(), where);
  }
}

TEST_F(PlacesServerParityTest, SearchFindsWordPrefixesIgnoringCaseAndAccents) {
  for (const char* query : {"q=zur", "q=ZÜR", "q=Zurich", "q=z%C3%BCrich"}) {
    auto ids = searchIDs(query);
    ASSERT_FALSE(ids.empty()) << query;
    EXPECT_NE(std::find(ids.begin(), ids.end(), "geonames:2657896"), ids.end()) << query;
  }
  EXPECT_TRUE(searchIDs("q=qqqxqq").empty());
  EXPECT_EQ(searchIDs("q=z&limit=2").size(), 2u);
}

TEST_F(PlacesServerParityTest, SearchFiltersByTypeAndRanksByBounds) {
  auto airports = get("/v1/search?q=z&type=airport")["places"];
  ASSERT_FALSE(airports.empty());
  for (const auto& place : airports) {
    auto types = place["types"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(types.begin(), types.end(), "airport"), types.end()) << place["id"];
  }
  // Bounds around Taveuni (across the antimeridian) put its places first.
  auto ids = searchIDs("q=a&south=-17.2&west=179.8&north=-16.6&east=-179.8");
  ASSERT_FALSE(ids.empty());
  auto first = get("/v1/places/" + ids[0]);
  double longitude = first["lon"].get<double>();
  EXPECT_TRUE(longitude >= 179.8 || longitude <= -179.8) << ids[0];
  EXPECT_NEAR(first["lat"].get<double>(), -16.9, 0.3) << ids[0];
}

}  // namespace
