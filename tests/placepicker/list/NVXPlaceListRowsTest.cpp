/*
 * Checks the overlay's list: which sections and rows appear for a given mix of places and focused
 * result, what they show, and what a pick reports. Section 0 holds the focused place or a fixed
 * updating row, section 1 the listed places or a fixed activity row, and section 2 the
 * attributions when there are some. Many tests call the setters and then ask the overlay's data
 * source and delegate methods directly. Those that need cells on screen or real touches show the
 * overlay in a window first. Picks end up in the recording selector, which the fixture must keep
 * alive because the overlay does not.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "placepicker/list/NVXPlaceListAttributionCell.h"
#include "placepicker/list/NVXPlaceListOverlayViewController.h"
#include "placepicker/resources/NVXPlacePickerColors.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/placepicker/list/NVXPlaceListOverlayTestAccess.h"
#include "tests/support/PlatformTestCase.h"
#include "tests/support/TouchGenerator.h"

namespace {

using namespace placelist_test;
using Access = NVXPlaceListOverlayTestAccess;
using PlaceList = NVXPlaceListOverlayViewController::PlaceList;

// Takes the section first, the reverse of the factory it calls. Swapped arguments would still
// compile, since both are plain integers.
NSIndexPath at(int64_t section, int64_t row) {
  return NSIndexPath::indexPathForRowInSection(row, section);
}

class PlaceListRowsTest : public PlatformTestCase {
 protected:
  PlaceListRowsTest() { overlay->setDelegate(selector); }

  UITableView& table() { return *Access::table(*overlay); }
  // Asks the overlay's data source for the cell, so it works without a window or layout. The
  // table's own lookup returns only cells that are currently on display.
  std::shared_ptr<UITableViewCell> cellAt(int64_t section, int64_t row) {
    return overlay->tableViewCellForRowAtIndexPath(table(), at(section, row));
  }
  // Null when the row is not a place row, such as the fixed rows or the attribution row.
  std::shared_ptr<NVXPlaceTableViewCell> placeCellAt(int64_t section, int64_t row) {
    return std::dynamic_pointer_cast<NVXPlaceTableViewCell>(cellAt(section, row));
  }
  // Calls the delegate method directly, without touches and without changing the table's
  // selection. It can therefore name rows and sections that do not exist.
  void tap(int64_t section, int64_t row) {
    overlay->tableViewDidSelectRowAtIndexPath(table(), at(section, row));
  }
  // The window point at the middle of a row.
  CGPoint rowCentre(int64_t section, int64_t row) {
    // A null target view means window coordinates, which is what the touch generator works in. The
    // overlay must already be in a window for this point to be meaningful.
    CGRect rect =
        table().convertRectToView(table().rectForRowAtIndexPath(at(section, row)), nullptr);
    return CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));
  }

  // Comes before the overlay so that its texts are already English when it is created.
  EnglishTexts english;
  std::shared_ptr<NVXPlaceListOverlayViewController> overlay =
      NVXPlaceListOverlayViewController::init();
  std::shared_ptr<RecordingSelector> selector = std::make_shared<RecordingSelector>();
};

// ---- The row model

struct RowModelCase {
  // Also used as the suffix of the generated test's name, so it must be unique and free of spaces
  // and punctuation.
  const char* name;
  // Nullopt leaves the places unset, while an empty vector sets an empty list. Both are expected
  // to look the same in the table.
  std::optional<std::vector<const char*>> placeIDs;  // ids; the name is "Name <id>"
  const char* focusedID;                             // nullptr: no focused result
  int64_t sections;
  // Counts the places left after the focused one is taken out, or 1 for the activity row.
  int64_t resultRows;
  bool updatingRow;                      // section 0 is the fixed updating row
  bool activityRow;                      // section 1 is the fixed activity row
  std::vector<std::string> listedNames;  // the place rows of section 1, in order
};

// GoogleTest finds this overload through the type's namespace and prints the name in failures,
// instead of the raw bytes of the struct.
void PrintTo(const RowModelCase& c, std::ostream* out) {
  *out << c.name;
}

class PlaceListRowModelTest : public PlaceListRowsTest,
                              public testing::WithParamInterface<RowModelCase> {};

// Builds the places and the focused result from the case, sets both, and checks the table's counts
// against the cells the data source returns. The fixed rows are recognised by identity, not by
// their text.
TEST_P(PlaceListRowModelTest, SectionsRowsAndWhatTheyShow) {
  const RowModelCase& c = GetParam();
  std::optional<PlaceList> places;
  std::shared_ptr<NVXPlace> focusedPlace;
  if (c.placeIDs) {
    places.emplace();
    for (const char* id : *c.placeIDs) {
      // Every place carries an attribution, so the third section shows whenever there are places.
      places->push_back(makePlace(id, std::string("Name ") + id, "Street", {"Data by Vorlen"}));
    }
  }
  // The focused place is called "Focus" and a listed one "Name", so a listed text shows which
  // object it came from even when the identifiers are equal.
  if (c.focusedID) focusedPlace = makePlace(c.focusedID, std::string("Focus ") + c.focusedID);
  overlay->setPlaces(places);
  overlay->setFocusedPlaceResult(focusedPlace ? focusOn(focusedPlace) : nullptr);

  EXPECT_EQ(table().numberOfSections(), c.sections);
  EXPECT_EQ(table().numberOfRowsInSection(0), 1);
  EXPECT_EQ(table().numberOfRowsInSection(1), c.resultRows);
  EXPECT_EQ(table().numberOfRowsInSection(2), c.sections == 3 ? 1 : 0);
  // Asked of the overlay itself, because section 3 lies beyond what the table knows. The answer
  // must be 0 and not a failure.
  EXPECT_EQ(overlay->tableViewNumberOfRowsInSection(table(), 3), 0);

  EXPECT_EQ(cellAt(0, 0) == Access::updatingCell(*overlay), c.updatingRow);
  // When the focused place is the only place, section 1 has no rows, so there is no cell to ask
  // for.
  if (c.resultRows > 0) {
    EXPECT_EQ(cellAt(1, 0) == Access::activityCell(*overlay), c.activityRow);
  }
  std::vector<std::string> listed;
  if (!c.activityRow) {
    for (int64_t row = 0; row < c.resultRows; ++row) {
      auto cell = placeCellAt(1, row);
      ASSERT_NE(cell, nullptr);
      listed.push_back(cell->primaryTextLabel()->text());
    }
  }
  EXPECT_EQ(listed, c.listedNames);
  if (c.sections == 3) {
    EXPECT_NE(std::dynamic_pointer_cast<NVXPlaceListAttributionCell>(cellAt(2, 0)), nullptr);
  }
}

// Two cases settle the less obvious rules. With places a, f, f and focus f only one f is taken
// out, leaving a and f. With p as both the only place and the focus, section 1 has 0 rows and no
// activity row, because that row depends on whether places were given, not on whether any are left
// to list.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceListRowModelTest,
    testing::Values(
        RowModelCase{"Nothing", std::nullopt, nullptr, 2, 1, true, true, {}},
        RowModelCase{"EmptyList", std::vector<const char*>{}, nullptr, 2, 1, true, true, {}},
        RowModelCase{
            "OnlyTheFocusedPlace", std::vector<const char*>{"p"}, "p", 3, 0, false, false, {}},
        RowModelCase{"FocusedInTheMiddle",
                     std::vector<const char*>{"a", "f", "b"},
                     "f",
                     3,
                     2,
                     false,
                     false,
                     {"Name a", "Name b"}},
        RowModelCase{"SharedIdentifierRemovedOnce",
                     std::vector<const char*>{"a", "f", "f"},
                     "f",
                     3,
                     2,
                     false,
                     false,
                     {"Name a", "Name f"}},
        RowModelCase{"FocusNotInTheList",
                     std::vector<const char*>{"a", "b"},
                     "z",
                     3,
                     2,
                     false,
                     false,
                     {"Name a", "Name b"}},
        RowModelCase{"ListWithoutFocus",
                     std::vector<const char*>{"a", "b"},
                     nullptr,
                     3,
                     2,
                     true,
                     false,
                     {"Name a", "Name b"}},
        RowModelCase{"FocusWhilePlacesAreSearched", std::nullopt, "f", 2, 1, false, true, {}}),
    [](const testing::TestParamInfo<RowModelCase>& info) { return info.param.name; });

// Uses the table's count of height queries as a measure of reloads: a call that reloads twice asks
// for about twice as many heights as one that reloads once.
TEST_F(PlaceListRowsTest, EachStateTakesOneReload) {
  auto window = showInWindow(UIViewController::init());
  window->addSubview(overlay->view());
  overlay->setHeaderHeight(300);
  PlaceList places = manyPlaces(4);
  // Raised at the start so the test can see which of the later calls lower it: searching does not,
  // showing results does.
  overlay->setShowsRetryableErrorScreen(true);
  // One setter's reload of the same content is the measure.
  overlay->setPlaces(places);
  uint64_t before = table().heightQueryCount();
  overlay->setFocusedPlaceResult(focusOn(places[1]));
  uint64_t oneReload = table().heightQueryCount() - before;
  // Without this check a counter stuck at 0 would make the later comparisons pass without proving
  // anything.
  ASSERT_GT(oneReload, 0u);

  overlay->showSearching();
  EXPECT_FALSE(overlay->places().has_value());
  EXPECT_EQ(overlay->focusedPlaceResult(), nullptr);
  EXPECT_TRUE(overlay->showsRetryableErrorScreen()) << "searching leaves the panel to the answer";
  // Read again here so that whatever searching asked for is left out of the next difference.
  before = table().heightQueryCount();
  auto focus = focusOn(places[1]);
  overlay->showResults(places, focus);
  EXPECT_EQ(table().heightQueryCount() - before, oneReload) << "places and focus: one reload";
  EXPECT_EQ(overlay->focusedPlaceResult(), focus);
  EXPECT_EQ(overlay->places()->size(), 4u);
  EXPECT_FALSE(overlay->showsRetryableErrorScreen());
  EXPECT_EQ(table().numberOfRowsInSection(1), 3) << "the focused place is on top, not listed";

  // The panel covers the list, so raising it must leave both the places and the query count as
  // they are.
  before = table().heightQueryCount();
  overlay->showRetryableError();
  EXPECT_TRUE(overlay->showsRetryableErrorScreen());
  EXPECT_FALSE(Access::errorPanel(*overlay)->isHidden());
  EXPECT_EQ(overlay->places()->size(), 4u) << "the list keeps what it showed";
  EXPECT_EQ(table().heightQueryCount(), before) << "no reload under the panel";
}

TEST_F(PlaceListRowsTest, TheIdentifierMatchIsExact) {
  overlay->setPlaces(PlaceList{makePlace("abc", "Lower"), makePlace("ABC", "Upper")});
  overlay->setFocusedPlaceResult(focusOn(makePlace("ABC", "Focus")));
  // Only "ABC" equals the focused identifier, so "abc" stays listed. A comparison that ignores
  // case could have removed the wrong entry.
  ASSERT_EQ(table().numberOfRowsInSection(1), 1);
  EXPECT_EQ(placeCellAt(1, 0)->primaryTextLabel()->text(), "Lower");
  // The displayed list follows every setter: a new focus puts the old one back.
  overlay->setFocusedPlaceResult(focusOn(makePlace("abc", "Focus")));
  EXPECT_EQ(placeCellAt(1, 0)->primaryTextLabel()->text(), "Upper");
  // Without a focused result nothing is held back, so both places are listed again.
  overlay->setFocusedPlaceResult(nullptr);
  EXPECT_EQ(table().numberOfRowsInSection(1), 2);
}

TEST_F(PlaceListRowsTest, TheSetterKeepsItsOwnCopyOfThePlaces) {
  PlaceList given{makePlace("a", "A"), makePlace("b", "B")};
  overlay->setPlaces(given);
  // Emptying the caller's list must not reach the overlay, which would otherwise lose its rows
  // without a reload.
  given.clear();
  ASSERT_TRUE(overlay->places().has_value());
  EXPECT_EQ(overlay->places()->size(), 2u);
  // Nothing and an empty list are kept apart.
  overlay->setPlaces(PlaceList{});
  ASSERT_TRUE(overlay->places().has_value());
  EXPECT_TRUE(overlay->places()->empty());
  // The displayed list mirrors the difference: it is present but empty for an empty list, and
  // absent when there are no places.
  EXPECT_TRUE(Access::displayedPlaces(*overlay).has_value());
  overlay->setPlaces(std::nullopt);
  EXPECT_FALSE(overlay->places().has_value());
  EXPECT_FALSE(Access::displayedPlaces(*overlay).has_value());
}

// ---- What the rows show

struct FocusedRowCase {
  const char* name;
  // An empty address and an absent one must lead to the same texts.
  std::optional<std::string> address;
  std::string primary;
  std::string secondary;
};

void PrintTo(const FocusedRowCase& c, std::ostream* out) {
  *out << c.name;
}

class PlaceListFocusedRowTest : public PlaceListRowsTest,
                                public testing::WithParamInterface<FocusedRowCase> {};

TEST_P(PlaceListFocusedRowTest, TextsAndColours) {
  const FocusedRowCase& c = GetParam();
  // No places are set, which shows that the focused row depends on the focused result alone.
  overlay->setFocusedPlaceResult(focusOn(makePlace("f", "Café Blue", c.address)));
  auto cell = placeCellAt(0, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->primaryTextLabel()->text(), c.primary);
  EXPECT_EQ(cell->secondaryTextLabel()->text(), c.secondary);
  EXPECT_EQ(cell->backgroundColor(), NVXPlacePickerColors::blueBackgroundColor());
  EXPECT_EQ(cell->primaryTextLabel()->textColor(), UIColor::whiteColor());
  EXPECT_EQ(cell->secondaryTextLabel()->textColor(), UIColor::whiteColor());
}

// With an address, the name is on the first line and the address on the second. Without one, the
// invitation takes the first line and the name moves down to the second, so the row never has an
// empty second line in these cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceListFocusedRowTest,
    testing::Values(FocusedRowCase{"WithAddress", "1 Rue Bleue", "Café Blue", "1 Rue Bleue"},
                    FocusedRowCase{"EmptyAddress", "", "Select this location", "Café Blue"},
                    FocusedRowCase{"NoAddress", std::nullopt, "Select this location", "Café Blue"}),
    [](const testing::TestParamInfo<FocusedRowCase>& info) { return info.param.name; });

TEST_F(PlaceListRowsTest, PlaceRowsKeepTheirOwnLookAndEachPositionItsOwnRowView) {
  overlay->setPlaces(PlaceList{makePlace("f", "Focus", "F Street"), makePlace("a", "Alpha"),
                               makePlace("b", "Beta", "B Street")});
  overlay->setFocusedPlaceResult(focusOn(makePlace("f", "Focus", "F Street")));
  auto window = showInWindow(overlay);

  // These cells come from the table and not from the data source, so the overlay has to be in a
  // window and the rows visible.
  auto focused =
      std::dynamic_pointer_cast<NVXPlaceTableViewCell>(table().cellForRowAtIndexPath(at(0, 0)));
  auto alpha =
      std::dynamic_pointer_cast<NVXPlaceTableViewCell>(table().cellForRowAtIndexPath(at(1, 0)));
  auto beta =
      std::dynamic_pointer_cast<NVXPlaceTableViewCell>(table().cellForRowAtIndexPath(at(1, 1)));
  ASSERT_TRUE(focused && alpha && beta) << table().stateDescription();
  EXPECT_EQ(alpha->primaryTextLabel()->text(), "Alpha");
  EXPECT_EQ(alpha->secondaryTextLabel()->text(), "") << "an absent address shows nothing";
  EXPECT_EQ(beta->secondaryTextLabel()->text(), "B Street");
  // The focused row's blue and white must not reach the list rows, even though they use the same
  // cell class.
  EXPECT_NE(alpha->backgroundColor(), NVXPlacePickerColors::blueBackgroundColor());
  EXPECT_NE(alpha->primaryTextLabel()->textColor(), UIColor::whiteColor());

  // The reuse identifier is the text of the index path, so a cell is only reused at its own
  // position. That keeps the focused row's colours away from list rows and lets the checks below
  // expect the very same cell objects after a reload.
  std::vector<std::string> identifiers{focused->reuseIdentifier(), alpha->reuseIdentifier(),
                                       beta->reuseIdentifier()};
  EXPECT_EQ(identifiers[0], at(0, 0).description());
  EXPECT_EQ(identifiers[1], at(1, 0).description());
  EXPECT_EQ(identifiers[2], at(1, 1).description());

  // A reload hands every row view back to the position it came from.
  overlay->setFocusedPlaceResult(overlay->focusedPlaceResult());
  // The reload has to finish before the table is asked for its cells again.
  runTurns();
  EXPECT_EQ(table().cellForRowAtIndexPath(at(0, 0)), focused);
  EXPECT_EQ(table().cellForRowAtIndexPath(at(1, 0)), alpha);
  EXPECT_EQ(table().cellForRowAtIndexPath(at(1, 1)), beta);
}

TEST_F(PlaceListRowsTest, TheFixedRowsAreBuiltOnceAndKeepTheirContent) {
  // Kept from before the first display, so the later comparisons prove identity and not just equal
  // content.
  auto updating = Access::updatingCell(*overlay);
  auto activity = Access::activityCell(*overlay);
  EXPECT_EQ(updating->reuseIdentifier(), "updatingCell");
  EXPECT_EQ(updating->textLabel()->text(), "Updating places…");
  EXPECT_EQ(updating->backgroundColor(), NVXPlacePickerColors::blueBackgroundColor());
  EXPECT_EQ(updating->textLabel()->textColor(), UIColor::whiteColor());

  EXPECT_EQ(activity->reuseIdentifier(), "activityIndicatorCell");
  ASSERT_EQ(activity->contentView()->subviews().size(), 1u);
  auto indicator =
      std::dynamic_pointer_cast<UIActivityIndicatorView>(activity->contentView()->subviews()[0]);
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(indicator->activityIndicatorViewStyle(), UIActivityIndicatorViewStyleGray);
  EXPECT_TRUE(indicator->isAnimating());
  // 18 is flexible width (2) plus flexible height (16), which is how the indicator comes to fill
  // the row once the row has its size.
  EXPECT_EQ(indicator->autoresizingMask(), 18u);

  // Shown, taken away by a result and shown again: the same row views, content intact.
  auto window = showInWindow(overlay);
  EXPECT_EQ(table().cellForRowAtIndexPath(at(0, 0)), updating);
  EXPECT_EQ(table().cellForRowAtIndexPath(at(1, 0)), activity);
  EXPECT_EQ(indicator->frame(), activity->contentView()->bounds()) << "fills the row";
  overlay->setPlaces(PlaceList{makePlace("a", "A")});
  overlay->setFocusedPlaceResult(focusOn(makePlace("f", "F")));
  runTurns();
  overlay->setPlaces(std::nullopt);
  overlay->setFocusedPlaceResult(nullptr);
  // Both setters have run by now, so the table is back in its first state and must show the two
  // fixed cells again.
  runTurns();
  EXPECT_EQ(table().cellForRowAtIndexPath(at(0, 0)), updating);
  EXPECT_EQ(table().cellForRowAtIndexPath(at(1, 0)), activity);
  EXPECT_EQ(updating->textLabel()->text(), "Updating places…");
  EXPECT_TRUE(indicator->isAnimating());
}

// ---- Attributions

TEST_F(PlaceListRowsTest, AttributionsAreASetInTwelvePointTextWithLinksKept) {
  overlay->setPlaces(
      PlaceList{makePlace("a", "A", std::nullopt, {"<b>Alpha Maps</b>", "Shared Data"}),
                makePlace("b", "B", std::nullopt,
                          {"Shared Data", "<a href=\"https://beta.example/\">Beta</a>"}),
                makePlace("c", "C")});
  auto text = Access::attributions(*overlay);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->string(), "Alpha Maps, Shared Data, Beta") << "each distinct string once";
  // The first string is bold in its markup, so this proves that one font replaces whatever the
  // markup asked for, while the link below survives.
  for (const NSAttributedRun& run : text->runs()) {
    EXPECT_EQ(run.attributes.font, UIFont::systemFontOfSize(12)) << text->description();
  }
  // The link covers only part of the text, so it has to be read at the position where "Beta"
  // begins.
  std::size_t beta = text->string().find("Beta");
  EXPECT_EQ(text->attributesAtIndexEffectiveRange(beta).link, "https://beta.example/");
  EXPECT_EQ(table().numberOfSections(), 3);
  auto row = std::dynamic_pointer_cast<NVXPlaceListAttributionCell>(cellAt(2, 0));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->attributions(), text) << "the row shows the current attributions";

  // The focus leaves them alone; new places without attributions or nothing remove them.
  overlay->setFocusedPlaceResult(focusOn(makePlace("a", "A")));
  // The same object and not just the same text: a change of focus does not rebuild the
  // attributions.
  EXPECT_EQ(Access::attributions(*overlay), text);
  overlay->setPlaces(PlaceList{makePlace("d", "D")});
  EXPECT_EQ(Access::attributions(*overlay), nullptr);
  EXPECT_EQ(table().numberOfSections(), 2);
  overlay->setPlaces(PlaceList{makePlace("a", "A", std::nullopt, {"Alpha Maps"})});
  EXPECT_EQ(table().numberOfSections(), 3);
  overlay->setPlaces(std::nullopt);
  EXPECT_EQ(Access::attributions(*overlay), nullptr);
  EXPECT_EQ(table().numberOfSections(), 2);
}

// ---- Selection styles and taps

TEST_F(PlaceListRowsTest, RowsHighlightOnlyWhileAPlaceIsFocused) {
  overlay->setPlaces(
      PlaceList{makePlace("a", "A", std::nullopt, {"Credits"}), makePlace("b", "B")});
  auto window = showInWindow(overlay);
  // The four rows are the updating row, a, b and the attribution row.
  ASSERT_EQ(table().visibleCells().size(), 4u) << table().stateDescription();
  for (const auto& cell : table().visibleCells()) {
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleNone);
  }
  overlay->setFocusedPlaceResult(focusOn(makePlace("f", "F")));
  runTurns();
  // Still four: the focused place takes the updating row's position, and since f is not among the
  // places, none is taken out of the list.
  ASSERT_EQ(table().visibleCells().size(), 4u);
  for (const auto& cell : table().visibleCells()) {
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleDefault);
  }
}

TEST_F(PlaceListRowsTest, TapsInEachSection) {
  // While nothing is known, neither fixed row reports anything.
  tap(0, 0);
  tap(1, 0);
  EXPECT_TRUE(selector->picks.empty());

  auto a = makePlace("a", "A", std::nullopt, {"Credits"});
  auto f = makePlace("f", "F");
  auto b = makePlace("b", "B");
  auto focused = focusOn(f);
  // Set to a value the overlay would not arrive at by itself, so that overwriting it during a pick
  // would be noticed.
  focused->setPlaceIndex(7);
  overlay->setPlaces(PlaceList{a, f, b});
  overlay->setFocusedPlaceResult(focused);

  tap(0, 0);
  ASSERT_EQ(selector->picks.size(), 1u);
  EXPECT_EQ(selector->picks[0], focused) << "the focused result object itself";
  EXPECT_EQ(focused->placeFrom(), NVXPlacePickerResultSourceFocusedPlace);
  EXPECT_EQ(focused->placeIndex(), 7) << "left as the picker screen set it";

  // With f focused, the list shows a and b. Row 1 is therefore b with index 1, although b stands
  // at index 2 in the places that were set.
  tap(1, 1);
  ASSERT_EQ(selector->picks.size(), 2u);
  EXPECT_NE(selector->picks[1], focused);
  EXPECT_EQ(selector->picks[1]->place(), b);
  EXPECT_EQ(selector->picks[1]->placeFrom(), NVXPlacePickerResultSourceListOrMarker);
  EXPECT_EQ(selector->picks[1]->placeIndex(), 1) << "the index among the listed places";

  // The attribution row, a row past the end of the list and a section that does not exist, in that
  // order.
  tap(2, 0);
  tap(1, 2);
  tap(5, 0);
  EXPECT_EQ(selector->picks.size(), 2u) << "the attribution row and no row report nothing";

  // Without a focused place the rows do not highlight, yet a tap still picks.
  overlay->setFocusedPlaceResult(nullptr);
  // The updating row is back in section 0 and must stay silent, so only the second tap adds a
  // pick.
  tap(0, 0);
  tap(1, 0);
  ASSERT_EQ(selector->picks.size(), 3u);
  EXPECT_EQ(selector->picks[2]->place(), a);
  EXPECT_EQ(selector->picks[2]->placeIndex(), 0);

  // A delegate that has gone hears nothing, and nothing breaks.
  selector.reset();
  tap(1, 0);
}

TEST_F(PlaceListRowsTest, ARowWithoutAPlaceOffersNothingToPick) {
  // A snap answer without a focused place, and an empty entry among the places.
  overlay->setPlaces(PlaceList{nullptr, makePlace("a", "A", std::nullopt, {"Credits"})});
  // A result without a place still counts as a focused result: section 0 shows a place row with
  // the invitation and not the updating row.
  overlay->setFocusedPlaceResult(focusOn(nullptr));
  auto focusedRow = placeCellAt(0, 0);
  ASSERT_NE(focusedRow, nullptr);
  EXPECT_EQ(focusedRow->primaryTextLabel()->text(), "Select this location");
  EXPECT_EQ(focusedRow->secondaryTextLabel()->text(), "");
  // The null entry keeps its row, with empty text. Dropping it would shift the rows below against
  // the places they stand for.
  ASSERT_EQ(table().numberOfRowsInSection(1), 2);
  EXPECT_EQ(placeCellAt(1, 0)->primaryTextLabel()->text(), "");
  // Collecting attributions has to pass over the null entry without following it.
  EXPECT_EQ(Access::attributions(*overlay)->string(), "Credits");

  tap(0, 0);
  tap(1, 0);
  EXPECT_TRUE(selector->picks.empty());
  tap(1, 1);
  ASSERT_EQ(selector->picks.size(), 1u);
  EXPECT_EQ(selector->picks[0]->place()->placeID(), "a");
  // The index still counts the null entry, so a is at 1.
  EXPECT_EQ(selector->picks[0]->placeIndex(), 1);
}

TEST_F(PlaceListRowsTest, TouchesPickRowsAndSelectionsEndWhenTheOverlayLeaves) {
  auto b = makePlace("b", "B");
  auto focused = focusOn(makePlace("f", "F"));
  overlay->setPlaces(PlaceList{makePlace("a", "A"), b});
  overlay->setFocusedPlaceResult(focused);
  overlay->setHeaderHeight(300);
  auto window = showInWindow(overlay);
  TouchGenerator touches(window);

  // A real touch goes through the window to the table, so this covers the table's own selection,
  // which the direct calls in the other tests leave out.
  touches.tap(rowCentre(1, 1));
  ASSERT_EQ(selector->picks.size(), 1u);
  EXPECT_EQ(selector->picks[0]->place(), b);
  EXPECT_EQ(selector->picks[0]->placeIndex(), 1);
  touches.tap(rowCentre(0, 0));
  ASSERT_EQ(selector->picks.size(), 2u);
  EXPECT_EQ(selector->picks[1], focused);
  EXPECT_EQ(table().indexPathsForSelectedRows(), std::vector<NSIndexPath>{at(0, 0)})
      << "a tapped row stays selected while the overlay is shown";
  EXPECT_TRUE(table().cellForRowAtIndexPath(at(0, 0))->isSelected());

  // The first argument says the overlay is disappearing, the second that nothing is animated. The
  // pair of calls makes up one full departure, during which the selection has to be cleared.
  overlay->beginAppearanceTransition(false, false);
  overlay->endAppearanceTransition();
  EXPECT_TRUE(table().indexPathsForSelectedRows().empty());
  // The cell must drop its selected state as well, or the row would still look chosen when the
  // overlay returns.
  EXPECT_FALSE(table().cellForRowAtIndexPath(at(0, 0))->isSelected());
}

}  // namespace
