/*
 * Checks a places backend that works from a list of places in memory. Most tests call it directly
 * and rely on the completion having run when the call returns, which is what the snap and search
 * helpers turn into return values. The places are laid out along lines of latitude or longitude,
 * so that distances and the expected order can be worked out by hand. The last test goes through
 * the shared client instead, where the answer arrives only when the run loop turns.
 */
#include "sdk/places/NVXInMemoryPlacesBackend.h"

#include <gtest/gtest.h>

#include <numbers>

#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXGeodesy.h"
#include "sdk/places/NVXPlacesClient.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "tests/sdk/places/PlacesTestSupport.h"
#include "tests/support/PlatformTestCase.h"

namespace {

// Returns what the completion stored, so it gives null if the backend has not answered by the time
// the call is over. The completion writes to a local variable and must not run later.
std::shared_ptr<NVXSnapToPlaceResponse> snap(NVXInMemoryPlacesBackend& backend,
                                             CLLocationCoordinate2D at) {
  std::shared_ptr<NVXSnapToPlaceResponse> result;
  backend.snapToLocationSourceCompletion(at, "test", [&](auto response, auto error) {
    EXPECT_EQ(error, nullptr);
    result = response;
  });
  return result;
}

std::vector<std::string> search(NVXInMemoryPlacesBackend& backend, const std::string& query,
                                std::shared_ptr<NVXCoordinateBounds> bounds = nullptr) {
  std::vector<std::string> ids;
  backend.autocompleteQueryBoundsCompletion(query, bounds, [&](auto places, auto error) {
    EXPECT_EQ(error, nullptr);
    if (places) ids = placeIDs(*places);
  });
  return ids;
}

std::vector<std::string> estimateIDs(const std::vector<std::shared_ptr<NVXPlaceLikelihood>>& list) {
  std::vector<std::string> ids;
  for (const auto& likelihood : list)
    ids.push_back(likelihood->place()->placeID());
  return ids;
}

// One degree on a great circle is the radius times pi / 180, about 111195.08 m, and antipodes are
// half a circumference apart. The antipodal case matters because rounding can push the argument of
// an inverse sine just past 1.
TEST(NVXGeodesyTest, GreatCircleDistances) {
  EXPECT_NEAR(NVXGreatCircleDistance({0, 0}, {0, 1}), 111195.08, 0.1);
  EXPECT_NEAR(NVXGreatCircleDistance({47.3769, 8.5417}, {47.3769, 8.5417}), 0, 1e-9);
  // Across the antimeridian the short way round, and antipodes without NaN.
  EXPECT_NEAR(NVXGreatCircleDistance({0, 179.5}, {0, -179.5}), 111195.08, 0.1);
  EXPECT_NEAR(NVXGreatCircleDistance({10, 20}, {-10, -160}),
              kNVXEarthRadiusMetres * std::numbers::pi, 1);
}

TEST(NVXInMemoryPlacesBackendTest, SnapListsUpToTwentyNearestFirst) {
  // Placed out of order: place i is i * 111 m north, and one far away in the east.
  std::vector<std::shared_ptr<NVXPlace>> places;
  // The places are shuffled so that returning them in the order given cannot pass. Of the 25, the
  // five farthest, p20 to p24, have to be dropped by the limit.
  for (int i :
       {5, 1, 24, 3, 2, 4, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23})
    places.push_back(makePlace("p" + std::to_string(i), "P", 47 + i * 0.001, 8));
  auto backend = NVXInMemoryPlacesBackend::initWithPlaces(places);
  auto response = snap(*backend, {47, 8});
  ASSERT_NE(response, nullptr);
  auto ids = estimateIDs(response->placeEstimate());
  ASSERT_EQ(ids.size(), NVXInMemoryPlacesBackend::kMaxResults);
  for (std::size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(ids[i], "p" + std::to_string(i));
  // p0 is right under the point.
  EXPECT_EQ(response->focusedPlace()->placeID(), "p0");
}

TEST(NVXInMemoryPlacesBackendTest, FocusedPlaceIsThePlaceUnderThePointOrTheSpotItself) {
  auto backend = NVXInMemoryPlacesBackend::initWithPlaces({makePlace("near", "Near", 47.0002, 8)});
  // 22 m away: under the point.
  EXPECT_EQ(snap(*backend, {47, 8})->focusedPlace()->placeID(), "near");

  // 44 m away: the spot itself, named by its coordinate.
  struct Case {
    CLLocationCoordinate2D at;
    const char* name;
  };
  // Names have five decimals and a hemisphere letter instead of a sign. In the last row -0.000001
  // rounds to zero and is shown as N, so the letter has to follow the rounded value rather than
  // the sign of the input.
  const Case cases[] = {
      {{47.3769, 8.5417}, "47.37690\u00B0 N, 8.54170\u00B0 E"},
      {{-33.8688, 151.2093}, "33.86880\u00B0 S, 151.20930\u00B0 E"},
      {{40.7128, -74.0060}, "40.71280\u00B0 N, 74.00600\u00B0 W"},
      {{-0.000001, -0.0}, "0.00000\u00B0 N, 0.00000\u00B0 E"},
  };
  // Despite its name, the backend holds one place. It is far from the points in the table and
  // about 44 m from {47, 8}, which is too far to be under the point, so each request here gets the
  // spot itself.
  auto empty = NVXInMemoryPlacesBackend::initWithPlaces({makePlace("x", "X", 47.0004, 8)});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto response = snap(*empty, c.at);
    auto spot = response->focusedPlace();
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->name(), c.name);
    EXPECT_EQ(spot->formattedAddress(), std::optional<std::string>(""));
    EXPECT_TRUE(spot->types().empty());
    EXPECT_EQ(spot->coordinate(), c.at);
    EXPECT_FALSE(spot->placeID().empty());
    // The same spot gives the same ID; another spot another.
    EXPECT_EQ(snap(*empty, c.at)->focusedPlace()->placeID(), spot->placeID());
    EXPECT_NE(snap(*empty, {c.at.latitude + 0.01, c.at.longitude})->focusedPlace()->placeID(),
              spot->placeID());
  }
  auto at44 = snap(*empty, {47, 8});
  EXPECT_NE(at44->focusedPlace()->placeID(), "x");
  // A place too far away to be focused is still offered in the list.
  EXPECT_EQ(estimateIDs(at44->placeEstimate()), std::vector<std::string>{"x"});
}

TEST(NVXInMemoryPlacesBackendTest, CurrentPlaceLikelihoodsFallWithDistanceAndStayBelowOne) {
  std::vector<std::shared_ptr<NVXPlace>> places;
  // Eight places in a row, about 22 m apart, so the last lies some 156 m from the first.
  for (int i = 0; i < 8; ++i)
    places.push_back(makePlace("p" + std::to_string(i), "P", 47 + i * 0.0002, 8));
  // 2.2 km away: beyond the current-place radius.
  places.push_back(makePlace("far", "Far", 47.02, 8));
  auto backend = NVXInMemoryPlacesBackend::initWithPlaces(places);

  // The device stands on the first place, then about 78 m north between the fourth and fifth, then
  // 111 m south of the whole row. From there the last place is about 267 m away and must still be
  // listed, while the far one is left out each time.
  for (double offset : {0.0, 0.0007, -0.001}) {
    SCOPED_TRACE(offset);
    std::shared_ptr<NVXPlaceLikelihoodList> list;
    backend->currentPlaceWithLocationSourceCompletion({47 + offset, 8}, "test",
                                                      [&](auto l, auto) { list = l; });
    ASSERT_NE(list, nullptr);
    const auto& likelihoods = list->likelihoods();
    ASSERT_EQ(likelihoods.size(), 8u);
    double sum = 0;
    double previousDistance = -1;
    for (std::size_t i = 0; i < likelihoods.size(); ++i) {
      double likelihood = likelihoods[i]->likelihood();
      EXPECT_GT(likelihood, 0);
      sum += likelihood;
      double distance =
          NVXGreatCircleDistance({47 + offset, 8}, likelihoods[i]->place()->coordinate());
      EXPECT_GE(distance, previousDistance) << "not nearest first at " << i;
      previousDistance = distance;
      if (i > 0) {
        EXPECT_LE(likelihood, likelihoods[i - 1]->likelihood());
      }
    }
    EXPECT_LE(sum, 1.0);
    // Standing on a place makes it likely that the device is at one of them.
    if (offset == 0) {
      EXPECT_GT(sum, 0.5);
    }
  }

  // Far from every place the list is empty but not null, and no error is needed to say so.
  std::shared_ptr<NVXPlaceLikelihoodList> none;
  backend->currentPlaceWithLocationSourceCompletion({10, 10}, "test",
                                                    [&](auto l, auto) { none = l; });
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->likelihoods().empty());
}

TEST(NVXInMemoryPlacesBackendTest, TextSearchIgnoresCaseAndAccentsAndMatchesWordStarts) {
  auto backend = NVXInMemoryPlacesBackend::initWithPlaces({
      makePlace("hb", "Zürich Hauptbahnhof", 47.378, 8.540),
      makePlace("odeon", "Café Odeon", 47.3669, 8.5456),
      makePlace("gm", "Grossmünster", 47.3701, 8.5440),
      makePlace("kh", "Kunsthaus Zürich", 47.3703, 8.5481),
  });
  struct Case {
    const char* query;
    std::vector<std::string> ids;
  };
  // The words have to match in order and the last may be a prefix. Extra spaces in the query do
  // not count, and a query with no words finds nothing rather than everything.
  const Case cases[] = {
      {"zurich", {"hb", "kh"}},  // whole-name match first
      {"ZÜRICH H", {"hb"}},
      {"  cafe   od ", {"odeon"}},
      {"CAFÉ", {"odeon"}},
      {"GROSSMUN", {"gm"}},
      {"odeon", {"odeon"}},  // a later word
      {"bahnhof", {}},       // inside a word
      {"", {}},
      {"   ", {}},
      {"xyz", {}},
      {"Zu\xC3\xBC\xFF", {}},  // invalid UTF-8 matches nothing and does not fail
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(search(*backend, c.query), c.ids);
  }
}

// The place names run from A to E in the order given, while the expected order with bounds is B,
// D, C, A, E. Neither the input order nor the name order can therefore pass for ranking by bounds
// and distance.
TEST(NVXInMemoryPlacesBackendTest, TextSearchPutsPlacesInsideTheBoundsFirstThenByDistance) {
  // Five "Park" places along a line of longitude; the bounds hold the middle two.
  auto backend = NVXInMemoryPlacesBackend::initWithPlaces({
      makePlace("south-far", "Park A", 46.0, 8),
      makePlace("in-south", "Park B", 47.1, 8),
      makePlace("north-near", "Park C", 47.6, 8),
      makePlace("in-north", "Park D", 47.35, 8),
      makePlace("north-far", "Park E", 49.0, 8),
  });
  auto bounds = NVXCoordinateBounds::initWithCoordinateCoordinate({47.0, 7.9}, {47.4, 8.1});
  // Centre 47.2: in-south (0.1) before in-north (0.15); then north-near (0.4), south-far
  // (1.2), north-far (1.8).
  EXPECT_EQ(
      search(*backend, "park", bounds),
      (std::vector<std::string>{"in-south", "in-north", "north-near", "south-far", "north-far"}));
  // Without bounds (or with the empty ones): by name.
  std::vector<std::string> byName{"south-far", "in-south", "north-near", "in-north", "north-far"};
  EXPECT_EQ(search(*backend, "park"), byName);
  EXPECT_EQ(search(*backend, "park", NVXCoordinateBounds::init()), byName);
}

TEST(NVXInMemoryPlacesBackendTest, TextSearchAcrossTheAntimeridianUsesTheBoundsCentre) {
  auto backend = NVXInMemoryPlacesBackend::initWithPlaces({
      makePlace("west", "Isle W", 0, -170),
      makePlace("east", "Isle E", 0, 179.5),
      makePlace("inside", "Isle I", 0, -179.8),
  });
  // The centre is at longitude 180, so the places are 0.2, 0.5 and 10 degrees from it. A plain
  // mean of 179 and -179 would give 0, and "east" would then come before "inside".
  auto bounds = NVXCoordinateBounds::initWithCoordinateCoordinate({-1, 179}, {1, -179});
  ASSERT_TRUE(bounds->crossesAntimeridian());
  EXPECT_EQ(search(*backend, "isle", bounds), (std::vector<std::string>{"inside", "east", "west"}));
}

TEST(NVXInMemoryPlacesBackendTest, SessionQuotaPerDay) {
  auto backend = NVXInMemoryPlacesBackend::initWithPlaces({});
  double now = 1700000000;  // 22:13 UTC
  backend->setClock([&] { return now; });
  // Accounts for one session and returns its error, or null if it was accepted. The flag shows
  // that a null result is an answer and not a completion that did not run.
  auto account = [&] {
    std::shared_ptr<const NSError> result;
    bool called = false;
    backend->accountPlacePickerSessionWithCompletion([&](auto error) {
      called = true;
      result = error;
    });
    EXPECT_TRUE(called);
    return result;
  };
  EXPECT_FALSE(backend->sessionsPerDay().has_value());
  for (int i = 0; i < 50; ++i)
    ASSERT_EQ(account(), nullptr) << "unlimited by default";

  // Sessions are counted even while there is no limit: the 50 above use up all but two of the 52.
  backend->setSessionsPerDay(52);
  EXPECT_EQ(account(), nullptr);
  EXPECT_EQ(account(), nullptr);
  for (int i = 0; i < 2; ++i) {
    auto error = account();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), kNVXPlacesErrorDomain);
    EXPECT_EQ(error->code(), NVXPlacesErrorDailySessionQuotaExceeded);
    EXPECT_FALSE(NVXPlacesErrorIsTolerable(*error));
  }
  // The clock stood at 22:13:20, so two hours more make it 00:13:20 on the next UTC day. The count
  // starts again after this short step, which shows that the quota follows calendar days and not a
  // span of 24 hours.
  now += 2 * 3600;  // past midnight UTC: a new day
  backend->setSessionsPerDay(1);
  EXPECT_EQ(account(), nullptr);
  EXPECT_NE(account(), nullptr);
}

// Gives the test the platform set-up and the run loop that the shared client needs; the direct
// calls above do without them.
class NVXInMemoryPlacesBackendClientTest : public PlatformTestCase {};

TEST_F(NVXInMemoryPlacesBackendClientTest, AnswersThroughTheClientOnTheRunLoop) {
  ScopedPlacesBackend scoped(
      NVXInMemoryPlacesBackend::initWithPlaces({makePlace("lh", "Lindenhof", 47.37306, 8.54083)}));
  std::shared_ptr<NVXSnapToPlaceResponse> response;
  NVXPlacesClient::sharedClient()->snapToLocationRequestSourceCallback(
      {47.37306, 8.54083}, NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker,
      [&](auto r, auto) { response = r; });
  // The backend answers at once, but the client holds the answer back until the run loop turns, so
  // a caller does not get its callback in the middle of its own request.
  EXPECT_EQ(response, nullptr);
  runTurns();
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->focusedPlace()->placeID(), "lh");
}

}  // namespace
