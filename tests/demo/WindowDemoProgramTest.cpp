// placepicker-demo's window on a virtual X display (Xvfb), driven by injected X input events.
// xdotool injects them through the XTEST extension, as a real mouse would arrive: it is a
// Debian tool that does exactly this, so the test needs no X client of its own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include <unistd.h>

#include "tests/demo/DemoProcess.h"

namespace {

std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    auto candidate = std::filesystem::path(folder) / name;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// A place list as the demo tells it on standard error.
struct ListLine {
  double latitude = 0;
  double longitude = 0;
  double zoom = 0;
};

std::vector<ListLine> listLines(const std::string& err) {
  static const std::regex line(
      R"(the list shows \d+ places around (-?[0-9.]+), (-?[0-9.]+) \(zoom ([0-9.]+)\))");
  std::vector<ListLine> lines;
  for (std::sregex_iterator it(err.begin(), err.end(), line), end; it != end; ++it)
    lines.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
  return lines;
}

class WindowDemo : public testing::Test {
 protected:
  void SetUp() override {
#if !NVX_DEMO_HAS_WINDOW
    GTEST_SKIP() << "placepicker-demo was built without its window (SDL2 or the renderer missing)";
#endif
    std::string xvfb = findProgram("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb cannot start: it is not installed (Debian xvfb)";
    xdotool = findProgram("xdotool");
    ASSERT_FALSE(xdotool.empty()) << "xdotool is missing (Debian xdotool, in tools/setup.sh)";
    // -displayfd 1: the server picks a free display and writes its number on standard output.
    DemoProcess::Options options;
    options.arguments = {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
    server = std::make_unique<DemoProcess>(xvfb, options);
    bool up = server->started() && server->waitFor(
                                       [](const DemoProcess& p) {
                                         return p.standardOutput().find('\n') != std::string::npos;
                                       },
                                       DemoProcess::kPatienceSeconds);
    if (!up) GTEST_SKIP() << "Xvfb cannot start: " << server->standardError();
    display = ":" + server->standardOutput().substr(0, server->standardOutput().find('\n'));
  }

  // Runs xdotool on the display; its standard output.
  std::string xdo(std::vector<std::string> arguments) {
    DemoProcess::Options options;
    options.arguments = std::move(arguments);
    options.environment = {{"DISPLAY", display}};
    std::string out, err;
    int status = DemoProcess::run(xdotool, options, DemoProcess::kPatienceSeconds, &out, &err);
    EXPECT_EQ(status, 0) << "xdotool " << options.arguments.front() << ": " << err;
    return out;
  }

  // The demo's window point for a point of the device screen.
  std::string x(double points) const {
    return std::to_string(std::lround(points * scale));
  }

  // The demo's environment on the display.
  DemoProcess::Options demoOptions(std::vector<std::string> arguments = {}) const {
    DemoProcess::Options options;
    options.arguments = std::move(arguments);
    options.environment = {{"DISPLAY", display},
                           {"LSAN_OPTIONS", std::string("suppressions=") + NVX_SOURCE_DIR +
                                                "/tests/demo/window-leaks.supp"}};
    options.unsetEnvironment = {"WAYLAND_DISPLAY"};
    return options;
  }

  bool waitForLists(DemoProcess& demo, std::size_t count) {
    return demo.waitFor(
        [count](const DemoProcess& p) { return listLines(p.standardError()).size() >= count; },
        DemoProcess::kPatienceSeconds);
  }

  std::unique_ptr<DemoProcess> server;
  std::string display;
  std::string xdotool;
  double scale = 1;
};

TEST_F(WindowDemo, TakesADragTheWheelAndAClickAndPrintsThePickedPlace) {
  DemoProcess demo(NVX_DEMO_PROGRAM, demoOptions());
  ASSERT_TRUE(demo.started());
  ASSERT_TRUE(waitForLists(demo, 1)) << demo.standardError();

  // The default 390 x 844 point screen at scale 3 is shrunk to fit the 1024 pixel display.
  std::smatch size;
  std::string err = demo.standardError();
  ASSERT_TRUE(std::regex_search(err, size, std::regex(R"(\(([0-9.]+) pixels a point\))"))) << err;
  scale = std::stod(size[1]);
  EXPECT_GT(scale, 0.5);
  EXPECT_LT(scale, 3);

  std::string window = xdo({"search", "--sync", "--onlyvisible", "--name", "^Place Picker Demo$"});
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty());

  // A drag down the open map, held before the release: the map follows and searches anew.
  std::vector<std::string> drag = {"mousemove", "--window",  window, x(195),
                                   x(250),      "mousedown", "1"};
  for (int step = 1; step <= 8; ++step) {
    drag.insert(drag.end(),
                {"sleep", "0.03", "mousemove", "--window", window, x(195), x(250 + step * 10)});
  }
  drag.insert(drag.end(), {"sleep", "0.3", "mouseup", "1"});
  xdo(drag);
  ASSERT_TRUE(waitForLists(demo, 2)) << demo.standardError();
  auto lists = listLines(demo.standardError());
  EXPECT_GT(lists[1].latitude, lists[0].latitude) << "dragging down shows what lies north";

  // Two wheel steps up zoom in about the pointer.
  xdo({"mousemove", "--window", window, x(195), x(250), "click", "4", "sleep", "0.05", "click",
       "4"});
  ASSERT_TRUE(waitForLists(demo, 3)) << demo.standardError();
  lists = listLines(demo.standardError());
  EXPECT_GT(lists[2].zoom, lists[1].zoom);

  // A click on a row of the list, near the bottom of the screen, picks that row's place.
  xdo({"mousemove", "--window", window, x(195), x(844 - 100), "click", "1"});
  ASSERT_EQ(demo.wait(DemoProcess::kPatienceSeconds), 0) << demo.standardError();
  auto outcome = nlohmann::json::parse(demo.standardOutput(), nullptr, false);
  ASSERT_FALSE(outcome.is_discarded()) << demo.standardOutput();
  EXPECT_EQ(outcome["outcome"], "picked");
  EXPECT_FALSE(outcome["place"]["name"].get<std::string>().empty());
  EXPECT_NEAR(outcome["place"]["latitude"].get<double>(), lists[2].latitude, 0.05);
  EXPECT_NE(demo.standardError().find("the picker closed"), std::string::npos);
}

TEST_F(WindowDemo, TheBackControlCancels) {
  DemoProcess demo(NVX_DEMO_PROGRAM, demoOptions({"--screen", "390x844@1"}));
  ASSERT_TRUE(waitForLists(demo, 1)) << demo.standardError();
  std::string window = xdo({"search", "--sync", "--onlyvisible", "--name", "^Place Picker Demo$"});
  window = window.substr(0, window.find('\n'));
  // The back control at the left of the navigation bar, below the 47 point status bar.
  xdo({"mousemove", "--window", window, "30", "69", "click", "1"});
  ASSERT_EQ(demo.wait(DemoProcess::kPatienceSeconds), 0) << demo.standardError();
  EXPECT_EQ(demo.standardOutput(), "{\"outcome\":\"cancelled\"}\n");
}

TEST_F(WindowDemo, AResizedWindowIsLaidOutForItsNewSize) {
  DemoProcess demo(NVX_DEMO_PROGRAM, demoOptions({"--screen", "390x844@1"}));
  ASSERT_TRUE(waitForLists(demo, 1)) << demo.standardError();
  std::string window = xdo({"search", "--sync", "--onlyvisible", "--name", "^Place Picker Demo$"});
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty());
  // On its side: the screen takes the window's size and the list goes beside the map.
  xdo({"windowsize", "--sync", window, "844", "390"});
  ASSERT_TRUE(demo.waitFor(
      [](const DemoProcess& p) {
        return p.standardError().find("the window is now 844 x 390 points") != std::string::npos;
      },
      DemoProcess::kPatienceSeconds))
      << demo.standardError();
  // The second row of the panel at the left, below the 91 points of bars and the top row: were
  // the picker only stretched, this would be the open map.
  xdo({"sleep", "0.5", "mousemove", "--window", window, "150", "200", "click", "1"});
  ASSERT_EQ(demo.wait(15), 0) << demo.standardError();
  auto outcome = nlohmann::json::parse(demo.standardOutput(), nullptr, false);
  ASSERT_FALSE(outcome.is_discarded()) << demo.standardOutput();
  EXPECT_EQ(outcome["outcome"], "picked") << demo.standardError();
}

// The keyboard: an arrow pans the map, + zooms in, and Shift-Tab then Return picks the last row
// on screen.
TEST_F(WindowDemo, ArrowsPlusTabAndReturn) {
  DemoProcess demo(NVX_DEMO_PROGRAM, demoOptions({"--screen", "390x844@1"}));
  ASSERT_TRUE(waitForLists(demo, 1)) << demo.standardError();
  std::string window = xdo({"search", "--sync", "--onlyvisible", "--name", "^Place Picker Demo$"});
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty());
  xdo({"windowfocus", "--sync", window});

  xdo({"key", "--delay", "50", "Up"});
  ASSERT_TRUE(waitForLists(demo, 2)) << demo.standardError();
  auto lists = listLines(demo.standardError());
  EXPECT_GT(lists[1].latitude, lists[0].latitude) << "Up shows what lies north";
  EXPECT_NEAR(lists[1].longitude, lists[0].longitude, 1e-4);

  xdo({"key", "--delay", "50", "plus"});
  ASSERT_TRUE(waitForLists(demo, 3)) << demo.standardError();
  lists = listLines(demo.standardError());
  EXPECT_GT(lists[2].zoom, lists[1].zoom);

  xdo({"key", "--delay", "100", "shift+Tab", "Return"});
  ASSERT_EQ(demo.wait(15), 0) << demo.standardError();
  auto outcome = nlohmann::json::parse(demo.standardOutput(), nullptr, false);
  ASSERT_FALSE(outcome.is_discarded()) << demo.standardOutput();
  EXPECT_EQ(outcome["outcome"], "picked");
}

}  // namespace
