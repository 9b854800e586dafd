// A person who uses a screen reader picks a place: everything they need is found by what it
// reads, and activated as a double tap does.

#include <gtest/gtest.h>

#include "placepicker/VorlenPlacePicker.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIAccessibility.h"
#include "tests/flows/FlowTestCase.h"

namespace {

using Timeline = std::vector<std::string>;

// Tests call ask() first, then, if they need places, answerWithPlaces(). labels() and activate()
// read the window that ask() stored.
class PickWithAScreenReader : public FlowTestCase {
 protected:
  // The language override is static and would outlast the test, so it is cleared here even when an
  // assertion ended the test early.
  ~PickWithAScreenReader() override { NSBundle::setPreferredLanguagesOverride(std::nullopt); }

  void ask() {
    auto config = NVXPlacePickerConfig::initWithViewport(
        NVXCoordinateBounds::initWithCoordinateCoordinate({47.365, 8.530}, {47.380, 8.555}));
    picker = NVXPlacePicker::initWithConfig(config);
    picker->pickPlaceWithCallback(
        [this](std::shared_ptr<NVXPlace> place, std::shared_ptr<const NSError>) {
          // A pick reads "result:" and the place's ID; a callback without a place reads
          // "result:nothing".
          timeline.push_back(std::string("result:") + (place ? place->placeID() : "nothing"));
        });
    advance(1.0);
    window = keyWindow();
    // Ends only ask(), not the test that called it.
    ASSERT_NE(window, nullptr);
  }

  // Every place has a name of its own and an address.
  void answerWithPlaces() {
    // The first two are the list of places, the last is the focused one. Its name repeats part of
    // its address, so its row reads both in full.
    answerSnap({makePlace("Kunsthaus", 47.3702, 8.5484, {"museum"}, "Heimplatz 1"),
                makePlace("Lindenhof", 47.3729, 8.5410, {"park"}, "Lindenhof 1")},
               makePlace("Rennweg 35", 47.3724, 8.5396, {}, "Rennweg 35, Zürich"));
    advance(1.0);
  }

  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const auto& item : UIAccessibilityItemsInView(window))
      out.push_back(item.label);
    return out;
  }

  bool activate(const std::string& label) {
    auto item = UIAccessibilityItemWithLabel(window, label);
    if (!item) {
      // A failure is added without leaving the function, since gtest's ASSERT macros cannot be
      // used where a value is returned.
      ADD_FAILURE() << "nothing reads '" << label << "'; the screen reads:\n"
                    << UIAccessibilityDescribeItems(UIAccessibilityItemsInView(window));
      return false;
    }
    bool done = UIAccessibilityActivateItem(*item);
    // Time for the screen to react, so that a caller can read the result at once.
    advance(1.0);
    return done;
  }

  std::shared_ptr<NVXPlacePicker> picker;
  std::shared_ptr<UIWindow> window;
  Timeline timeline;
};

TEST_F(PickWithAScreenReader, FindsMarkersAndRowsByNameAndPicksOne) {
  ask();
  answerWithPlaces();
  auto read = labels();
  // Markers read a name only, "Place Kunsthaus", while rows add the address, which lets activate()
  // tell the two apart.
  for (const char* expected : {"Pick a Place", "Search", "Place Kunsthaus", "Place Lindenhof",
                               "My Location", "Place Rennweg 35, Rennweg 35, Zürich",
                               "Place Kunsthaus, Heimplatz 1", "Place Lindenhof, Lindenhof 1"}) {
    EXPECT_NE(std::find(read.begin(), read.end(), expected), read.end())
        << "nothing reads '" << expected << "'; the screen reads:\n"
        << UIAccessibilityDescribeItems(UIAccessibilityItemsInView(window));
  }

  // A marker brings its place to the top row, which then reads as that place.
  ASSERT_TRUE(activate("Place Lindenhof"));
  EXPECT_TRUE(timeline.empty()) << "a marker only focuses its place";
  auto rows = labels();
  auto top = std::find(rows.begin(), rows.end(), "Place Lindenhof, Lindenhof 1");
  auto next = std::find(rows.begin(), rows.end(), "Place Kunsthaus, Heimplatz 1");
  // Only this one needs asserting. If the top row were missing, its iterator would be the end and
  // the comparison below would fail by itself.
  ASSERT_NE(next, rows.end());
  EXPECT_LT(top, next) << "the marker's place reads first, in the top row";
  ASSERT_TRUE(activate("Place Kunsthaus, Heimplatz 1"));
  // Comparing the whole timeline also shows that there was just one result.
  EXPECT_EQ(timeline, Timeline{"result:Kunsthaus"});
}

TEST_F(PickWithAScreenReader, ReadsThePinAndTheMapButtonInTheUsersLanguage) {
  // Set before ask(), so the picker is created with German already in force.
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"de"});
  ask();
  // No places have been answered at this point; these labels must be there without them.
  auto read = labels();
  for (const char* expected :
       {"Ort auswählen", "Suchen", "Zurück", "Ausgewählter Standort", "Mein Standort"}) {
    EXPECT_NE(std::find(read.begin(), read.end(), expected), read.end())
        << "nothing reads '" << expected << "'; the screen reads:\n"
        << UIAccessibilityDescribeItems(UIAccessibilityItemsInView(window));
  }
  ASSERT_TRUE(activate("Suchen"));
  auto field = UIAccessibilityItemWithLabel(window, "Nach einem Ort suchen");
  ASSERT_TRUE(field.has_value());
  // Traits are a set of bits, so the field may have others as well.
  EXPECT_TRUE(field->traits & UIAccessibilityTraitSearchField);
}

}  // namespace
