// The style language: the picker's text, the hierarchy of names, and refused texts.
#include <gtest/gtest.h>

#include "sdk/maps/NVXMapStyle.h"
#include "sdk/maps/NVXMapStyleVocabulary.h"
#include "tests/sdk/maps/MapTestSupport.h"

namespace {

// Two rules, each switching visibility off for one element of one feature. They name just the
// top-level poi and transit, so the kinds below those, such as names beginning with "poi.", can be
// hidden only by inheriting from them.
const char* kPickerStyle =
    R"([{"featureType":"poi","elementType":"labels.icon","stylers":[{"visibility":"off"}]},)"
    R"({"featureType":"transit","elementType":"labels.icon","stylers":[{"visibility":"off"}]}])";

// compare cuts the length down to what s holds, so a text shorter than the prefix compares unequal
// rather than being read past its end.
bool startsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

TEST(NVXMapStyle, ThePickersStyleHidesOnlyTheIconsOfPointsOfInterestAndTransit) {
  std::shared_ptr<const NSError> error;
  auto style = NVXMapStyle::styleWithJSONStringError(kPickerStyle, &error);
  ASSERT_NE(style, nullptr) << (error ? error->description() : "");
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(style->rules().size(), 2u);
  int hidden = 0;
  // Walks each pair of feature and element in the vocabulary and works out the expected answer
  // from the names alone. The dot in "poi." and "transit." keeps out a feature whose name merely
  // begins with the same letters.
  for (const auto& feature : NVXMapStyleVocabulary::featureTypes()) {
    for (const auto& element : NVXMapStyleVocabulary::elementTypes()) {
      bool iconOfPoiOrTransit = (feature == "poi" || startsWith(feature, "poi.") ||
                                 feature == "transit" || startsWith(feature, "transit.")) &&
                                element == "labels.icon";
      EXPECT_EQ(style->isHidden(feature, element), iconOfPoiOrTransit) << feature << " " << element;
      hidden += iconOfPoiOrTransit;
    }
  }
  // Guards the loop above. If the vocabulary came back empty or had lost a kind, the comparisons
  // in the loop would still pass, but the count would fall short of 15.
  EXPECT_EQ(hidden, 9 + 6) << "poi and its 8 kinds, transit and its 5 kinds";
  // Inheritance runs downwards: a rule for labels.icon does not reach up to its parent, labels.
  EXPECT_FALSE(style->isHidden("poi", "labels")) << "a rule for icons says nothing of all labels";

  auto map = NVXMapView::initForPlacesWithFrame(CGRectMake(0, 0, 100, 100));
  map->setMapStyle(style);
  EXPECT_EQ(map->mapStyle(), style);
  map->setMapStyle(nullptr);
  EXPECT_EQ(map->mapStyle(), nullptr) << "back to the default style";
}

TEST(NVXMapStyle, LaterRulesWinAndStylersMerge) {
  // The rules go from everything, to road, to the geometry of road.highway, then to the labels of
  // everything. A key left out means all features or all elements, and a later rule replaces just
  // the stylers it names.
  auto style = NVXMapStyle::styleWithJSONStringError(
      R"([{"stylers":[{"saturation":-100},{"gamma":0.5}]},
          {"featureType":"road","stylers":[{"visibility":"off"}]},
          {"featureType":"road.highway","elementType":"geometry",
           "stylers":[{"visibility":"simplified"},{"color":"#FF8000"},{"weight":1.5}]},
          {"elementType":"labels","stylers":[{"hue":"#00ff00"},{"lightness":20}]}])",
      nullptr);
  ASSERT_NE(style, nullptr);
  // The road rule names no element, so it covers geometry.fill, and road.local inherits it from
  // road.
  EXPECT_TRUE(style->isHidden("road.local", "geometry.fill"));
  // The highway rule covers geometry alone, and the later labels rule sets hue and lightness but
  // no visibility, so "off" from the road rule still stands here.
  EXPECT_TRUE(style->isHidden("road.highway", "labels.text"));
  EXPECT_FALSE(style->isHidden("road.highway.controlled_access", "geometry.stroke"))
      << "the later highway rule shows its geometry again";
  // The rules that reach water set no visibility, and a feature without one is shown.
  EXPECT_FALSE(style->isHidden("water", "all"));

  // Three rules meet here. The first gives saturation and gamma, the second sets visibility to
  // off, and the third changes that to simplified and adds colour and weight.
  auto s = style->stylersForFeatureElement("road.highway", "geometry.fill");
  EXPECT_EQ(s.visibility, NVXMapStyleVisibilitySimplified);
  // The channels are read as hex bytes over 255: FF is 255 / 255 = 1, 80 is 128 / 255 and 00 is 0.
  EXPECT_EQ(s.color, UIColor::colorWithRedGreenBlueAlpha(1, 128 / 255.0, 0, 1));
  EXPECT_EQ(s.weight, 1.5);
  EXPECT_EQ(s.saturation, -100) << "from the rule for everything";
  EXPECT_EQ(s.gamma, 0.5);
  // The hue belongs to the labels rule, which does not apply to geometry; a styler that no
  // matching rule sets stays without a value.
  EXPECT_FALSE(s.hue.has_value());
  // labels.text.fill lies two levels below labels and still takes that rule's hue and lightness.
  auto labels = style->stylersForFeatureElement("water", "labels.text.fill");
  EXPECT_EQ(labels.hue, UIColor::colorWithRedGreenBlueAlpha(0, 1, 0, 1));
  EXPECT_EQ(labels.lightness, 20);

  // An array with no rules is a valid style that hides nothing, unlike the refused texts of the
  // next test.
  auto empty = NVXMapStyle::styleWithJSONStringError("[]", nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->isHidden("poi", "labels.icon"));
}

TEST(NVXMapStyle, MalformedTextsGiveNoStyleAndSayWhereTheFaultIs) {
  // Two codes divide the table: text that does not parse as JSON, and JSON that parses but is no
  // style. Reasons of the second kind begin with the path to the fault, counted from zero, so
  // [1].stylers[1].visibility is the second styler of the second rule. A fault in the outermost
  // value has no path.
  struct Case {
    const char* text;
    int64_t code;
    const char* reason;  // the failure reason begins with this
  };
  // Some rows sit right beside a limit: 101 is one past the top of the lightness range, and
  // "#12345" is one digit short. The byte \xff cannot occur in UTF-8, so that text fails in the
  // parser. So does 1e999, which is too large for a double and is refused before the range of
  // gamma is looked at.
  const Case cases[] = {
      {"", NVXMapStyleErrorInvalidJSON, "invalid JSON: parse error"},
      {"[{\"stylers\":[]}", NVXMapStyleErrorInvalidJSON, "invalid JSON: parse error"},
      {"[{\"stylers\":[{\"visibility\":\"\xff\"}]}]", NVXMapStyleErrorInvalidJSON, "invalid JSON"},
      {"{}", NVXMapStyleErrorInvalidStyle, "expected a JSON array of style rules"},
      {"[1]", NVXMapStyleErrorInvalidStyle, "[0]: expected an object"},
      {"[{}]", NVXMapStyleErrorInvalidStyle, "[0]: missing stylers"},
      {R"([{"stylers":[]},{"featureType":"poi.shop","stylers":[]}])", NVXMapStyleErrorInvalidStyle,
       "[1].featureType: unknown feature type \"poi.shop\""},
      {R"([{"featureType":7,"stylers":[]}])", NVXMapStyleErrorInvalidStyle,
       "[0].featureType: expected a string"},
      {R"([{"elementType":"labels.icons","stylers":[]}])", NVXMapStyleErrorInvalidStyle,
       "[0].elementType: unknown element type"},
      {R"([{"elementType":"all.labels","stylers":[]}])", NVXMapStyleErrorInvalidStyle,
       "[0].elementType: unknown element type"},
      {R"([{"colour":"#000000","stylers":[]}])", NVXMapStyleErrorInvalidStyle,
       "[0].colour: unknown key"},
      {R"([{"stylers":{"visibility":"off"}}])", NVXMapStyleErrorInvalidStyle,
       "[0].stylers: expected an array of stylers"},
      {R"([{"stylers":[]},{"stylers":[{"visibility":"on"},{"visibility":"hidden"}]}])",
       NVXMapStyleErrorInvalidStyle, "[1].stylers[1].visibility: expected on, off or simplified"},
      {R"([{"stylers":[{"visibility":false}]}])", NVXMapStyleErrorInvalidStyle,
       "[0].stylers[0].visibility: expected on, off or simplified"},
      {R"([{"stylers":[{}]}])", NVXMapStyleErrorInvalidStyle,
       "[0].stylers[0]: expected exactly one"},
      {R"([{"stylers":[{"visibility":"off","color":"#000000"}]}])", NVXMapStyleErrorInvalidStyle,
       "[0].stylers[0]: expected exactly one"},
      {R"([{"stylers":["off"]}])", NVXMapStyleErrorInvalidStyle,
       "[0].stylers[0]: expected exactly one"},
      {R"([{"stylers":[{"opacity":1}]}])", NVXMapStyleErrorInvalidStyle,
       "[0].stylers[0].opacity: unknown styler"},
      {R"([{"stylers":[{"color":"#12345"}]}])", NVXMapStyleErrorInvalidStyle,
       "[0].stylers[0].color: expected a colour"},
      {R"([{"stylers":[{"color":"#12345G"}]}])", NVXMapStyleErrorInvalidStyle,
       "[0].stylers[0].color: expected a colour"},
      {R"([{"stylers":[{"hue":"ff0000"}]}])", NVXMapStyleErrorInvalidStyle,
       "[0].stylers[0].hue: expected a colour"},
      {R"([{"stylers":[{"lightness":101}]}])", NVXMapStyleErrorInvalidStyle,
       "[0].stylers[0].lightness: expected a number from -100 to 100"},
      {R"([{"stylers":[{"saturation":"10"}]}])", NVXMapStyleErrorInvalidStyle,
       "[0].stylers[0].saturation: expected a number from -100 to 100"},
      {R"([{"stylers":[{"gamma":0.001}]}])", NVXMapStyleErrorInvalidStyle,
       "[0].stylers[0].gamma: expected a number from 0.01 to 10"},
      {R"([{"stylers":[{"gamma":1e999}]}])", NVXMapStyleErrorInvalidJSON,
       "invalid JSON: number overflow"},
      {R"([{"stylers":[{"weight":0}]}])", NVXMapStyleErrorInvalidStyle,
       "[0].stylers[0].weight: expected a number greater than 0"},
      {R"([{"stylers":[{"weight":true}]}])", NVXMapStyleErrorInvalidStyle,
       "[0].stylers[0].weight: expected a number greater than 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Declared inside the loop, so that an error left by one case cannot pass for the error of the
    // next.
    std::shared_ptr<const NSError> error;
    EXPECT_EQ(NVXMapStyle::styleWithJSONStringError(c.text, &error), nullptr);
    // Ends the whole test when there is no error, because the lines below dereference it.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), kNVXMapStyleErrorDomain);
    EXPECT_EQ(error->code(), c.code);
    EXPECT_TRUE(startsWith(error->localizedFailureReason(), c.reason))
        << error->localizedFailureReason();
    // The longer description has to contain the reason, so whoever logs just the description still
    // sees where the fault is.
    EXPECT_NE(error->localizedDescription().find(error->localizedFailureReason()),
              std::string::npos);
    // Without an error out-parameter the answer is the same.
    EXPECT_EQ(NVXMapStyle::styleWithJSONStringError(c.text, nullptr), nullptr);
  }
}

}  // namespace
