/*
 * Checks the exact wording of messages meant for developers and where they are sent. Messages go
 * to a replaceable sink; setting one hands back the previous sink, which the tests use to collect
 * lines and then restore the old state.
 */
#include "sdk/places/NVXDeveloperLog.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIViewController.h"
#include "sdk/places/NVXSDKName.h"

// Outside the anonymous namespace: its class name appears in a message as written.
class NVXDeveloperLogTestController final : public UIViewController {
 public:
  static std::shared_ptr<NVXDeveloperLogTestController> init() {
    return std::shared_ptr<NVXDeveloperLogTestController>(new NVXDeveloperLogTestController());
  }
};

namespace {

// Collects the developer messages while it lives.
class DeveloperLogCapture {
 public:
  DeveloperLogCapture() {
    // The sink holds a pointer to this object, so it must be taken out again before the object
    // goes; the destructor does that by reinstating the previous sink.
    previous_ = NVXDeveloperLogSetSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~DeveloperLogCapture() { NVXDeveloperLogSetSink(std::move(previous_)); }
  std::vector<std::string> lines;

 private:
  NVXDeveloperLogSink previous_;
};

TEST(NVXDeveloperLogTest, MessagesHaveTheirExactTexts) {
  EXPECT_EQ(NVXLocaraSDKName(), "LocaraPlaces");
  DeveloperLogCapture capture;
  NVXLogDeveloperMessageImpl("The picker needs a location permission.");
  // The five numbers become "3.17.2 at 41:120", and the arguments then fill the placeholders in
  // order. A string may fill %d, %% prints one percent sign, and a placeholder without an argument
  // prints (null).
  NVXReportErrorInternal(3, 17, 2, 41, 120, "lost %@ of %d places", {"seven", "12"});
  NVXReportErrorInternal(1, 2, 3, 4, 5, "%@ at %d%%", std::string("snap"), 50);
  NVXReportErrorInternal(1, 2, 3, 4, 5, "missing %@", std::vector<std::string>{});
  NVXViewControllerLogMissingDelegate(*NVXDeveloperLogTestController::init());
  EXPECT_EQ(capture.lines,
            (std::vector<std::string>{
                "The picker needs a location permission.",
                "LocaraPlaces internal error 3.17.2 at 41:120: lost seven of 12 places",
                "LocaraPlaces internal error 1.2.3 at 4:5: snap at 50%",
                "LocaraPlaces internal error 1.2.3 at 4:5: missing (null)",
                "LocaraPlaces: NVXDeveloperLogTestController has no delegate; set one before "
                "presenting it, or its results are lost.",
            }));
}

TEST(NVXDeveloperLogTest, AnEmptySinkGoesBackToStandardError) {
  std::vector<std::string> first;
  auto original = NVXDeveloperLogSetSink([&](const std::string& line) { first.push_back(line); });
  NVXLogDeveloperMessageImpl("one");
  // Setting an empty sink returns the collecting one and sends later messages to standard error,
  // so "two" appears there and never reaches first.
  auto mine = NVXDeveloperLogSetSink(nullptr);
  testing::internal::CaptureStderr();
  NVXLogDeveloperMessageImpl("two");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "two\n");
  NVXDeveloperLogSetSink(std::move(original));
  EXPECT_EQ(first, std::vector<std::string>{"one"});
  EXPECT_TRUE(static_cast<bool>(mine));
}

}  // namespace
