// nvx_places_import run as a program: the open data (a small invented set in the packages'
// layout), a user's own places kept apart from it, and its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "sdk/places/NVXPlaceCategories.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/tools/PlacesToolRun.h"

namespace {

// Every test has its own temporary folder and database path, and the database comes into being
// when a test runs the tool. The helpers read results back through the two programs and not
// through the database file, so the checks see what a user would see.
class NVXPlacesImportToolTest : public testing::Test {
 protected:
  static std::string packages() {
    return std::string(NVX_SOURCE_DIR) + "/tests/tools/fixtures/open-data";
  }
  // The extra options go after the standard ones. The status is left to the caller to check.
  PlacesToolRun buildOpenData(std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"open-data", "--packages", packages(), "--output",
                                          database_};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runImportTool(arguments);
  }
  // The IDs the text search finds for the text.
  std::vector<std::string> searchIDs(const std::string& text) {
    PlacesToolRun run = runQueryTool({"--db", database_, "search", text});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> ids;
    // With exceptions turned off, unreadable output gives a discarded value and so an empty list,
    // and the test goes on to report its failures instead of ending in an exception.
    auto answer = nlohmann::json::parse(run.out, nullptr, false);
    if (answer.is_discarded()) return ids;
    for (const auto& place : answer["places"])
      ids.push_back(place["placeID"]);
    return ids;
  }
  // The IDs of the user's own places, in the order the list command prints them.
  std::vector<std::string> listedIDs() {
    PlacesToolRun run = runImportTool({"list", "--db", database_, "--geojson"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> ids;
    auto collection = nlohmann::json::parse(run.out, nullptr, false);
    if (collection.is_discarded()) return ids;
    for (const auto& feature : collection["features"])
      ids.push_back(feature["properties"]["placeID"]);
    return ids;
  }

  // Must stay declared before database_, whose initializer uses it: members are initialized in
  // declaration order.
  TemporaryFolder folder_;
  std::string database_ = folder_.string() + "/places.db";
};

// Covers three runs on the same packages: a first build, a repeat that finds nothing to do, and a
// forced one that names the skipped places.
TEST_F(NVXPlacesImportToolTest, TheOpenDataCountsWhatItSkippedInOneLine) {
  PlacesToolRun run = buildOpenData();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("2 cities, 1 airports"), std::string::npos) << run.out;
  // The total is the sum of the reasons: 2 gone and 1 without an ID or name make 3.
  EXPECT_NE(run.out.find("0 of your own places, 3 skipped (2 a place that is gone; 1 no ID or "
                         "no name; --verbose lists them)"),
            std::string::npos)
      << run.out;
  // The summary belongs on standard output. Standard error carries the progress, and names skipped
  // places when --verbose is given.
  EXPECT_EQ(run.err.find("skipped"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("writing places"), std::string::npos) << "progress: " << run.err;

  PlacesToolRun again = buildOpenData();
  EXPECT_NE(again.out.find("is up to date"), std::string::npos) << again.out;
  // Needs --force as well, since the database is up to date by now and a plain run would stop at
  // that message.
  PlacesToolRun verbose = buildOpenData({"--force", "--verbose"});
  EXPECT_NE(verbose.err.find("skipped geonames:2 \"Old Testburg\""), std::string::npos)
      << verbose.err;
  EXPECT_NE(verbose.err.find("skipped geonames:3 \"Lost Hamlet\""), std::string::npos);
}

// Follows three places of the user's through an import, a forced rebuild, two kinds of removal and
// another rebuild. The steps build on each other, so their order matters.
TEST_F(NVXPlacesImportToolTest, YourOwnPlacesSurviveARebuildUntilYouRemoveThem) {
  ASSERT_EQ(buildOpenData().status, 0);
  std::string cafes = folder_.write("cafes.csv",
                                    "id,name,lat,lon,category\n"
                                    "odeon,Cafe Odeon,47.36694,8.54556,cafe\n"
                                    "sprungli,Cafe Sprungli,47.3699,8.5393,cafe\n");
  // A single Feature, not a collection, with its ID beside the properties; it becomes
  // "user:platz".
  std::string parks = folder_.write("parks.geojson", R"({"type": "Feature", "id": "platz",
      "geometry": {"type": "Point", "coordinates": [8.54, 47.38]},
      "properties": {"name": "Platzspitz", "category": "park"}})");
  PlacesToolRun imported = runImportTool({"user", "--db", database_, cafes, parks});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("cafes.csv: 2 added"), std::string::npos) << imported.out;

  // The rebuild from the open data keeps them (and so does a new version of the data).
  PlacesToolRun rebuilt = buildOpenData({"--force"});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  // Two from the CSV file and one from the GeoJSON file.
  EXPECT_NE(rebuilt.out.find("3 of your own places"), std::string::npos) << rebuilt.out;
  // Whole lists are compared, so the order counts and an extra hit fails the test. The ID column's
  // "odeon" comes back as "user:odeon".
  EXPECT_EQ(searchIDs("cafe"), (std::vector<std::string>{"user:odeon", "user:sprungli"}));
  EXPECT_EQ(searchIDs("testburg").front(), "geonames:1") << "the open data is there too";
  // The order is that of the import: the files as given on the command line, and the rows as they
  // stand in the file.
  EXPECT_EQ(listedIDs(), (std::vector<std::string>{"user:odeon", "user:sprungli", "user:platz"}));
  PlacesToolRun table = runImportTool({"list", "--db", database_});
  EXPECT_NE(table.out.find("3 places of your own"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("Cafe Sprungli"), std::string::npos) << table.out;

  // Removed by ID, and by the file that added them; a place of the open data is not yours.
  PlacesToolRun byID = runImportTool({"remove", "--db", database_, "user:odeon"});
  EXPECT_EQ(byID.status, 0) << byID.err;
  PlacesToolRun notYours = runImportTool({"remove", "--db", database_, "geonames:1"});
  // Refusing an ID that is not the user's is status 1, unlike a mistake in the command line
  // itself, which is 2.
  EXPECT_EQ(notYours.status, 1);
  EXPECT_NE(notYours.err.find("geonames:1 is not one of your places"), std::string::npos);
  // Uses the same path that the import was given, which is how the tool knows which places came
  // from the file.
  PlacesToolRun byFile = runImportTool({"remove", "--db", database_, "--file", parks});
  EXPECT_EQ(byFile.status, 0) << byFile.err;
  // Of the three, odeon went by ID and platz by file, which leaves sprungli.
  EXPECT_EQ(listedIDs(), std::vector<std::string>{"user:sprungli"});
  EXPECT_EQ(searchIDs("cafe"), std::vector<std::string>{"user:sprungli"});
  EXPECT_TRUE(searchIDs("platzspitz").empty());
  // A rebuild carries the user's places over, so a removed place that was still recorded somewhere
  // would come back here.
  ASSERT_EQ(buildOpenData({"--force"}).status, 0);
  EXPECT_EQ(searchIDs("cafe"), std::vector<std::string>{"user:sprungli"}) << "removed for good";
  EXPECT_EQ(searchIDs("testburg").front(), "geonames:1");
}

// Deleting places.user.db leaves places.db as the one holder of the user's place, so the rebuild
// has to recover it from there before the old contents are replaced.
TEST_F(NVXPlacesImportToolTest, PlacesImportedBeforeTheyWereKeptApartSurviveTheFirstRebuild) {
  ASSERT_EQ(buildOpenData().status, 0);
  std::string cafes = folder_.write("cafes.csv", "id,name,lat,lon,category\n"
                                                 "odeon,Cafe Odeon,47.36694,8.54556,cafe\n");
  ASSERT_EQ(runImportTool({"user", "--db", database_, cafes}).status, 0);
  // A database from before: its user's places only after the open data's rows, no store.
  std::filesystem::remove(folder_.string() + "/places.user.db");

  PlacesToolRun rebuilt = buildOpenData({"--force"});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  // The count of 1 also shows that rows of the open data are not taken for the user's own.
  EXPECT_NE(rebuilt.err.find("kept 1 of your own places"), std::string::npos) << rebuilt.err;
  EXPECT_EQ(searchIDs("cafe"), std::vector<std::string>{"user:odeon"});
  EXPECT_EQ(listedIDs(), std::vector<std::string>{"user:odeon"});
  EXPECT_EQ(searchIDs("testburg").front(), "geonames:1") << "the open data is not adopted";
}

// Tells two outcomes apart: status 3 when single rows are rejected, and status 1 when a file
// cannot be imported as a whole.
TEST_F(NVXPlacesImportToolTest, RejectedRowsAndFailedFilesSetTheExitStatus) {
  ASSERT_EQ(buildOpenData().status, 0);
  std::string someBad =
      folder_.write("some-bad.csv", "name,lat,lon,category\nGood,47,8,cafe\nBad,47,8,bakery\n");
  PlacesToolRun rejected = runImportTool({"user", "--db", database_, someBad});
  EXPECT_EQ(rejected.status, 3);
  EXPECT_NE(rejected.err.find("line 3 rejected: \"bakery\" is not a category; the categories are"),
            std::string::npos)
      << rejected.err;
  std::string cut = folder_.write("cut.csv", "name,lat,lon\nGood,47,8\n\"Open,47,8\nLost,47,8\n");
  PlacesToolRun failed = runImportTool({"user", "--db", database_, cut});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("Nothing was imported from " + cut), std::string::npos) << failed.err;
}

TEST_F(NVXPlacesImportToolTest, HelpTellsTheFormatsAndEveryCategory) {
  PlacesToolRun help = runImportTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.err.empty()) << help.err;
  for (const char* part : {"open-data", "user", "list", "remove", "NVX_PLACES_DATABASE"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  PlacesToolRun user = runImportTool({"user", "--help"});
  EXPECT_EQ(user.status, 0);
  for (const char* part : {"latitude | lat", "category | type", "radius | radius_m", "GeoJSON",
                           "OpenStreetMap", "places.user.db"})
    EXPECT_NE(user.out.find(part), std::string::npos) << part;
  // The names come from the library's own list, so a category added there but absent from the help
  // fails this test.
  for (const auto& category : NVXPlaceCategoryNames())
    EXPECT_NE(user.out.find(category), std::string::npos) << category;
}

// The files named in the cases are not created by the test, so each command line has to be refused
// before any of them is needed.
TEST_F(NVXPlacesImportToolTest, EachMistakeOnTheCommandLineGetsItsOwnMessage) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{}, "give a command: open-data, user, list or remove"},
      {{"frob"}, "'frob' is not a command: open-data, user, list or remove"},
      {{"user", "--db", "x.db"}, "user: give the files to import"},
      {{"user", "--radius", "-5", "a.csv"}, "--radius: '-5' is not a positive number of metres"},
      {{"user", "--format", "kml", "a.kml"}, "--format: kml not in {geojson,csv,osm}"},
      {{"remove"}, "remove: give the IDs to remove, or --file FILE"},
      {{"open-data", "--output", "x.db"}, "--packages is required"},
  };
  for (const auto& c : cases) {
    // Adds the arguments to each failure message, since all cases share the same checks.
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    PlacesToolRun run = runImportTool(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Two line ends in all, so a full help text printed along with the message would fail.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
  }
}

}  // namespace
