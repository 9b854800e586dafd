/*
 * Checks how the two callback arguments, a place and an error, become one outcome with a line of
 * JSON and an exit status. An error decides first, then a place, and with neither the outcome is a
 * cancel. Where a test parses the line back, it does not depend on key order or spacing; the
 * cancel test compares the exact text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "demo/NVXDemoOutcome.h"
#include "platform/foundation/NSError.h"
#include "sdk/places/NVXPlace.h"

namespace {

// Only the address varies. The quotes in the name and in the link must be escaped in the JSON, and
// the ü takes more than one byte.
std::shared_ptr<NVXPlace> place(std::optional<std::string> address) {
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      "ChIJ-zh", "Kunsthaus \"Zürich\"", std::move(address), {47.3703, 8.548},
      {"museum", "point_of_interest"}, {"<a href=\"https://example.org\">Data</a>"});
}

TEST(DemoOutcome, APickIsOneLineOfJSONWithThePlace) {
  auto outcome = NVXDemoOutcome::withCallbackArguments(place("Heimplatz 1, 8001 Zürich"), nullptr);
  std::string line = outcome.json();
  // A raw line break would split the outcome for a reader that takes one line at a time.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  auto json = nlohmann::json::parse(line);
  EXPECT_EQ(json["outcome"], "picked");
  EXPECT_EQ(json["place"]["placeID"], "ChIJ-zh");
  EXPECT_EQ(json["place"]["name"], "Kunsthaus \"Zürich\"");
  EXPECT_EQ(json["place"]["formattedAddress"], "Heimplatz 1, 8001 Zürich");
  EXPECT_DOUBLE_EQ(json["place"]["latitude"].get<double>(), 47.3703);
  EXPECT_DOUBLE_EQ(json["place"]["longitude"].get<double>(), 8.548);
  EXPECT_EQ(json["place"]["types"], (nlohmann::json{"museum", "point_of_interest"}));
  EXPECT_EQ(json["place"]["attributions"].size(), 1u);
  EXPECT_EQ(outcome.exitStatus(), 0);
}

TEST(DemoOutcome, AnAbsentAddressIsNull) {
  auto json =
      nlohmann::json::parse(NVXDemoOutcome::withCallbackArguments(place({}), nullptr).json());
  EXPECT_TRUE(json["place"]["formattedAddress"].is_null());
}

TEST(DemoOutcome, NothingIsACancel) {
  auto outcome = NVXDemoOutcome::withCallbackArguments(nullptr, nullptr);
  EXPECT_EQ(outcome.json(), R"({"outcome":"cancelled"})");
  // A cancel ends with 0 just as a pick does, so only the JSON tells them apart.
  EXPECT_EQ(outcome.exitStatus(), 0);
}

TEST(DemoOutcome, AnErrorWinsOverAPlaceAndExitsTwo) {
  auto error = NSError::errorWithDomainCodeUserInfo(
      "NVXPlacePickerErrorDomain", -3, {{NSLocalizedDescriptionKey, "The viewport is invalid"}});
  auto outcome = NVXDemoOutcome::withCallbackArguments(place({}), error);
  auto json = nlohmann::json::parse(outcome.json());
  // Comparing the whole object also proves that nothing of the place given with the error is left
  // in it.
  EXPECT_EQ(json, (nlohmann::json{{"outcome", "error"},
                                  {"domain", "NVXPlacePickerErrorDomain"},
                                  {"code", -3},
                                  {"description", "The viewport is invalid"}}));
  EXPECT_EQ(outcome.exitStatus(), 2);
}

TEST(DemoOutcome, BadUTF8InTheDataStillGivesValidJSON) {
  // The byte C3 opens a two-byte UTF-8 sequence that the name ends without finishing. The parser
  // throws on invalid UTF-8, so the line must carry the replacement character U+FFFD, bytes EF BF
  // BD, instead.
  auto broken = NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      "x", "Caf\xC3", std::nullopt, {1, 2}, {}, {});
  std::string line = NVXDemoOutcome::withCallbackArguments(broken, nullptr).json();
  auto json = nlohmann::json::parse(line);
  EXPECT_EQ(json["place"]["name"], "Caf\xEF\xBF\xBD");
}

}  // namespace
