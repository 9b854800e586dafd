/*
 * Checks that a picker configuration hands back the viewport and search type it was made with, and
 * that the picker's errors and developer reports carry the agreed codes and text. The values are
 * read back straight after construction, with no screen or window involved. Two tests change state
 * shared by the whole process, namely the main bundle path with the language override, and the log
 * sink. Both put it back before their checks, so a failed check can't leave it changed for later
 * tests.
 */
#include "placepicker/api/NVXPlacePickerConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include <unistd.h>

#include "placepicker/api/NVXPlacePickerError.h"
#include "placepicker/api/NVXPlacePickerReports.h"
#include "placepicker/outside/Places.h"
#include "platform/foundation/NSBundle.h"

// A configuration is only ever made with its arguments.
static_assert(!std::is_default_constructible_v<NVXPlacePickerConfig>);
// The requires expression depends on T, so a class without a static init() yields false instead of
// failing to compile.
template <class T>
constexpr bool kHasInit = requires {
  T::init();
};
static_assert(!kHasInit<NVXPlacePickerConfig>);

namespace {

std::shared_ptr<NVXCoordinateBounds> zurich() {
  return NVXCoordinateBounds::initWithCoordinateCoordinate({47.36, 8.52}, {47.39, 8.56});
}

TEST(NVXPlacePickerConfig, KeepsItsValuesAsGiven) {
  auto empty = NVXPlacePickerConfig::initWithViewport(nullptr);
  EXPECT_EQ(empty->viewport(), nullptr);
  // The initializer that takes only a viewport sets the search type to 1.
  EXPECT_EQ(empty->searchType(), 1);

  auto viewport = zurich();
  auto config = NVXPlacePickerConfig::initWithViewportSearchType(viewport, 0);
  EXPECT_EQ(config->viewport(), viewport) << "the same object, not a copy";
  EXPECT_EQ(config->searchType(), 0);

  // An invalid viewport is kept too: each front end decides what to do with it.
  auto invalid = NVXCoordinateBounds::initWithCoordinateCoordinate({NAN, 8}, {47, 8});
  // One NaN latitude is enough to make the bounds invalid, although the second corner is a proper
  // coordinate.
  EXPECT_FALSE(invalid->isValid());
  EXPECT_EQ(NVXPlacePickerConfig::initWithViewportSearchType(invalid, -1)->viewport(), invalid);
}

TEST(NVXPlacePickerError, CodesAndUserInformation) {
  EXPECT_TRUE(kNVXPlacePickerErrorDomain.ends_with(".places.placepicker.ErrorDomain"));
  auto invalid = NVXPlacePickerInvalidViewportError();
  EXPECT_EQ(invalid->domain(), kNVXPlacePickerErrorDomain);
  EXPECT_EQ(invalid->code(), -3);
  EXPECT_EQ(invalid->userInfo().size(), 1u);
  EXPECT_EQ(invalid->localizedFailureReason(), "Invalid viewport in NVXPlacePickerConfig.");

  auto showing = NVXPlacePickerAlreadyShowingError();
  EXPECT_EQ(showing->domain(), kNVXPlacePickerErrorDomain);
  EXPECT_EQ(showing->code(), -4);
  EXPECT_TRUE(showing->userInfo().empty());
}

TEST(NVXPlacePickerError, TheFailureReasonFollowsTheApplicationsTranslation) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  auto folder =
      std::filesystem::temp_directory_path() / ("nvx-main-bundle-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "de.lproj");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the bundle reads it.
  std::ofstream(folder / "de.lproj" / "Localizable.strings")
      << "\"Invalid viewport in NVXPlacePickerConfig.\" = \"Ung\u00fcltiger Kartenausschnitt.\";\n";
  NSBundle::setMainBundlePath(folder.string());
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"de"});
  auto error = NVXPlacePickerInvalidViewportError();
  // The override, the path and the folder are gone before the reason is read, so the translation
  // must have been looked up by then.
  NSBundle::setPreferredLanguagesOverride(std::nullopt);
  NSBundle::setMainBundlePath(std::nullopt);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(error->localizedFailureReason(), "Ung\u00fcltiger Kartenausschnitt.");
}

TEST(NVXPlacePickerReports, EachReportHasItsExactText) {
  std::vector<std::string> lines;
  // The sink holds a reference to the local lines, so the previous sink has to be back before this
  // test returns.
  auto previous = NVXDeveloperLogSetSink([&](const std::string& line) { lines.push_back(line); });
  NVXLogInvalidViewportDropped();
  auto error = NSError::errorWithDomainCodeUserInfo("test.domain", 7, {});
  NVXLogAPIError(*error);
  NVXReportInvalidViewportConfiguration();
  NVXDeveloperLogSetSink(previous);

  // The count is asserted because the lines are indexed below; a missing report would otherwise
  // read past the end.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("Locara API Warning: Invalid viewport in NVXPlacePickerConfig. Default "
                          "viewport has been used."),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("Locara API error: " + error->description()), std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find("Invalid viewport in NVXPlacePickerConfig."), std::string::npos)
      << lines[2];
}

}  // namespace
