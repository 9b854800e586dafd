/*
 * Checks which places an NVXPlacesAreaQuery returns for given bounds and in what order: by
 * population, then airports, then other places without a population, up to a limit. The query is
 * opened on a database file and can answer from places it has loaded, so two tests change that
 * file from outside, by an import and by dropping a table, and then ask the same query again.
 * Tests on the fixture database rest on its 43 places.
 */
#include "sdk/places/NVXPlacesAreaQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/foundation/NSLog.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "sdk/places/NVXSQLiteDatabase.h"
#include "tests/sdk/places/PlacesDatabaseTestSupport.h"

namespace {

using Names = std::vector<std::string>;

// West and east are not interchangeable: west 178.5 with east -178.5 is the 3 degrees across the
// antimeridian, and the same numbers swapped are the other 357 degrees.
std::shared_ptr<NVXCoordinateBounds> boundsOf(double south, double west, double north,
                                              double east) {
  // From the west edge eastwards to the east edge, however wide.
  return NVXCoordinateBounds::initWithRegion(
      {{south, west}, {south, east}, {north, west}, {north, east}});
}

Names namesOf(const std::vector<NVXAreaPlace>& places) {
  Names names;
  for (const auto& place : places)
    names.push_back(place.name);
  return names;
}

// Kloten, central Zurich and Zurich's airport: the fixture's 29 places there.
const auto kZurichArea = boundsOf(47.3, 8.4, 47.5, 8.7);
// The fixture's islands of Fiji, on both sides of the antimeridian.
const auto kFiji = boundsOf(-18.5, 178.5, -16, -178.5);

class NVXPlacesAreaQueryTest : public testing::Test {
 protected:
  // Uses EXPECT because a failing ASSERT can only return from a void function. Callers therefore
  // stop on null themselves, with ASSERT_NE, before they use the query.
  std::shared_ptr<NVXPlacesAreaQuery> open() {
    std::shared_ptr<const NSError> error;
    auto query = NVXPlacesAreaQuery::initWithDatabasePathError(fixture.path(), &error);
    EXPECT_NE(query, nullptr) << (error ? error->description() : "");
    return query;
  }

  FixturePlacesDatabase fixture;
};

TEST_F(NVXPlacesAreaQueryTest, CitiesComeByPopulationThenAirports) {
  auto query = open();
  ASSERT_NE(query, nullptr);
  auto zurich = query->placesInBoundsLimit(*kZurichArea, 100);
  ASSERT_EQ(zurich.size(), 29u);
  EXPECT_EQ(zurich[0].name, "Zürich");
  EXPECT_EQ(zurich[0].placeID, "geonames:2657896");
  EXPECT_NEAR(zurich[0].coordinate.latitude, 47.36667, 1e-9);
  EXPECT_EQ(zurich[1].name, "Zürich (Kreis 6)");
  EXPECT_EQ(zurich[5].name, "Kloten");
  EXPECT_EQ(zurich[27].name, "Zürich (Kreis 1) / City") << "the smallest district";
  EXPECT_EQ(zurich[28].placeID, "openflights:1678") << "the airport, after every city";
  // Strictly rising, so no two places share a rank. Gaps are allowed, because places outside the
  // area take ranks in between.
  for (std::size_t i = 1; i < zurich.size(); ++i)
    EXPECT_LT(zurich[i - 1].prominenceRank, zurich[i].prominenceRank);

  // Across the antimeridian; airports in the database's order.
  EXPECT_EQ(namesOf(query->placesInBoundsLimit(*kFiji, 100)),
            (Names{"Labasa", "Levuka", "Cicia Airport", "Koro Island Airport", "Labasa Airport",
                   "Levuka Airfield", "Matei Airport", "Ngau Airport", "Savusavu Airport",
                   "Vanua Balavu Airport"}));
  // Near the pole.
  EXPECT_EQ(namesOf(query->placesInBoundsLimit(*boundsOf(77.5, 13, 78.5, 17), 100)),
            (Names{"Longyearbyen", "Longyear", "Svea Airport"}));

  // A place keeps its rank in a larger area, where more places come before it.
  auto world = query->placesInBoundsLimit(
      *NVXCoordinateBounds::initWithCoordinateCoordinate({-90, -180}, {90, 180}), 100);
  // The limit of 100 is above the total, so nothing is cut: 29 places around Zurich, 10 in Fiji, 3
  // near the pole and one elsewhere.
  ASSERT_EQ(world.size(), 43u);
  EXPECT_EQ(world[2].name, "Labasa");
  EXPECT_EQ(world[2].prominenceRank, 2u);
  auto kloten = std::find_if(world.begin(), world.end(),
                             [](const NVXAreaPlace& place) { return place.name == "Kloten"; });
  ASSERT_NE(kloten, world.end());
  // The rank counts places of the whole database, not the position in an answer. Labasa has rank 2
  // and five Zurich places precede Kloten, so Kloten is at index 5 in the small area but has rank
  // 6 or later.
  EXPECT_EQ(kloten->prominenceRank, zurich[5].prominenceRank);
}

TEST_F(NVXPlacesAreaQueryTest, OnlyThePlacesInsideTheBoundsAtMostTheLimit) {
  auto query = open();
  ASSERT_NE(query, nullptr);
  auto fiji = namesOf(query->placesInBoundsLimit(*kFiji, 100));
  // A limit keeps the front of the full answer, here its three most prominent places, rather than
  // any three.
  EXPECT_EQ(namesOf(query->placesInBoundsLimit(*kFiji, 3)), Names(fiji.begin(), fiji.begin() + 3));
  EXPECT_TRUE(query->placesInBoundsLimit(*kFiji, 0).empty());

  // The same edges taken the other way round the world: everything but Fiji's islands.
  auto rest = namesOf(query->placesInBoundsLimit(*boundsOf(-18.5, -178.5, -16, 178.5), 100));
  EXPECT_TRUE(rest.empty()) << "Fiji's latitudes hold nothing else: " << rest.size();
  auto others = query->placesInBoundsLimit(*boundsOf(-90, -178.5, 90, 178.5), 100);
  // From pole to pole this box leaves out just the strip from 178.5 to -178.5, and with it Fiji's
  // ten places: 43 - 10 = 33.
  EXPECT_EQ(others.size(), 43u - fiji.size());
  for (const auto& place : others)
    EXPECT_EQ(std::find(fiji.begin(), fiji.end(), place.name), fiji.end()) << place.name;

  // Edges included: a box around Zürich's own point, and one just beside it.
  EXPECT_EQ(namesOf(query->placesInBoundsLimit(*boundsOf(47.36667, 8.55, 47.36667, 8.55), 10)),
            (Names{"Zürich"}));
  // The south edge lies 0.00001 degrees north of Zürich's latitude, which is enough to leave it
  // out.
  EXPECT_TRUE(query->placesInBoundsLimit(*boundsOf(47.36668, 8.55, 47.37, 8.55), 10).empty());
  // The open sea, and bounds that are not an area.
  EXPECT_TRUE(query->placesInBoundsLimit(*boundsOf(30, -40, 40, -30), 10).empty());
  EXPECT_TRUE(query->placesInBoundsLimit(*NVXCoordinateBounds::init(), 10).empty());
}

TEST_F(NVXPlacesAreaQueryTest, AUsersPlacesComeAfterAirportsUnlessTheyHaveAPopulation) {
  auto query = open();
  ASSERT_NE(query, nullptr);
  // Asked once before the import, so the query has already answered from the old contents when the
  // file changes.
  ASSERT_EQ(query->placesInBoundsLimit(*kZurichArea, 100).size(), 29u);

  // Imported while the query is open: the next query sees them.
  std::string file = fixture.folder().write("mine.geojson", R"({
    "type": "FeatureCollection", "features": [
      {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8.54, 47.378]},
       "properties": {"name": "Hauptbahnhof", "category": "train_station"}},
      {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8.53, 47.38]},
       "properties": {"name": "Big Town", "population": 500000}}]})");
  auto report = importPlaces(fixture.path(), file);
  ASSERT_EQ(report.inserted, 2u);

  // The 29 places become 31. Big Town's population of 500000 puts it first, which moves the
  // airport from index 28 to 29, and Hauptbahnhof, which has none, comes after the airport.
  auto zurich = query->placesInBoundsLimit(*kZurichArea, 100);
  ASSERT_EQ(zurich.size(), 31u);
  EXPECT_EQ(zurich.front().name, "Big Town");
  EXPECT_EQ(zurich[29].placeID, "openflights:1678");
  EXPECT_EQ(zurich[30].name, "Hauptbahnhof");
}

// The file lists Hamlet, Airfield, Village, and they have to come out reversed. Even 120
// inhabitants put Village ahead of an airport, and Hamlet's locality type does not help it without
// a population.
TEST(NVXPlacesAreaQuery, AirportsComeBeforeOtherPlacesWithoutAPopulationWhateverTheirRow) {
  TemporaryFolder folder;
  std::string database = folder.string() + "/places.db";
  createEmptyPlacesDatabase(database);
  std::string file = folder.write("places.geojson", R"({
    "type": "FeatureCollection", "features": [
      {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8.50, 47.30]},
       "properties": {"name": "Hamlet", "types": ["locality", "political"]}},
      {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8.51, 47.31]},
       "properties": {"name": "Airfield", "category": "airport"}},
      {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8.52, 47.32]},
       "properties": {"name": "Village", "population": 120}}]})");
  ASSERT_EQ(importPlaces(database, file).inserted, 3u);
  std::shared_ptr<const NSError> error;
  auto query = NVXPlacesAreaQuery::initWithDatabasePathError(database, &error);
  ASSERT_NE(query, nullptr) << error->description();
  EXPECT_EQ(namesOf(query->placesInBoundsLimit(*boundsOf(47, 8, 48, 9), 10)),
            (Names{"Village", "Airfield", "Hamlet"}));
}

TEST_F(NVXPlacesAreaQueryTest, AnswersFromSeveralThreadsAtOnce) {
  auto query = open();
  ASSERT_NE(query, nullptr);
  auto zurich = namesOf(query->placesInBoundsLimit(*kZurichArea, 100));
  auto fiji = namesOf(query->placesInBoundsLimit(*kFiji, 100));
  // The threads only count mismatches; the total is checked after all of them have been joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Each thread alternates between the two areas, and adding t makes neighbouring threads
        // start on different ones, so calls with different answers can overlap and a mix-up
        // between them shows as a wrong list.
        bool inFiji = (i + t) % 2 == 0;
        auto names = namesOf(query->placesInBoundsLimit(inFiji ? *kFiji : *kZurichArea, 100));
        if (names != (inFiji ? fiji : zurich)) ++wrong;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(NVXPlacesAreaQueryTest, KeepsAnsweringWhenTheFileGoesBad) {
  auto query = open();
  ASSERT_NE(query, nullptr);
  std::vector<std::string> logged;
  // Collects log lines in place of the current sink, which the call returns so that it can be put
  // back after the queries.
  auto previous = NSLogSetSink([&](const std::string& line) { logged.push_back(line); });
  // Another program changes the file into something that is no places database.
  {
    NVXSQLiteStatus status;
    auto other = NVXSQLiteDatabase::openWithPathAccess(
        fixture.path(), NVXSQLiteDatabase::Access::ReadWrite, &status);
    ASSERT_NE(other, nullptr) << status.message;
    ASSERT_TRUE(other->executeStatements("DROP TABLE places").ok());
  }
  // Both calls still give Fiji's ten places from memory. The second is there to show that the
  // failure is not logged again.
  EXPECT_EQ(query->placesInBoundsLimit(*kFiji, 100).size(), 10u);
  EXPECT_EQ(query->placesInBoundsLimit(*kFiji, 100).size(), 10u);
  NSLogSetSink(previous);
  ASSERT_EQ(logged.size(), 1u) << "told once";
  EXPECT_NE(logged[0].find("answering from the places loaded before"), std::string::npos)
      << logged[0];
}

TEST(NVXPlacesAreaQuery, WithoutADatabaseThereIsNoQuery) {
  TemporaryFolder folder;
  std::string notADatabase = folder.write("places.db", "not a database at all, just text");
  // A missing file and a file that is not SQLite look the same to the caller: a null query, and an
  // error with the same domain and code.
  for (const std::string& path : {folder.string() + "/missing.db", notADatabase}) {
    std::shared_ptr<const NSError> error;
    EXPECT_EQ(NVXPlacesAreaQuery::initWithDatabasePathError(path, &error), nullptr) << path;
    ASSERT_NE(error, nullptr) << path;
    EXPECT_EQ(error->domain(), kNVXPlacesErrorDomain);
    EXPECT_EQ(error->code(), NVXPlacesErrorDatabaseUnavailable) << path;
  }
}

}  // namespace
