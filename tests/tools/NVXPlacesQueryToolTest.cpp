// nvx_places_query run as a program on a database of the test fixture's places.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "sdk/places/NVXSQLiteDatabase.h"
#include "tests/sdk/places/PlacesDatabaseTestSupport.h"
#include "tests/tools/PlacesToolRun.h"

namespace {

// Points the query tool at the fixture database and reads its answers back as JSON.
class NVXPlacesQueryToolTest : public testing::Test {
 protected:
  // Runs SQL on the fixture database, as another program writing it would.
  void execute(const std::string& sql) {
    NVXSQLiteStatus status;
    auto connection = NVXSQLiteDatabase::openWithPathAccess(
        database_.path(), NVXSQLiteDatabase::Access::ReadWrite, &status);
    // A failed ASSERT leaves this helper but not the test that called it, which goes on with the
    // database as it is.
    ASSERT_NE(connection, nullptr) << status.message;
    status = connection->executeStatements(sql);
    ASSERT_TRUE(status.ok()) << status.message;
  }

  static nlohmann::json parsed(const PlacesToolRun& run) {
    // Unreadable output gives a discarded value instead of an exception, so the failure can show
    // both output streams.
    auto json = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << "not JSON: " << run.out << "\n" << run.err;
    return json;
  }

  FixturePlacesDatabase database_;
};

// Appends the byte FF, which never occurs in UTF-8, to every name, so the cases that print names
// meet a bad byte whichever places they find.
TEST_F(NVXPlacesQueryToolTest, TextThatIsNotUTF8IsPrintedWithReplacementCharacters) {
  // Search text from the command line, and names in a database that another program wrote.
  execute("UPDATE places SET name = name || CAST(X'FF' AS TEXT)");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  // The byte FC is "ü" in Latin-1 but invalid in UTF-8. The escape ends before the "r" because
  // that is not a hexadecimal digit.
  const Case cases[] = {
      {"search text", {"search", "Z\xfcrich \xff"}},
      {"names near a point", {"near", "47.3769", "8.5417"}},
      {"names found by a search", {"search", "Zurich"}},
      {"GeoJSON", {"--geojson", "near", "47.3769", "8.5417"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = {"--db", database_.path()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    PlacesToolRun run = runQueryTool(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    // Parsing is a check in itself: the JSON library refuses strings that are not valid UTF-8, so
    // a raw FF in the output would fail here.
    auto json = parsed(run);
    // These three bytes are U+FFFD, the replacement character, in UTF-8.
    EXPECT_NE(run.out.find("\xEF\xBF\xBD"), std::string::npos) << run.out;
  }
}

TEST_F(NVXPlacesQueryToolTest, EachMistakeOnTheCommandLineGetsItsOwnMessage) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // Each text is a part of the expected message. A limit ahead of the queries is reported as
  // "--limit" and one after a query as "near --limit". The value 21 is refused with the same words
  // as "abc", so the accepted range ends below it. In "50,8,40,9" the south edge 50 lies above the
  // north edge 40.
  const Case cases[] = {
      {{"--limit", "abc", "near", "47.37", "8.54"}, "--limit: 'abc' is not a whole number"},
      {{"--limit", "-1", "near", "47.37", "8.54"}, "--limit: '-1' is not a whole number"},
      {{"--limit", "5x", "near", "47.37", "8.54"}, "--limit: '5x' is not a whole number"},
      {{"near", "47.37", "8.54", "--limit", "21"}, "near --limit: '21' is not a whole number"},
      {{"near", "abc", "def"}, "near: the latitude 'abc' is not a number"},
      {{"near", "95", "8"}, "near: the latitude 95 is outside -90 to 90"},
      {{"near", "47", "-181"}, "near: the longitude -181 is outside -180 to 180"},
      {{"near", "47"}, "near: takes a point"},
      {{"search"}, "search: takes the text"},
      {{"search", "new", "york"}, "not a query nor an option: york"},
      {{"search", "a", "--bounds", "1,2,3"}, "search --bounds: '1,2,3' is not SOUTH,WEST"},
      {{"search", "a", "--bounds", "50,8,40,9"}, "the south edge 50 is north of"},
      {{"--frob", "near", "47", "8"}, "unknown option --frob"},
      {{"--table", "--geojson", "near", "47", "8"}, "give one of them"},
      {{}, "no query"},
  };
  for (const auto& c : cases) {
    // The database is given in every case, so the mistake under test is the one thing wrong; the
    // empty case becomes a command line with a database and no query.
    std::vector<std::string> arguments = {"--db", database_.path()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    PlacesToolRun run = runQueryTool(arguments);
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // One message, then where to read more.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
  }
}

TEST_F(NVXPlacesQueryToolTest, HelpGoesToStandardOutput) {
  // No database is named, so the help has to work without one.
  PlacesToolRun run = runQueryTool({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.err.empty()) << run.err;
  for (const char* part : {"near LAT LON", "search TEXT", "--table", "--geojson", "--limit",
                           "NVX_PLACES_DATABASE", "Exit status"})
    EXPECT_NE(run.out.find(part), std::string::npos) << part;
}

TEST_F(NVXPlacesQueryToolTest, EveryQueryHasItsOwnLimitAndTheTableShowsWhatTheJSONDoes) {
  // The limit of 3 stands before the queries and applies to those without their own. The first
  // query gives 3 places, the search has its own limit and gives 2, and the last is back at 3, so
  // a query's limit does not carry over to the next.
  std::vector<std::string> queries = {"--db",    database_.path(), "--limit", "3",      "near",
                                      "47.3769", "8.5417",         "search",  "Zürich", "--limit",
                                      "2",       "near",           "78.2",    "15.6"};
  PlacesToolRun json = runQueryTool(queries);
  ASSERT_EQ(json.status, 0) << json.err;
  auto answers = parsed(json);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0]["places"].size(), 3u);
  EXPECT_EQ(answers[1]["places"].size(), 2u);
  EXPECT_EQ(answers[2]["places"].size(), 3u);

  // The same arguments with one option in front, so both runs answer the same queries and their
  // output can be compared.
  queries.insert(queries.begin(), "--table");
  PlacesToolRun table = runQueryTool(queries);
  ASSERT_EQ(table.status, 0) << table.err;
  // The table prints coordinates with six decimals, so 47.3769 becomes 47.376900.
  EXPECT_NE(table.out.find("near 47.376900, 8.541700: the focused place is " +
                           answers[0]["focusedPlace"]["name"].get<std::string>()),
            std::string::npos)
      << table.out;
  EXPECT_NE(table.out.find("search \"Zürich\": 2 places"), std::string::npos) << table.out;
  for (const auto& answer : answers) {
    for (const auto& place : answer["places"]) {
      std::string id = place["placeID"];
      EXPECT_NE(table.out.find(id), std::string::npos) << id << "\n" << table.out;
    }
  }
}

TEST_F(NVXPlacesQueryToolTest, ADatabaseTheEnvironmentNamesMustExist) {
  // Without --db the path comes from the environment. A path that is not a file gives status 1,
  // since the command line itself is correct.
  PlacesToolRun run =
      runQueryTool({"near", "47.37", "8.54"}, {{"NVX_PLACES_DATABASE", "/nonexistent/places.db"}});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("NVX_PLACES_DATABASE names /nonexistent/places.db, which is not a file"),
            std::string::npos)
      << run.err;
  // The same query with an existing file succeeds, which ties the failure above to the path alone.
  PlacesToolRun chosen =
      runQueryTool({"near", "47.37", "8.54"}, {{"NVX_PLACES_DATABASE", database_.path()}});
  EXPECT_EQ(chosen.status, 0) << chosen.err;
}

}  // namespace
