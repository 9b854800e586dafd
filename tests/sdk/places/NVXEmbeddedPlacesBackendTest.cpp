/*
 * Puts a places backend over a SQLite file supplied by the test fixture and checks what it answers
 * when asked through the shared client. Most requests go through await, which sends one request,
 * turns the main run loop until the callback has run and hands back the recorded Answer. Expected
 * values come either from a linear scan of the fixture JSON or from place IDs written out in
 * tables. The later tests change the conditions around the backend: its release with requests
 * still queued, a moved clock, an import into the open file, damaged files and a lock held by a
 * second connection.
 */
#include "sdk/places/NVXEmbeddedPlacesBackend.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSThread.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXGeodesy.h"
#include "sdk/places/NVXInMemoryPlacesBackend.h"
#include "sdk/places/NVXPlacesClient.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "tests/sdk/places/PlacesDatabaseTestSupport.h"
#include "tests/sdk/places/PlacesTestSupport.h"
#include "tests/support/PlatformTestCase.h"

namespace {

const std::string kSource = NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker;
const CLLocationCoordinate2D kCentralZurich{47.3769, 8.5417};

// The parts of a fixture feature that the expected answers are computed from. The radius is the
// place's reach in metres, which decides whether it can be focused and how far away it can still
// be a candidate.
struct FixturePlace {
  std::string placeID;
  CLLocationCoordinate2D coordinate;
  double radius;
};

// The fixture as written, in file order (the database's order).
std::vector<FixturePlace> fixturePlaces() {
  std::ifstream file(placesFixturePath());
  auto json = nlohmann::json::parse(file);
  std::vector<FixturePlace> places;
  for (const auto& feature : json["features"]) {
    // GeoJSON positions are longitude first, while CLLocationCoordinate2D takes latitude first, so
    // the two indexes are swapped below. Reading them in order would move every place and make the
    // scan disagree with the backend.
    const auto& position = feature["geometry"]["coordinates"];
    places.push_back({feature["properties"]["placeID"].get<std::string>(),
                      {position[1].get<double>(), position[0].get<double>()},
                      feature["properties"]["radius"].get<double>()});
  }
  return places;
}

// A scan of every fixture place: nearest first, ties in file order.
std::vector<FixturePlace> placesByDistance(CLLocationCoordinate2D at) {
  auto places = fixturePlaces();
  // The sort has to be stable: std::sort leaves places at equal distances in an unspecified order,
  // and the comparison with the backend's list, which breaks ties by database order, could then
  // fail at random.
  std::stable_sort(places.begin(), places.end(), [&](const auto& a, const auto& b) {
    return NVXGreatCircleDistance(at, a.coordinate) < NVXGreatCircleDistance(at, b.coordinate);
  });
  return places;
}

// What one request led to. The callback fills it in and await returns a copy. The call counter
// tells an answer without a result from no answer at all.
template <class Result>
struct Answer {
  std::shared_ptr<Result> result;
  std::shared_ptr<const NSError> error;
  int calls = 0;
  bool onMainThread = false;
  bool calledInsideRequest = false;
};

// Requests through the shared client, as the picker makes them, with the backend installed.
class NVXEmbeddedPlacesBackendTest : public PlatformTestCase {
 protected:
  // The initialisers read members set up before them: backend_ needs the path of fixture_, and
  // scoped_ needs backend_. They run in the order of declaration, not in the order written here.
  NVXEmbeddedPlacesBackendTest()
      : backend_(NVXEmbeddedPlacesBackend::initWithDatabasePath(fixture_.path())),
        scoped_(backend_) {}

  // Sends one request and turns the asynchronous answer into a return value. The send argument
  // receives the callback and must pass it to exactly one client method. If no answer comes within
  // the patience time, the expectation fails and the returned Answer has zero calls and null
  // pointers.
  template <class Result, class Send>
  Answer<Result> await(Send send) {
    auto answer = std::make_shared<Answer<Result>>();
    bool requesting = true;
    send([answer, &requesting](std::shared_ptr<Result> result,
                               std::shared_ptr<const NSError> error) {
      answer->result = std::move(result);
      answer->error = std::move(error);
      answer->calledInsideRequest = requesting;
      answer->onMainThread = NSThread::isMainThread();
      ++answer->calls;
    });
    // Cleared as soon as send returns, so a callback that ran within the request itself has seen
    // true and one delivered by the run loop sees false.
    requesting = false;
    EXPECT_TRUE(NSRunLoop::mainRunLoop().runUntil([&] { return answer->calls > 0; },
                                                  kNVXWorkerPatienceSeconds));
    // The wait above ends at the first call. These further turns let a repeated callback run as
    // well, so that it would show in the counter before the copy is made.
    runTurns();
    return *answer;
  }

  Answer<NVXSnapToPlaceResponse> snap(CLLocationCoordinate2D at) {
    return await<NVXSnapToPlaceResponse>([&](auto callback) {
      NVXPlacesClient::sharedClient()->snapToLocationRequestSourceCallback(at, kSource, callback);
    });
  }
  Answer<NVXPlaceLikelihoodList> currentPlace(CLLocationCoordinate2D at) {
    return await<NVXPlaceLikelihoodList>([&](auto callback) {
      NVXPlacesClient::sharedClient()->currentPlaceWithLocationRequestSourceCallback(at, kSource,
                                                                                     callback);
    });
  }
  Answer<NVXPlaceList> search(const std::string& text,
                              std::shared_ptr<NVXCoordinateBounds> bounds = nullptr) {
    return await<NVXPlaceList>([&](auto callback) {
      NVXPlacesClient::sharedClient()->autocompleteQueryBoundsCallback(text, bounds, callback);
    });
  }
  std::vector<std::string> searchIDs(const std::string& text,
                                     std::shared_ptr<NVXCoordinateBounds> bounds = nullptr) {
    auto answer = search(text, std::move(bounds));
    // The streamed message is evaluated only when the expectation fails, which is exactly when the
    // error is non-null, so the dereference does not run on success.
    EXPECT_EQ(answer.error, nullptr) << text << ": " << answer.error->description();
    return answer.result ? placeIDs(*answer.result) : std::vector<std::string>{};
  }

  // The order of these three members matters. They are built from top to bottom, each from the one
  // before, and destroyed in reverse: the installed scope goes first, then this reference to the
  // backend, and the database fixture last.
  FixturePlacesDatabase fixture_;
  std::shared_ptr<NVXEmbeddedPlacesBackend> backend_;
  ScopedPlacesBackend scoped_;
};

// Keeps the order of the response, so comparing the result with an expected list checks the
// ranking as well as the membership.
std::vector<std::string> estimateIDs(const NVXSnapToPlaceResponse& response) {
  std::vector<std::string> ids;
  for (const auto& likelihood : response.placeEstimate())
    ids.push_back(likelihood->place()->placeID());
  return ids;
}

// Compares the backend's answer with a brute-force scan over the same places, so any shortcut in
// the nearest search that skips a place shows up as a different list. The points are chosen where
// such shortcuts tend to go wrong: longitudes that wrap at 180 degrees, meridians that converge
// near the pole, and places that are all far off.
TEST_F(NVXEmbeddedPlacesBackendTest, SnapListsTheTwentyNearestFirstAsAScanOfEveryPlaceWould) {
  // Dense Zurich, both sides of the antimeridian in Fiji, near the pole, and far from all.
  for (CLLocationCoordinate2D at : {kCentralZurich,
                                    CLLocationCoordinate2D{-16.8, -179.99},
                                    {-17.2, 179.9},
                                    {78.3, 15.0},
                                    {89.9, -120},
                                    {-60, -100}}) {
    SCOPED_TRACE(std::to_string(at.latitude) + ", " + std::to_string(at.longitude));
    auto answer = snap(at);
    ASSERT_EQ(answer.error, nullptr);
    ASSERT_NE(answer.result, nullptr);
    auto expected = placesByDistance(at);
    // Needs at least 20 places in the fixture. With fewer, resize would append blank entries,
    // whose empty IDs would not match the answer.
    expected.resize(20);
    std::vector<std::string> expectedIDs;
    for (const auto& place : expected)
      expectedIDs.push_back(place.placeID);
    EXPECT_EQ(estimateIDs(*answer.result), expectedIDs);
    // Each entry is a whole place record, with its licence's attribution.
    const auto& first = answer.result->placeEstimate().front()->place();
    EXPECT_FALSE(first->name().empty());
    EXPECT_TRUE(first->formattedAddress().has_value());
    EXPECT_FALSE(first->types().empty());
    ASSERT_EQ(first->htmlAttributions().size(), 1u);
    EXPECT_NE(first->htmlAttributions()[0].find("href=\"https://"), std::string::npos);
  }
}

// A place can be focused only if the point lies within its radius, and the nearest place that
// reaches the point wins. When none does, the answer is a made-up place for the spot itself. The
// table holds one point for each way this can turn out, including a match found across the
// antimeridian.
TEST_F(NVXEmbeddedPlacesBackendTest, FocusedPlaceIsTheFirstPlaceReachingThePointOrTheSpot) {
  struct Case {
    const char* name;
    CLLocationCoordinate2D at;
    // Empty: the spot itself.
    std::string focused;
  };
  const Case cases[] = {
      {"on a place's point", {47.37161, 8.54501}, "geonames:6295483"},
      // Lindenhof is nearer (567 m) but reaches 500 m; Rathaus, 639 m away, reaches 701 m.
      {"nearest does not reach, the next does", kCentralZurich, "geonames:6295483"},
      {"inside the city's reach, no district near", {47.3235, 8.5667}, "geonames:2657896"},
      {"an airport across the antimeridian", {-16.6950, -179.8800}, "openflights:5875"},
      {"Longyearbyen", {78.2230, 15.6400}, "geonames:2729907"},
      {"the lake beyond the city's reach", {47.2900, 8.6200}, ""},
      {"the open Pacific", {-16.8, -179.99}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = snap(c.at);
    ASSERT_NE(answer.result, nullptr);
    auto focused = answer.result->focusedPlace();
    ASSERT_NE(focused, nullptr);
    if (!c.focused.empty()) {
      EXPECT_EQ(focused->placeID(), c.focused);
      // The focused place is one of the listed ones.
      auto ids = estimateIDs(*answer.result);
      EXPECT_NE(std::find(ids.begin(), ids.end(), c.focused), ids.end());
      continue;
    }
    // From here on no place reached the point. The spot carries its coordinate as its name, an
    // address that is present but empty rather than absent, and no types.
    EXPECT_EQ(focused->name(), NVXInMemoryPlacesBackend::readableCoordinate(c.at));
    EXPECT_EQ(focused->formattedAddress(), std::optional<std::string>(""));
    EXPECT_TRUE(focused->types().empty());
    EXPECT_EQ(focused->coordinate(), c.at);
    // The list still offers the places around.
    EXPECT_EQ(answer.result->placeEstimate().size(), 20u);
  }
}

// Checks the rules that likelihoods keep rather than exact values: each is above zero, none is
// larger than the one before it, and their sum stays strictly below one. The scoring formula can
// therefore change without touching this test as long as these rules hold.
TEST_F(NVXEmbeddedPlacesBackendTest, LikelihoodsFallWithDistanceAndAddUpToLessThanOne) {
  auto places = fixturePlaces();
  // An ID that is not in the fixture gets radius 0, so a listed place unknown to the fixture fails
  // the reach check below unless it lies at the point itself.
  auto radiusOf = [&](const std::string& id) {
    for (const auto& place : places)
      if (place.placeID == id) return place.radius;
    return 0.0;
  };
  for (CLLocationCoordinate2D at : {kCentralZurich,
                                    CLLocationCoordinate2D{47.37161, 8.54501},
                                    {47.4515, 8.5849},
                                    {-16.6906, -179.877}}) {
    SCOPED_TRACE(std::to_string(at.latitude) + ", " + std::to_string(at.longitude));
    auto answer = currentPlace(at);
    ASSERT_EQ(answer.error, nullptr);
    ASSERT_NE(answer.result, nullptr);
    const auto& likelihoods = answer.result->likelihoods();
    ASSERT_FALSE(likelihoods.empty());
    double sum = 0;
    for (std::size_t i = 0; i < likelihoods.size(); ++i) {
      double likelihood = likelihoods[i]->likelihood();
      EXPECT_GT(likelihood, 0);
      sum += likelihood;
      if (i > 0) {
        EXPECT_LE(likelihood, likelihoods[i - 1]->likelihood()) << "not most likely first";
      }
      // Only places whose reach is near the point are candidates.
      const auto& place = likelihoods[i]->place();
      // A candidate may lie up to three times its own radius away. A place with a reach of 701 m
      // can be listed up to 2103 m from the point, one with 500 m up to 1500 m. The small addend
      // absorbs floating-point rounding at the limit.
      EXPECT_LE(NVXGreatCircleDistance(at, place->coordinate()),
                3 * radiusOf(place->placeID()) + 1e-6);
    }
    EXPECT_LT(sum, 1.0);
  }
  // Standing on a place makes it the likeliest: a place's likelihood falls as one moves off.
  auto on = currentPlace({47.37161, 8.54501}).result->likelihoods();
  // Some 155 m north of the first point: 0.00139 degrees of latitude at about 111 km per degree.
  auto off = currentPlace({47.37300, 8.54501}).result->likelihoods();
  ASSERT_FALSE(on.empty());
  EXPECT_EQ(on.front()->place()->placeID(), "geonames:6295483");
  // Stays 0 if the second answer does not list the place, which also counts as less likely than
  // standing on it.
  double offLikelihood = 0;
  for (const auto& l : off)
    if (l->place()->placeID() == "geonames:6295483") offLikelihood = l->likelihood();
  EXPECT_LT(offLikelihood, on.front()->likelihood());

  // A point with no place in reach is a valid question. It gets an empty list, not a null result.
  auto nowhere = currentPlace({-45, -120});
  ASSERT_NE(nowhere.result, nullptr);
  EXPECT_TRUE(nowhere.result->likelihoods().empty());
}

// The ranking has two levels: places inside the bounds come before those outside, and population
// decides within each group. Bounds only reorder the hits and do not filter them, which the cases
// with no match inside show.
TEST_F(NVXEmbeddedPlacesBackendTest, TextSearchRanksPlacesInsideTheBoundsFirstThenByPopulation) {
  // The two longitudes are 3 degrees apart the short way round, 2 from 178 up to 180 and 1 more to
  // -179. A plain test for a longitude between the smaller and the larger value would cover the
  // rest of the globe instead.
  auto fiji = NVXCoordinateBounds::initWithCoordinateCoordinate({-19, 178}, {-16, -179});
  ASSERT_TRUE(fiji->crossesAntimeridian());
  auto zurich = NVXCoordinateBounds::initWithCoordinateCoordinate({47.35, 8.50}, {47.40, 8.58});
  struct Case {
    const char* query;
    std::shared_ptr<NVXCoordinateBounds> bounds;
    std::vector<std::string> expected;
    // Whether those are all the places found, or the first ones.
    bool all;
  };
  const Case cases[] = {
      // By population; accents and case do not matter.
      {"zür", nullptr, {"geonames:2657896", "geonames:6295550", "geonames:2661666"}, false},
      {"ZURICH", nullptr, {"geonames:2657896", "geonames:6295550", "geonames:2661666"}, false},
      // Any word of the name: "Kloten / Rütlen" by "rut".
      {"rut", nullptr, {"geonames:6291254"}, true},
      // The words in order, the last one a prefix: Kreis 1 and Kreis 10.
      {"kreis 1",
       nullptr,
       {"geonames:6295475", "geonames:6295546", "geonames:6295483", "geonames:6295493",
        "geonames:6295494"},
       true},
      // Inside Fiji first (Labasa, Levuka by population, then the airports), then the rest.
      {"l",
       fiji,
       {"geonames:2204582", "geonames:2204417", "openflights:5874", "openflights:4096",
        "geonames:6295500", "geonames:2729907", "geonames:6295493", "openflights:658"},
       true},
      // Nothing inside: the places outside still come.
      {"klo",
       fiji,
       {"geonames:2660127", "geonames:6291254", "geonames:6291249", "geonames:6291247",
        "geonames:6291242", "geonames:6291246", "geonames:6291251", "geonames:6291253"},
       true},
      {"matei", zurich, {"openflights:5875"}, true},
      {"nowhere at all", nullptr, {}, true},
      {"", nullptr, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto ids = searchIDs(c.query, c.bounds);
    EXPECT_LE(ids.size(), 20u);
    // Only a longer answer is cut, and only when the case lists just the first hits. Five hits for
    // a case naming three are compared as three, while two hits stay two and fail. With all set,
    // the whole answer has to match.
    if (!c.all && ids.size() > c.expected.size()) ids.resize(c.expected.size());
    EXPECT_EQ(ids, c.expected);
  }
  // Inside Zurich's bounds the districts come before Kloten's, which outnumber them in "k".
  auto ids = searchIDs("k", zurich);
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), "geonames:6295550");
  // This place lies outside the bounds. It has to be listed once: neither lost because of the
  // places inside nor repeated when those outside are added.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "geonames:2660127"), 1);
}

// Typed text must be matched as words, whatever query syntax it resembles. An error would mean
// that the text had been parsed as syntax, so each case requires a result without an error even if
// nothing is found.
TEST_F(NVXEmbeddedPlacesBackendTest, QuotesAndQueryOperatorsInTheTextAreOnlyText) {
  struct Case {
    const char* text;
    // The places found, or none.
    std::vector<std::string> firstIDs;
  };
  // Words have to occur in the name in order, so an operator typed as a word becomes one more word
  // to match. "kloten OR zur" asks for a name with those three words and finds nothing; read as an
  // operator, it would have found both towns.
  const Case cases[] = {
      {"\"", {}},
      {"\"\"\"", {}},
      {"zur\" OR \"kloten", {}},
      {"kloten OR zur", {}},
      {"NOT zur", {}},
      {"zur AND kloten", {}},
      {"NEAR(zur kloten)", {}},
      {"name:zur", {}},
      {"*", {}},
      {"(", {}},
      {"'; DROP TABLE places; --", {}},
      // Operator characters around a word leave the word.
      {"kloten*", {"geonames:2660127"}},
      {"^zur", {"geonames:2657896"}},
      {"-kloten", {"geonames:2660127"}},
      {"\"zur\"", {"geonames:2657896"}},
      {"zur'", {"geonames:2657896"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto answer = search(c.text);
    ASSERT_EQ(answer.error, nullptr) << answer.error->description();
    ASSERT_NE(answer.result, nullptr);
    auto ids = placeIDs(*answer.result);
    if (c.firstIDs.empty()) {
      EXPECT_TRUE(ids.empty());
    } else {
      ASSERT_FALSE(ids.empty());
      EXPECT_EQ(ids.front(), c.firstIDs.front());
    }
  }
  // A NUL byte is text too (it separates words), not the end of the query.
  for (std::string text : {std::string("zur\0\0\0\0 kreis", 14), std::string("kloten\0", 7)}) {
    auto answer = search(text);
    ASSERT_EQ(answer.error, nullptr) << answer.error->description();
    ASSERT_NE(answer.result, nullptr);
  }
  EXPECT_EQ(placeIDs(*search(std::string("kloten\0", 7)).result).front(), "geonames:2660127");
  // And the database is whole.
  EXPECT_EQ(snap(kCentralZurich).result->placeEstimate().size(), 20u);
}

// Sends all four kinds of request five times without turning the run loop, then expects 20 calls
// in total, none of them inside a request or off the main thread.
TEST_F(NVXEmbeddedPlacesBackendTest, AnswersOnTheMainRunLoopExactlyOnce) {
  auto client = NVXPlacesClient::sharedClient();
  auto bounds = NVXCoordinateBounds::initWithCoordinateCoordinate({47, 8}, {48, 9});
  // A requester that goes away before the answer: the callback still runs once.
  struct Requester {
    int answers = 0;
  };
  auto requester = std::make_shared<Requester>();
  std::weak_ptr<Requester> weakRequester = requester;
  int calls = 0;
  int offMain = 0;
  // Touches the requester only through the weak pointer, so a requester that is gone is skipped
  // while the call itself is still counted.
  auto count = [&] {
    ++calls;
    offMain += !NSThread::isMainThread();
    if (auto alive = weakRequester.lock()) ++alive->answers;
  };
  for (int i = 0; i < 5; ++i) {
    client->snapToLocationRequestSourceCallback(kCentralZurich, kSource,
                                                [&](auto, auto) { count(); });
    client->currentPlaceWithLocationRequestSourceCallback(kCentralZurich, kSource,
                                                          [&](auto, auto) { count(); });
    client->autocompleteQueryBoundsCallback("zur", bounds, [&](auto, auto) { count(); });
    client->accountPlacePickerSessionWithCallback([&](auto) { count(); });
  }
  EXPECT_EQ(calls, 0) << "answered inside a request";
  // Drops the last strong reference while the requests are still unanswered, so every later lock
  // returns null.
  requester.reset();
  EXPECT_TRUE(
      NSRunLoop::mainRunLoop().runUntil([&] { return calls == 20; }, kNVXWorkerPatienceSeconds));
  // The wait stops at the twentieth call. A twenty-first would only appear if the loop is turned
  // further.
  runTurns();
  EXPECT_EQ(calls, 20);
  EXPECT_EQ(offMain, 0);
}

// Requests already accepted must be answered with real results even when their backend has been
// let go. The counters live outside the inner block because the callbacks write to them after it
// has closed.
TEST_F(NVXEmbeddedPlacesBackendTest, ReleasedBackendAnswersWhatItWasAsked) {
  int calls = 0;
  int answered = 0;
  {
    auto backend = NVXEmbeddedPlacesBackend::initWithDatabasePath(fixture_.path());
    ScopedPlacesBackend scoped(backend);
    for (int i = 0; i < 10; ++i)
      NVXPlacesClient::sharedClient()->snapToLocationRequestSourceCallback(
          kCentralZurich, kSource, [&](auto response, auto error) {
            ++calls;
            // Counts only answers with a response and no error. Requests that were cancelled with
            // an error would raise calls but not this number.
            answered += response && !error;
          });
    // The client and this scope let go of the backend with its requests still queued.
  }
  EXPECT_TRUE(
      NSRunLoop::mainRunLoop().runUntil([&] { return calls == 10; }, kNVXWorkerPatienceSeconds));
  runTurns();
  EXPECT_EQ(calls, 10);
  EXPECT_EQ(answered, 10);
}

TEST_F(NVXEmbeddedPlacesBackendTest, SessionQuotaPerDay) {
  // This is 19884 whole days plus 22400 seconds, so 06:13:20 UTC. The clock below captures the
  // variable by reference, so assigning to it moves the backend's time.
  double now = 1718000000;
  backend_->setClock([&] { return now; });
  auto account = [&] {
    std::shared_ptr<const NSError> result;
    bool done = false;
    NVXPlacesClient::sharedClient()->accountPlacePickerSessionWithCallback([&](auto error) {
      result = error;
      done = true;
    });
    EXPECT_TRUE(NSRunLoop::mainRunLoop().runUntil([&] { return done; }, kNVXWorkerPatienceSeconds));
    return result;
  };
  EXPECT_EQ(backend_->sessionsPerDay(), std::nullopt);
  for (int i = 0; i < 50; ++i)
    ASSERT_EQ(account(), nullptr) << "unlimited unless set";

  backend_->setSessionsPerDay(2);
  // The 50 sessions above belong to the day before, so the limit of two starts from nothing.
  now += 86400;
  EXPECT_EQ(account(), nullptr);
  EXPECT_EQ(account(), nullptr);
  auto refused = account();
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->domain(), kNVXPlacesErrorDomain);
  EXPECT_EQ(refused->code(), NVXPlacesErrorDailySessionQuotaExceeded);
  EXPECT_FALSE(NVXPlacesErrorIsTolerable(*refused));
  EXPECT_NE(account(), nullptr) << "a refused session is not counted, but the day is full";
  // A new UTC day.
  now = std::floor(now / 86400) * 86400 + 86400;
  // Midnight itself belongs to the new day: 1718086400 rounds down to 1718064000, and one day more
  // is 1718150400, the first second with a fresh quota.
  EXPECT_EQ(account(), nullptr);
}

TEST_F(NVXEmbeddedPlacesBackendTest, PlacesImportedWhileOpenAreAnsweredNext) {
  // This request also makes the backend open the database. Without it the import below would
  // happen before the first opening, and the test would not show that an open backend notices new
  // rows.
  EXPECT_EQ(snap({47.3700, 8.5400}).result->focusedPlace()->placeID(), "geonames:6295546");
  std::string csv = fixture_.folder().write(
      "mine.csv",
      "id,name,latitude,longitude,category\nhb,Zürich HB,47.37002,8.54001,train_station\n");
  auto report = importPlaces(fixture_.path(), csv);
  EXPECT_EQ(report.inserted, 1u);
  auto answer = snap({47.3700, 8.5400});
  ASSERT_NE(answer.result, nullptr);
  // The imported place is about 2 m from the point and so becomes the nearest one that reaches it.
  // Its ID from the CSV comes back with the prefix "user:", and its single category is widened to
  // the broader types.
  EXPECT_EQ(answer.result->focusedPlace()->placeID(), "user:hb");
  EXPECT_EQ(answer.result->focusedPlace()->types(),
            (std::vector<std::string>{"train_station", "transit_station", "establishment"}));
  EXPECT_EQ(searchIDs("zurich h"), std::vector<std::string>{"user:hb"});
}

// A backend over a file that is not a sound places database answers every request with the
// database error, and recovers once the file is sound.
TEST_F(NVXEmbeddedPlacesBackendTest, MissingOrCorruptDatabaseFailsEveryRequestUntilRepaired) {
  // The bytes of an intact database, taken once. The damaged variants are derived from them and
  // the repair writes them back.
  std::string sound;
  {
    std::ifstream file(fixture_.path(), std::ios::binary);
    sound.assign(std::istreambuf_iterator<char>(file), {});
  }
  // Makes sure that the file is long enough for the damage to mean something: a third of it is
  // then more than 5461 bytes, and the overwriting loop hits at least four places.
  ASSERT_GT(sound.size(), 16384u);
  struct Case {
    const char* name;
    // Puts the case's file, or folder, at the given path in a new temporary folder. Doing nothing
    // leaves the path missing.
    std::function<void(const std::string& path)> make;
  };
  const Case cases[] = {
      {"missing", [](const std::string&) {}},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
      {"empty", [](const std::string& path) { std::ofstream(path, std::ios::binary); }},
      {"not a database",
       [](const std::string& path) {
         std::ofstream(path, std::ios::binary) << std::string(8192, 'x');
       }},
      {"cut short",
       [&](const std::string& path) {
         std::ofstream(path, std::ios::binary) << sound.substr(0, sound.size() / 3);
       }},
      {"pages overwritten",
       [&](const std::string& path) {
         std::string damaged = sound;
         // Starts at 4096 to leave the SQLite header at the front intact, so the file still passes
         // for a database when opened. Each replacement has the length of what it replaces, which
         // keeps the file size unchanged.
         for (std::size_t i = 4096; i < damaged.size(); i += 4096)
           damaged.replace(i + 100, 200, std::string(200, '\xA5'));
         std::ofstream(path, std::ios::binary) << damaged;
       }},
      {"the places table dropped",
       [&](const std::string& path) {
         // The file stays well formed for SQLite and keeps its other tables. The failure has to be
         // found from the missing table, not from the file format.
         std::ofstream(path, std::ios::binary) << sound;
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         sqlite3_exec(db, "DROP TABLE places;", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
      {"another program's database",
       [](const std::string& path) {
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('hi');", nullptr,
                      nullptr, nullptr);
         sqlite3_close(db);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    std::string path = folder.string() + "/places.db";
    c.make(path);
    ScopedPlacesBackend scoped(NVXEmbeddedPlacesBackend::initWithDatabasePath(path));
    auto snapped = snap(kCentralZurich);
    auto searched = search("zur");
    auto current = currentPlace(kCentralZurich);
    for (const auto& error : {snapped.error, searched.error, current.error}) {
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(error->domain(), kNVXPlacesErrorDomain);
      EXPECT_EQ(error->code(), NVXPlacesErrorDatabaseUnavailable) << error->description();
      // The message has to name the file, so that a user with several databases can tell which one
      // failed.
      EXPECT_NE(error->localizedDescription().find(path), std::string::npos);
    }
    EXPECT_EQ(snapped.result, nullptr);
    EXPECT_EQ(searched.result, nullptr);
    EXPECT_EQ(current.result, nullptr);

    // Repaired: the next request opens it afresh.
    std::filesystem::remove_all(path);
    // The path is removed first because in one case it is a folder, which an output stream cannot
    // open. Removing a path that does not exist is not an error.
    std::ofstream(path, std::ios::binary) << sound;
    // Asks the same backend object that has just failed three times, so a failed opening must not
    // be remembered.
    auto repaired = snap(kCentralZurich);
    EXPECT_EQ(repaired.error, nullptr);
    ASSERT_NE(repaired.result, nullptr);
    EXPECT_EQ(repaired.result->placeEstimate().size(), 20u);
  }
}

// A lock held by another connection is a passing condition. It has to be reported as a failed
// query rather than an unavailable database, both when the backend has yet to open the file and
// when it already has it open.
TEST_F(NVXEmbeddedPlacesBackendTest, LockedDatabaseFailsAsAQueryUntilReleased) {
  // Another program holds the file while the backend first opens it, and again later.
  for (bool openedBefore : {false, true}) {
    SCOPED_TRACE(openedBefore ? "after opening" : "at opening");
    auto backend = NVXEmbeddedPlacesBackend::initWithDatabasePath(fixture_.path());
    // Keeps the test quick: a locked request gives up after about 20 ms instead of waiting for the
    // backend's usual time.
    backend->setBusyTimeoutMilliseconds(20);
    ScopedPlacesBackend scoped(backend);
    if (openedBefore) {
      ASSERT_EQ(snap(kCentralZurich).error, nullptr);
    }

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(fixture_.path().c_str(), &other), SQLITE_OK);
    // The exclusive transaction keeps the lock until the COMMIT below. The update rewrites each
    // value with itself, so it makes the transaction a writing one without changing what later
    // tests or requests read.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE metadata SET value = value;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    for (const auto& error : {snap(kCentralZurich).error, search("zur").error}) {
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(error->code(), NVXPlacesErrorQueryFailed) << error->description();
      // SQLite's own text for a busy database is "database is locked", so finding the word shows
      // that the cause reaches the message.
      EXPECT_NE(error->localizedDescription().find("locked"), std::string::npos);
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The same backend must work again once the lock is gone, without being created anew.
    auto released = snap(kCentralZurich);
    EXPECT_EQ(released.error, nullptr);
    EXPECT_NE(released.result, nullptr);
    EXPECT_EQ(search("zur").error, nullptr);
  }
}

}  // namespace
