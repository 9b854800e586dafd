// placepicker-demo run as a program, playing scripts on the places client's default data.
// The data may change (a sample or the embedded database), so the tests check what the
// program reports against what the same run showed, never against fixed place names.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/graphics/CGImagePNG.h"
#include "tests/demo/DemoProcess.h"
#include "tests/sdk/places/NetworkPlacesTestSupport.h"
#include "tests/sdk/places/PlacesDatabaseTestSupport.h"
#include "tests/support/FakePlacesServer.h"
#include "tests/support/TemporaryFolder.h"

namespace {

struct ProgramRun {
  // Starts at -1 so that a result never filled in cannot pass for a successful run.
  int status = -1;
  std::string out;
  std::string err;

  nlohmann::json outcome() const {
    // With exceptions turned off, bad output gives a discarded value instead of a throw, so the
    // check below can report it together with what the program wrote to its error stream.
    auto json = nlohmann::json::parse(out, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << "not one JSON object: " << out << "\n" << err;
    return json;
  }
};

class ScriptedDemo : public testing::Test {
 protected:
  // Plays the script with --script (and the extra options) in the temporary folder.
  ProgramRun play(const std::string& script, std::vector<std::string> options = {}) {
    // The fixed file name matters: the tests look for "session.demo:3:" in the program's messages.
    std::string path = folder.write("session.demo", script);
    // Put in front, so that a test's own options follow the common ones.
    options.insert(options.begin(), {"--script", path, "--screen", "390x844@1"});
    return launch(options);
  }
  ProgramRun launch(std::vector<std::string> arguments) {
    DemoProcess::Options options;
    options.arguments = std::move(arguments);
    // Relative names, such as the script's screenshot paths, end up in the temporary folder and
    // can be looked up there afterwards.
    options.workingDirectory = folder.string();
    // No window, whatever the machine has.
    options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"};
    ProgramRun run;
    run.status = DemoProcess::run(NVX_DEMO_PROGRAM, options, DemoProcess::kPatienceSeconds,
                                  &run.out, &run.err);
    return run;
  }

  TemporaryFolder folder;
};

TEST_F(ScriptedDemo, WithoutADisplayTheBuiltInSessionEndsWithAPickAndAScreenshot) {
  // Neither a script nor a display is given, which is what makes the program play its built-in
  // session.
  ProgramRun run = launch({"--screen", "390x844@1"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
  auto outcome = run.outcome();
  EXPECT_EQ(outcome["outcome"], "picked");
  EXPECT_FALSE(outcome["place"]["placeID"].get<std::string>().empty());
  EXPECT_FALSE(outcome["place"]["name"].get<std::string>().empty());
  EXPECT_TRUE(outcome["place"]["latitude"].is_number());
  EXPECT_TRUE(outcome["place"]["types"].is_array());
  // The screenshot, at the screen's size and scale.
  auto image = CGImageCreateWithPNGFile((folder.path() / "placepicker-demo.png").string());
  ASSERT_NE(image.image, nullptr) << image.error;
  EXPECT_EQ(image.image->width(), 390u);
  EXPECT_EQ(image.image->height(), 844u);
}

TEST_F(ScriptedDemo, TheTopRowIsTheFocusedPlaceOfATextSearch) {
  // First the places around the default location, to learn a name to search for.
  ProgramRun first = play("wait results\ntap row 1\n");
  ASSERT_EQ(first.status, 0) << first.err;
  std::string name = first.outcome()["place"]["name"];
  // Takes the text up to the first blank, so "Kunsthaus Bar" would give "Kunsthaus". In a name
  // without a blank, find returns npos and substr keeps the whole name.
  std::string word = name.substr(0, name.find(' '));
  // A one-letter word would match nearly anything and prove little.
  ASSERT_GE(word.size(), 2u);

  ProgramRun second =
      play("wait results\nsearch " + word +
           "\nchoose suggestion 0\nwait results\nscreenshot found.png\ntap row 0\n");
  ASSERT_EQ(second.status, 0) << second.err;
  auto outcome = second.outcome();
  EXPECT_EQ(outcome["outcome"], "picked");
  std::string picked = outcome["place"]["name"];
  // The chosen suggestion has a word starting with what was typed (ignoring case).
  auto lower = [](std::string text) {
    // Goes through unsigned char because tolower is undefined for negative values, which the bytes
    // of an accented letter in UTF-8 can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
  };
  // The blank put before both texts ties the match to the start of a word: "haus" would not be
  // found in "kunsthaus", but "kunst" would.
  EXPECT_NE(lower(" " + picked).find(" " + lower(word)), std::string::npos)
      << picked << " for " << word;
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "found.png"));
}

TEST_F(ScriptedDemo, ALocationFixCentresAPickerThatHadNone) {
  // The picker starts without a location, so the script's first line is its sole source of one.
  // Tapping the marker focuses its place in the top row, which the last line then picks.
  ProgramRun run = play("location 47.3700 8.5450\nwait results\ntap marker 0\ntap row 0\n",
                        {"--location", "none"});
  ASSERT_EQ(run.status, 0) << run.err;
  auto outcome = run.outcome();
  ASSERT_EQ(outcome["outcome"], "picked") << run.err;
  // A tolerance of 0.05 degrees is about 5.5 km north to south and under 4 km east to west here,
  // enough for places around the fix whatever the data.
  EXPECT_NEAR(outcome["place"]["latitude"].get<double>(), 47.3700, 0.05);
  EXPECT_NEAR(outcome["place"]["longitude"].get<double>(), 8.5450, 0.05);
}

TEST_F(ScriptedDemo, CancelBackAndTheEndOfTheScriptCancel) {
  // Covers an explicit cancel with a line left after it, a step back, and two scripts that run out
  // while the picker is still open. Cancelling counts as a normal end, so the status is 0 and the
  // output is exactly one line of JSON.
  for (const char* script : {"wait results\ncancel\ntap row 1\n", "wait results\nback\n",
                             "wait results\npan 40 80\n", "# nothing\n"}) {
    ProgramRun run = play(script);
    EXPECT_EQ(run.status, 0) << script << run.err;
    EXPECT_EQ(run.out, "{\"outcome\":\"cancelled\"}\n") << script;
  }
}

TEST_F(ScriptedDemo, AStepThatCannotBeDoneStopsTheSessionNamingTheLine) {
  ProgramRun run = play("wait results\n# a comment\ntap row 5000\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "") << "no outcome for a failed session";
  EXPECT_NE(run.err.find("session.demo:3: the list shows"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("there is no row 5000"), std::string::npos) << run.err;
}

TEST_F(ScriptedDemo, BadScriptsAndOptionsAreRefusedBeforeAnythingShows) {
  ProgramRun bad = play("wait results\n\nfly away\n");
  // Each kind of refusal has its own status: 65 for a script that does not parse, 66 for one that
  // cannot be read, 64 for a bad option.
  EXPECT_EQ(bad.status, 65);
  EXPECT_NE(bad.err.find("session.demo:3: unknown command 'fly'"), std::string::npos) << bad.err;
  EXPECT_EQ(bad.out, "");

  // Launched directly because play would write a script file and pass its path.
  ProgramRun missing = launch({"--script", "no-such.demo"});
  EXPECT_EQ(missing.status, 66);
  EXPECT_NE(missing.err.find("cannot read the script no-such.demo"), std::string::npos);

  ProgramRun option = launch({"--screen", "tiny"});
  EXPECT_EQ(option.status, 64);
  EXPECT_NE(option.err.find("--screen tiny:"), std::string::npos) << option.err;
  EXPECT_NE(option.err.find("--help"), std::string::npos);

  ProgramRun help = launch({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: placepicker-demo"), std::string::npos);
}

TEST_F(ScriptedDemo, ThePlacesComeFromTheDatabaseGiven) {
  FixturePlacesDatabase fixture;
  ProgramRun run = play("wait results\ntap row 1\n", {"--db", fixture.path()});
  ASSERT_EQ(run.status, 0) << run.err;
  // The fixture's places near the default location: central Zurich from the GeoNames data.
  std::string picked = run.outcome()["place"]["placeID"];
  EXPECT_TRUE(picked.starts_with("geonames:") || picked.starts_with("openflights:")) << picked;
  std::ifstream fixtureText(placesFixturePath());
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(fixtureText)), std::istreambuf_iterator<char>());
  // Looked up with its quotes, so that an ID ending in 12 is not found inside one ending in 123.
  EXPECT_NE(text.find("\"" + picked + "\""), std::string::npos) << picked << " is no fixture place";

  // A path that does not exist is refused as a bad option, with no quiet fallback to the default
  // data.
  ProgramRun missing = launch({"--db", "/nonexistent/places.db", "--no-window"});
  EXPECT_EQ(missing.status, 64);
  EXPECT_NE(missing.err.find("--db /nonexistent/places.db: there is no such file"),
            std::string::npos)
      << missing.err;
}

TEST_F(ScriptedDemo, ThePlacesComeFromTheServiceGiven) {
  FakePlacesServer server;
  server.setAnswer("POST", "/v1/sessions", FakeAnswer::json(204, ""));
  // The snap answer holds three places; the session request above is answered with an empty 204.
  server.setAnswer("GET", "/v1/snap", FakeAnswer::json(200, network_places_test::snapJSON(3)));
  // The file ends in a newline but the requests must carry the bare key, so the line ending has to
  // be dropped on reading.
  std::string keyFile = folder.write("client-key", "demo-key-7\n");
  ProgramRun run = play("wait results\ntap row 1\n",
                        {"--places-service", server.baseURL(), "--places-key-file", keyFile});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string picked = run.outcome()["place"]["placeID"];
  EXPECT_TRUE(picked == "p1" || picked == "p2") << picked << " is not a place the server sent";
  auto requests = server.requests();
  // Without this the loop below would pass on an empty list, having checked nothing.
  ASSERT_FALSE(requests.empty());
  for (const FakeRequest& request : requests) EXPECT_EQ(request.clientKey, "demo-key-7");
  EXPECT_EQ(run.err.find("demo-key-7"), std::string::npos) << "the key is never shown";

  struct Refused {
    std::vector<std::string> arguments;
    std::string told;
  };
  // In turn: a service without a key, an address that is not HTTP, a key file that cannot be read,
  // a key without a service, and two sources of places at once. Each must end with status 64 and
  // say what is wrong.
  for (const Refused& refused : std::vector<Refused>{
           {{"--places-service", server.baseURL()}, "needs a client key"},
           {{"--places-service", "ftp://h"}, "http:// or https://"},
           {{"--places-service", server.baseURL(), "--places-key-file", "/nonexistent/key"},
            "cannot be read"},
           {{"--places-key-file", keyFile}, "needs --places-service"},
           {{"--places-service", server.baseURL(), "--db", "/tmp/x.db"}, "give one"},
       }) {
    std::vector<std::string> arguments = refused.arguments;
    arguments.push_back("--no-window");
    DemoProcess::Options options;
    options.arguments = arguments;
    options.workingDirectory = folder.string();
    // Unlike launch, this also clears the key variable; a key set on the machine running the tests
    // could otherwise satisfy the case that expects one to be missing.
    options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "NVX_PLACES_CLIENT_KEY"};
    ProgramRun failed;
    failed.status = DemoProcess::run(NVX_DEMO_PROGRAM, options, DemoProcess::kPatienceSeconds,
                                     &failed.out, &failed.err);
    EXPECT_EQ(failed.status, 64) << refused.told;
    EXPECT_NE(failed.err.find(refused.told), std::string::npos) << failed.err;
  }
}

TEST_F(ScriptedDemo, FramesAreWrittenAsNumberedPNGs) {
  std::string frames = (folder.path() / "frames").string();
  ProgramRun run = play("wait 0.1\n", {"--frames", frames});
  ASSERT_EQ(run.status, 0) << run.err;
  // Six frames of the wait, then those of the closing.
  auto first = CGImageCreateWithPNGFile(frames + "/frame-000001.png");
  ASSERT_NE(first.image, nullptr) << first.error;
  EXPECT_EQ(first.image->width(), 390u);
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(frames)) {
    EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
    ++count;
  }
  // A lower bound, since the number of closing frames is left open; the exact count is then held
  // against the number the program reports.
  EXPECT_GE(count, 6u);
  EXPECT_NE(run.err.find(std::to_string(count) + " frames written"), std::string::npos) << run.err;
}

}  // namespace
