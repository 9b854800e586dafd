/*
 * Feeds argument lists to the demo's option parser and checks both sides of the result: the
 * options filled in, and an error text that stays empty on success. Refused input comes from one
 * table, run as a separate test per row, which looks for a fragment of the message and not its
 * whole wording. The usage text is searched for fragments in the same way.
 */
#include <gtest/gtest.h>

#include "demo/NVXDemoOptionsParser.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "tests/support/ReadableTestName.h"

namespace {

// The list starts with the first real argument, without a program name.
NVXDemoOptionsParseResult parse(std::vector<std::string> arguments) {
  return NVXDemoOptionsParser::parseArguments(arguments);
}

// Without arguments there is still a location, within 0.01 degrees of 47.378, 8.540, while the
// viewport and the optional settings stay unset.
TEST(DemoOptions, NothingGivenMeansAWindowOverZurichWithTheSearchButton) {
  auto result = parse({});
  ASSERT_EQ(result.error, "");
  const auto& options = result.options;
  EXPECT_EQ(options.viewport, nullptr);
  ASSERT_TRUE(options.location);
  EXPECT_NEAR(options.location->latitude, 47.378, 0.01);
  EXPECT_NEAR(options.location->longitude, 8.540, 0.01);
  EXPECT_EQ(options.searchType, 1);
  EXPECT_FALSE(options.language || options.screen || options.framesFolder || options.scriptPath);
  EXPECT_FALSE(options.noWindow || options.help);
}

// One list mixes values given as the next argument with values after an equals sign, so an option
// that used up too many or too few arguments would upset those that follow it.
TEST(DemoOptions, ReadsEveryOptionInBothSpellings) {
  auto result =
      parse({"--viewport", "47.365,8.530,47.380,8.555", "--location=46.2,6.1", "--search-type", "0",
             "--language=fr-CH", "--screen", "375x667@2", "--frames", "/tmp/frames",
             "--script=/tmp/s.demo", "--no-window", "-h", "--db", "/tmp/mine.db"});
  ASSERT_EQ(result.error, "");
  const auto& options = result.options;
  ASSERT_NE(options.viewport, nullptr);
  // The four numbers read south, west, north, east: 47.365 is the southern latitude and 8.555 the
  // eastern longitude.
  EXPECT_DOUBLE_EQ(options.viewport->southWest().latitude, 47.365);
  EXPECT_DOUBLE_EQ(options.viewport->northEast().longitude, 8.555);
  EXPECT_DOUBLE_EQ(options.location->latitude, 46.2);
  EXPECT_EQ(options.searchType, 0);
  EXPECT_EQ(options.language, "fr-CH");
  ASSERT_TRUE(options.screen);
  EXPECT_DOUBLE_EQ(options.screen->width, 375);
  EXPECT_DOUBLE_EQ(options.screen->height, 667);
  EXPECT_DOUBLE_EQ(options.screen->scale, 2);
  EXPECT_EQ(options.framesFolder, "/tmp/frames");
  EXPECT_EQ(options.scriptPath, "/tmp/s.demo");
  EXPECT_EQ(options.databasePath, "/tmp/mine.db");
  EXPECT_TRUE(options.noWindow);
  EXPECT_TRUE(options.help);
}

// A screen without an @ part gets scale 3. The word none clears the location that is otherwise set
// by default, and repeating it is no error.
TEST(DemoOptions, ScreenScaleDefaultsToThreeAndLocationNoneMeansNoFix) {
  auto result = parse({"--screen", "390x844", "--location", "none", "--location", "none"});
  ASSERT_EQ(result.error, "");
  EXPECT_DOUBLE_EQ(result.options.screen->scale, 3);
  EXPECT_FALSE(result.options.location);
}

TEST(DemoOptions, TheAppearanceIsLightUnlessDarkIsAskedFor) {
  EXPECT_FALSE(parse({}).options.darkAppearance);
  EXPECT_TRUE(parse({"--appearance", "dark"}).options.darkAppearance);
  // The later light undoes the earlier dark, so the option has to set the value both ways and not
  // just switch dark on.
  EXPECT_FALSE(parse({"--appearance=dark", "--appearance=light"}).options.darkAppearance);
  EXPECT_NE(parse({"--appearance", "night"}).error.find("expected light or dark"),
            std::string::npos);
}

TEST(DemoOptions, ALaterOptionReplacesAnEarlierOne) {
  auto result = parse({"--search-type", "0", "--search-type", "2"});
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.options.searchType, 2);
}

// One row of the refusal table: the arguments, and a fragment that the error must contain.
struct BadArguments {
  std::vector<std::string> arguments;
  const char* says;
};

// GoogleTest finds this function through the namespace of BadArguments, so the two must stay
// together; a failure then shows the arguments instead of raw bytes.
void PrintTo(const BadArguments& bad, std::ostream* out) {
  for (const auto& argument : bad.arguments)
    *out << '"' << argument << "\" ";
  *out << "says \"" << bad.says << '"';
}

class DemoOptionsRefused : public testing::TestWithParam<BadArguments> {};

TEST_P(DemoOptionsRefused, WithAMessageNamingTheProblem) {
  auto result = parse(GetParam().arguments);
  // An accepted list leaves the error empty, and no fragment is found in that, so input wrongly
  // let through fails here too.
  EXPECT_NE(result.error.find(GetParam().says), std::string::npos) << result.error;
}

// Some rows differ only slightly: --viewport alone lacks a value, while --location= has an empty
// one and gets the message about the format. Latitude ends at 90 and longitude at 180, so 91 and
// 200 are refused; the widths and heights 100 and 9000 fall on either side of 200 to 4000.
INSTANTIATE_TEST_SUITE_P(
    Table, DemoOptionsRefused,
    testing::Values(BadArguments{{"--fly"}, "unknown option '--fly'"},
                    BadArguments{{"--fly=high"}, "unknown option '--fly'"},
                    BadArguments{{"script.demo"}, "unexpected argument 'script.demo'"},
                    BadArguments{{"--viewport"}, "--viewport needs a value"},
                    BadArguments{{"--viewport", "1,2,3"}, "four numbers"},
                    BadArguments{{"--viewport", "1,2,3,x"}, "not a number"},
                    BadArguments{{"--viewport", "91,2,3,4"}, "latitude 91 is outside"},
                    BadArguments{{"--location", "47.3"}, "LAT,LON"},
                    BadArguments{{"--location", "47.3,200"}, "longitude 200 is outside"},
                    BadArguments{{"--location="}, "LAT,LON"},
                    BadArguments{{"--search-type", "one"}, "integer"},
                    BadArguments{{"--search-type", "1.5"}, "integer"},
                    BadArguments{{"--language", "english!"}, "language code"},
                    BadArguments{{"--language", "e"}, "language code"},
                    BadArguments{{"--language", "de-"}, "language code"},
                    BadArguments{{"--screen", "390"}, "WIDTHxHEIGHT"},
                    BadArguments{{"--screen", "390x844@0"}, "scale"},
                    BadArguments{{"--screen", "390x844@5"}, "scale"},
                    BadArguments{{"--screen", "390x844@"}, "scale"},
                    BadArguments{{"--screen", "100x844"}, "200 to 4000"},
                    BadArguments{{"--screen", "390x9000"}, "200 to 4000"},
                    BadArguments{{"--frames="}, "a path"},
                    BadArguments{{"--script"}, "--script needs a value"},
                    BadArguments{{"--db="}, "a path"}),
    [](const testing::TestParamInfo<BadArguments>& info) {
      // GoogleTest wants unique test names of letters, digits and underscores, so arguments such
      // as --fly=high cannot serve as they are.
      std::string text;
      for (const auto& argument : info.param.arguments)
        text += argument + " ";
      return ReadableTestName(info.index, text);
    });

TEST(DemoOptions, TheHelpTextNamesEveryOptionAndScriptCommand) {
  // EXPECT lets the loop go on, so one run reports each missing word. A new option or command is
  // checked only once it is added to this list.
  std::string usage = NVXDemoOptionsParser::usageText();
  for (const char* word :
       {"--viewport",   "--location",       "--search-type", "--language",          "--screen",
        "--appearance", "--frames",         "--script",      "--no-window",         "--db",
        "--places-service", "--places-key-file",
        "--help",       "location LAT LON", "pan DX DY",     "wait results",        "wait SECONDS",
        "tap row N",    "tap marker N",     "search TEXT",   "choose suggestion N", "back",
        "cancel",       "screenshot PATH",  "Exit status"})
    EXPECT_NE(usage.find(word), std::string::npos) << word;
}

}  // namespace
