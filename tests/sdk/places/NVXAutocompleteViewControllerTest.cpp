/*
 * Drives the place search screen as a user would, by typing, tapping rows and cancelling, and
 * checks what it asks of the places backend and what it tells its delegate. Searches go to a
 * scripted backend, where a test answers or fails each one by its sequence number and so decides
 * the order in which answers arrive; one test uses an in-memory backend that answers by itself.
 * The first pick, cancel or failure ends the screen, and later events must not reach the delegate.
 * The fixture's show has to run before its typing and tapping helpers, because it creates the
 * window and the touches.
 */
#include "sdk/places/NVXAutocompleteViewController.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIWindow.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXDeveloperLog.h"
#include "sdk/places/NVXInMemoryPlacesBackend.h"
#include "sdk/places/NVXPlaceCategoryIcons.h"
#include "sdk/places/NVXPlaceTableViewCell.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "sdk/places/NVXRecentPlaces.h"
#include "sdk/places/NVXScriptedPlacesBackend.h"
#include "tests/sdk/places/PlacesTestSupport.h"
#include "tests/support/PlatformTestCase.h"
#include "tests/support/TouchGenerator.h"

namespace {

// Records what the screen told its delegate.
class RecordingDelegate final : public NVXAutocompleteViewControllerDelegate {
 public:
  std::vector<std::shared_ptr<NVXPlace>> places;
  std::vector<std::shared_ptr<const NSError>> errors;
  int cancels = 0;
  // Starts at -2, which is neither a row nor the controller's own -1 for no choice, so a test can
  // tell that no place was reported.
  int64_t selectedIndexAtCall = -2;

  // Adds up all three outcomes, so a test that expects 1 also rules out a second outcome of
  // another kind.
  int calls() const { return static_cast<int>(places.size() + errors.size()) + cancels; }

  void viewControllerDidAutocompleteWithPlace(NVXAutocompleteViewController& controller,
                                              std::shared_ptr<NVXPlace> place) override {
    // Read inside the callback, to show that the controller has set its index before the delegate
    // hears of the place.
    selectedIndexAtCall = controller.selectedIndex();
    places.push_back(std::move(place));
  }
  void viewControllerDidFailAutocompleteWithError(NVXAutocompleteViewController&,
                                                  std::shared_ptr<const NSError> error) override {
    errors.push_back(std::move(error));
  }
  void wasCancelled(NVXAutocompleteViewController&) override { ++cancels; }
};

class NVXAutocompleteViewControllerTest : public PlatformTestCase {
 protected:
  std::shared_ptr<NVXScriptedPlacesBackend> backend = NVXScriptedPlacesBackend::init();
  // Built from backend, so it must be declared after it: members are constructed in the order of
  // declaration and destroyed in reverse.
  ScopedPlacesBackend scoped{backend};
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<NVXAutocompleteViewController> controller =
      NVXAutocompleteViewController::initForPlacePicker();
  // Each test remembers its own picks, in memory.
  std::shared_ptr<NVXRecentPlaces> recent = NVXRecentPlaces::initWithPath(std::nullopt);

  // Set in the constructor and not in show, so that a test which puts the controller on screen
  // itself uses the same store too.
  NVXAutocompleteViewControllerTest() { controller->setRecentPlaces(recent); }
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
  std::unique_ptr<TouchGenerator> touches;

  // The delegate is set before the screen appears, since appearing without one writes a line to
  // the developer log. The touches come last because they are sent to the window.
  void show() {
    controller->setDelegate(delegate);
    navigation = UINavigationController::initWithRootViewController(controller);
    window = showInWindow(navigation);
    touches = std::make_unique<TouchGenerator>(window);
  }

  // Adds to what the field already holds: type("G") and then type("r") leaves "Gr". The turns
  // afterwards let the search go out, so lastSearch can find it.
  void type(const std::string& text) {
    ASSERT_TRUE(controller->searchField()->isFirstResponder());
    controller->searchField()->simulateTypeText(text);
    runTurns();
  }

  // Fails the test and returns 0 when no search was made. It uses EXPECT because the ASSERT macros
  // return without a value and so do not compile in a function that has one.
  uint64_t lastSearch() {
    auto request = backend->lastRequestOfKind(NVXPlacesRequestKind::Autocomplete);
    EXPECT_TRUE(request.has_value());
    return request ? request->sequenceNumber : 0;
  }

  // Answers the search with the given number, which need not be the newest, then lets the run loop
  // turn so that the table can take up the result.
  void answer(uint64_t sequenceNumber, NVXPlaceList places) {
    backend->answerAutocomplete(sequenceNumber, std::make_shared<NVXPlaceList>(std::move(places)));
    runTurns();
  }

  std::vector<std::string> shownNames() {
    std::vector<std::string> names;
    auto table = controller->resultsTable();
    // Laid out first, so that the rows of the latest answer have their cells before they are read.
    table->layoutIfNeeded();
    for (int64_t row = 0; row < table->numberOfRowsInSection(0); ++row) {
      auto cell = std::dynamic_pointer_cast<NVXPlaceTableViewCell>(
          table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0)));
      // A row without a cell still adds an entry, so the list keeps its length and a failed
      // comparison shows which row it was.
      names.push_back(cell ? cell->primaryTextLabel()->text() : "<no cell>");
    }
    return names;
  }

  void tapRow(int64_t row) {
    auto cell = controller->resultsTable()->cellForRowAtIndexPath(
        NSIndexPath::indexPathForRowInSection(row, 0));
    // Returns from this helper only; the calling test goes on and then fails at its own checks.
    ASSERT_NE(cell, nullptr);
    touches->tapView(*cell);
    runTurns();
  }

  void tapCancel() {
    // Found by its identifier in the whole window, as the button belongs to the navigation bar and
    // not to the controller's view.
    auto button = window->viewWithAccessibilityIdentifier("Cancel");
    ASSERT_NE(button, nullptr);
    touches->tapView(*button);
    runTurns();
  }

  bool noResultsShown() { return !controller->noResultsLabel()->isHidden(); }

  // Gives null when the row has no cell or a cell of another class, so callers check before using
  // it.
  std::shared_ptr<NVXPlaceTableViewCell> cellAt(int64_t row) {
    controller->resultsTable()->layoutIfNeeded();
    return std::dynamic_pointer_cast<NVXPlaceTableViewCell>(
        controller->resultsTable()->cellForRowAtIndexPath(
            NSIndexPath::indexPathForRowInSection(row, 0)));
  }

  // The name of a row with its bold stretches in brackets: "[Gross]münster".
  std::string shownHighlight(int64_t row) {
    auto cell = cellAt(row);
    if (!cell) return "<no cell>";
    auto text = cell->primaryTextLabel()->attributedText();
    // A label that was given plain text has no attributed text; its name is returned without
    // brackets.
    if (!text) return cell->primaryTextLabel()->text();
    std::string out;
    // Each run is a stretch with one set of attributes. Only the bold ones get brackets, so
    // "Zürich HB" with two bold runs reads "[Zür]ich [H]B".
    for (const auto& run : text->runs()) {
      std::string piece = text->substringWithRange(run.range);
      bool bold = run.attributes.font && run.attributes.font->bold;
      out += bold ? "[" + piece + "]" : piece;
    }
    return out;
  }

  // Address and coordinate are the same for each place made here, so rows differ by name and types
  // alone.
  static std::shared_ptr<NVXPlace> typedPlace(const std::string& id, const std::string& name,
                                              std::vector<std::string> types) {
    return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
        id, name, "Somewhere 1, Zürich", {47.37, 8.54}, std::move(types), {});
  }
};

TEST_F(NVXAutocompleteViewControllerTest, ChoosingASuggestionTellsTheDelegateOnce) {
  auto bounds = NVXCoordinateBounds::initWithCoordinateCoordinate({47.3, 8.4}, {47.4, 8.6});
  controller->setAutocompleteBounds(bounds);
  show();
  type("Gross");
  auto request = backend->lastRequestOfKind(NVXPlacesRequestKind::Autocomplete);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->query, "Gross");
  // The bounds set before the screen was shown travel with the search.
  EXPECT_EQ(request->bounds, bounds);

  auto first = makePlace("gm", "Grossmünster", 47.3701, 8.5440);
  // Given an address of its own, so that the check of the second line below cannot be met by the
  // other row.
  auto second = NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      "gp", "Grossplatz", "Platz 1, Zürich", {47.37, 8.54}, {}, {});
  answer(request->sequenceNumber, {first, second});
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"Grossmünster", "Grossplatz"}));
  auto cell = std::dynamic_pointer_cast<NVXPlaceTableViewCell>(
      controller->resultsTable()->cellForRowAtIndexPath(
          NSIndexPath::indexPathForRowInSection(1, 0)));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->secondaryTextLabel()->text(), "Platz 1, Zürich");
  EXPECT_FALSE(noResultsShown());

  tapRow(1);
  ASSERT_EQ(delegate->places.size(), 1u);
  // The delegate gets the very object from the backend's answer, not another place with the same
  // content.
  EXPECT_EQ(delegate->places[0], second);
  EXPECT_EQ(delegate->selectedIndexAtCall, 1);
  EXPECT_EQ(controller->selectedIndex(), 1);

  // Further taps and answers do nothing; the screen stays for its presenter to dismiss.
  tapRow(0);
  tapCancel();
  EXPECT_EQ(delegate->calls(), 1);
  EXPECT_EQ(navigation->topViewController(), controller);
}

TEST_F(NVXAutocompleteViewControllerTest, CancelTellsTheDelegateOnce) {
  show();
  EXPECT_EQ(controller->navigationItem()->leftBarButtonItem()->accessibilityIdentifier(), "Cancel");
  // Leaves a search unanswered when the screen is cancelled, so that its late answer can be tried
  // below.
  type("Lin");
  tapCancel();
  EXPECT_EQ(delegate->cancels, 1);
  // The button is still there after the first cancel, but the screen has ended and the second tap
  // is not passed on.
  tapCancel();
  // The search answered after the cancel reaches no one.
  answer(lastSearch(), {makePlace("l", "Lindenhof", 47.37, 8.54)});
  EXPECT_EQ(delegate->calls(), 1);
  // No place was chosen, so the index stays at -1, although an answer came in afterwards.
  EXPECT_EQ(controller->selectedIndex(), -1);
  EXPECT_EQ(navigation->topViewController(), controller);
}

TEST_F(NVXAutocompleteViewControllerTest, AFailingSearchTellsTheDelegateOnce) {
  show();
  type("Lin");
  auto error = NVXPlacesErrorWithCodeDescription(NVXPlacesErrorQueryFailed, "query failed");
  backend->failRequest(lastSearch(), error);
  runTurns();
  ASSERT_EQ(delegate->errors.size(), 1u);
  EXPECT_EQ(delegate->errors[0], error);
  // The helper first asserts that the field still has the focus. It is therefore the ended screen,
  // and not a lost keyboard, that keeps the second search from being made.
  type("d");
  EXPECT_EQ(backend->requestCountOfKind(NVXPlacesRequestKind::Autocomplete), 1u)
      << "asked again after it ended";
  tapCancel();
  EXPECT_EQ(delegate->calls(), 1);
}

TEST_F(NVXAutocompleteViewControllerTest, EmptyTextAsksNothingAndEmptiesTheList) {
  show();
  EXPECT_TRUE(shownNames().empty());
  EXPECT_FALSE(noResultsShown());
  type("L");
  answer(lastSearch(), {makePlace("l", "Lindenhof", 47.37, 8.54)});
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Lindenhof"});

  // Takes away the one letter typed. With no recent places in the store the list goes back to
  // empty, and an empty field is not treated as a search without results.
  controller->searchField()->simulateBackspace();
  runTurns();
  EXPECT_TRUE(shownNames().empty());
  EXPECT_FALSE(noResultsShown());
  // Blanks alone count as no text: the number of searches stays at the one made for "L".
  type("   ");
  EXPECT_TRUE(shownNames().empty());
  EXPECT_EQ(backend->requestCountOfKind(NVXPlacesRequestKind::Autocomplete), 1u);
  EXPECT_EQ(delegate->calls(), 0);
}

TEST_F(NVXAutocompleteViewControllerTest, NoResultsAndAnswersWithNothingShowNoResults) {
  show();
  type("Zz");
  // An answer with no places is a normal outcome, shown on the screen itself and not reported to
  // the delegate as an error.
  answer(lastSearch(), {});
  EXPECT_TRUE(noResultsShown());
  EXPECT_EQ(controller->noResultsLabel()->text(), "No results");
  EXPECT_TRUE(shownNames().empty());

  type("a");
  // A result in between takes the label down, so that its return in the next step can be seen.
  answer(lastSearch(), {makePlace("z", "Zza", 1, 1)});
  EXPECT_FALSE(noResultsShown());
  type("b");
  // Goes through a different backend call than the empty list above, yet has to end the same way:
  // the label shows and the delegate hears nothing.
  backend->answerWithNothing(lastSearch());
  runTurns();
  EXPECT_TRUE(noResultsShown());
  EXPECT_TRUE(shownNames().empty());
  EXPECT_EQ(delegate->calls(), 0);
}

TEST_F(NVXAutocompleteViewControllerTest, OnlyTheNewestTextsAnswerShows) {
  show();
  type("G");
  // Two searches are now open at once. Their numbers are kept so that the newer can be answered
  // first.
  uint64_t older = lastSearch();
  type("r");
  uint64_t newer = lastSearch();
  ASSERT_NE(older, newer);
  answer(newer, {makePlace("gm", "Grossmünster", 47.3701, 8.5440)});
  // The older text's answers arrive late: a result, and an error for another older one.
  answer(older, {makePlace("g", "Gessnerallee", 47.37, 8.53)});
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Grossmünster"});
  // A third search is open while the second, already answered, goes on to fail. That failure
  // belongs to an older text, so it must neither reach the delegate nor end the screen.
  type("o");
  uint64_t newest = lastSearch();
  backend->failRequest(newer,
                       NVXPlacesErrorWithCodeDescription(NVXPlacesErrorNetworkError, "late"));
  runTurns();
  EXPECT_TRUE(delegate->errors.empty());
  // The newest search is still listened to after the late failure, which shows that the screen has
  // not ended.
  answer(newest, {});
  EXPECT_TRUE(noResultsShown());
}

TEST_F(NVXAutocompleteViewControllerTest, SearchesThePlacesServiceInsideTheBoundsFirst) {
  // Takes the place of the scripted backend for this test. This one answers by itself, so the rows
  // are there once type returns and no call to answer is needed. The places are given farthest
  // first, so the expected order cannot come from the order of the list.
  NVXPlacesClient::sharedClient()->setBackend(NVXInMemoryPlacesBackend::initWithPlaces({
      makePlace("far", "Park Far", 46.0, 8.0),
      makePlace("inside", "Park Inside", 47.35, 8.5),
      makePlace("near", "Park Near", 47.5, 8.5),
  }));
  controller->setAutocompleteBounds(
      NVXCoordinateBounds::initWithCoordinateCoordinate({47.3, 8.4}, {47.4, 8.6}));
  show();
  type("park");
  // Only the latitude 47.35 lies within 47.3 to 47.4. Of the two places outside, the one at 47.5
  // comes before the one at 46.0.
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"Park Inside", "Park Near", "Park Far"}));
  tapRow(2);
  ASSERT_EQ(delegate->places.size(), 1u);
  EXPECT_EQ(delegate->places[0]->placeID(), "far");
  EXPECT_EQ(controller->selectedIndex(), 2);
}

TEST_F(NVXAutocompleteViewControllerTest, AppearingWithoutADelegateIsLogged) {
  std::vector<std::string> lines;
  // The sink writes to a local vector by reference, so the previous sink has to be put back before
  // the test returns. It is kept here for that.
  auto previous = NVXDeveloperLogSetSink([&](const std::string& line) { lines.push_back(line); });
  // Does not go through show, which would set a delegate.
  window = showInWindow(UINavigationController::initWithRootViewController(controller));
  NVXDeveloperLogSetSink(std::move(previous));
  EXPECT_EQ(lines, std::vector<std::string>{
                       "LocaraPlaces: NVXAutocompleteViewController has no delegate; set one "
                       "before presenting it, or its results are lost."});
}

TEST(NVXPlaceTableViewCellTest, LaysOutTheBadgeAndTwoLabels) {
  auto cell = NVXPlaceTableViewCell::initWithReuseIdentifier("place");
  EXPECT_EQ(cell->reuseIdentifier(), "place");
  EXPECT_EQ(cell->frame().size.height, NVXPlaceTableViewCell::kRowHeight);
  cell->setFrame(CGRectMake(0, 0, 390, 72));
  cell->primaryTextLabel()->setText("Grossmünster");
  cell->secondaryTextLabel()->setText("Grossmünsterplatz, 8001 Zürich");
  cell->layoutIfNeeded();

  // The icon sits centred on a grey badge at the left, so a white icon shows on the white row.
  auto badge = cell->iconBadge();
  ASSERT_EQ(cell->typeIcon()->superview(), badge);
  // The numbers follow from centring: (72 - 40) / 2 = 16 for the badge in the row, and (40 - 24) /
  // 2 = 8 for the icon in the badge.
  EXPECT_EQ(badge->frame(), CGRectMake(16, 16, 40, 40));
  EXPECT_EQ(cell->typeIcon()->frame(), CGRectMake(8, 8, 24, 24));
  ASSERT_TRUE(badge->backgroundColor().has_value());
  EXPECT_NE(*badge->backgroundColor(), UIColor::whiteColor());
  EXPECT_EQ(badge->backgroundColor()->red, badge->backgroundColor()->blue);

  // The labels to its right, to the right margin, the pair centred in the row.
  CGRect primary = cell->primaryTextLabel()->frame();
  CGRect secondary = cell->secondaryTextLabel()->frame();
  // 16 of margin, 40 of badge and another 16 of gap make 72; the width is what remains of the row
  // less the right margin, 390 - 72 - 16 = 302.
  EXPECT_EQ(primary.origin.x, 72);
  EXPECT_EQ(primary.size.width, 390 - 72 - 16);
  EXPECT_EQ(secondary.origin.x, 72);
  EXPECT_EQ(cell->primaryTextLabel()->font().pointSize, 16);
  EXPECT_EQ(cell->secondaryTextLabel()->font().pointSize, 13);
  EXPECT_EQ(cell->secondaryTextLabel()->textColor(), UIColor::grayColor());
  EXPECT_GE(secondary.origin.y, primary.origin.y + primary.size.height);
  double top = primary.origin.y;
  double bottom = 72 - (secondary.origin.y + secondary.size.height);
  // The space above the name equals the space below the address, to within a point to allow for
  // rounding of the text heights.
  EXPECT_NEAR(top, bottom, 1);
  EXPECT_FALSE(cell->secondaryTextLabel()->isHidden());

  // Without an address the name is centred alone.
  cell->secondaryTextLabel()->setText("");
  cell->setNeedsLayout();
  cell->layoutIfNeeded();
  primary = cell->primaryTextLabel()->frame();
  // With the second line hidden, the middle of the name lies at half the row height, 72 / 2 = 36.
  EXPECT_NEAR(primary.origin.y + primary.size.height / 2, 36, 0.5);
  EXPECT_TRUE(cell->secondaryTextLabel()->isHidden());

  // A reused cell must not show the text or icon of the place it held before.
  cell->prepareForReuse();
  EXPECT_EQ(cell->primaryTextLabel()->text(), "");
  EXPECT_EQ(cell->typeIcon()->image(), nullptr);
}

// Each row shows its category's glyph on its colour, and the typed text in bold where it
// starts the name or one of its words.
TEST_F(NVXAutocompleteViewControllerTest, RowsShowTheirCategoryAndTheTypedTextInBold) {
  show();
  // Two words are typed, and each is looked for on its own at the start of the words in a name.
  // Upper and lower case count as equal, and so do u and ü: "zur" marks "Zür".
  type("zur h");
  answer(lastSearch(), {typedPlace("hb", "Zürich HB", {"train_station", "transit_station"}),
                        typedPlace("zh", "Hotel Zürcher Hof", {"lodging"}),
                        typedPlace("gv", "Genève", {"locality", "political"}),
                        typedPlace("x", "Zur Hohen Promenade", {"point_of_interest"})});
  EXPECT_EQ(shownHighlight(0), "[Zür]ich [H]B");
  // One typed word can mark several places in a name: "h" marks both Hotel and Hof, whatever the
  // order in which the words were typed.
  EXPECT_EQ(shownHighlight(1), "[H]otel [Zür]cher [H]of");
  EXPECT_EQ(shownHighlight(2), "Genève") << "found by another name: nothing to mark";
  EXPECT_EQ(shownHighlight(3), "[Zur] [H]ohen Promenade");

  // The category expected in each row. The first row has two types and shows train_station; the
  // last has point_of_interest alone and shows as establishment.
  const char* categories[] = {"train_station", "lodging", "locality", "establishment"};
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    auto cell = cellAt(row);
    ASSERT_NE(cell, nullptr);
    auto glyph = cell->typeIcon()->image();
    ASSERT_NE(glyph, nullptr);
    // Asking for the same category again gives the same image object, so comparing the pointers is
    // enough.
    EXPECT_EQ(glyph, NVXPlaceCategoryGlyph(categories[row]));
    // The badge colour can depend on the appearance, so it is resolved with the cell's own traits
    // before it is compared.
    EXPECT_EQ(cell->iconBadge()->backgroundColor(),
              NVXPlaceCategoryBadgeColor(categories[row])
                  .resolvedColorWithTraitCollection(cell->traitCollection()));
    // A radius of half the side makes the square badge a circle.
    EXPECT_EQ(cell->iconBadge()->cornerRadius(), NVXPlaceTableViewCell::kBadgeSize / 2);
    EXPECT_EQ(cell->secondaryTextLabel()->text(), "Somewhere 1, Zürich");
  }
  EXPECT_EQ(cellAt(0)->accessibilityLabel(), "Zürich HB, Somewhere 1, Zürich");
}

// An empty field offers the places chosen before, newest first, until the first letter; a
// chosen place, found or recent, comes first next time; Clear forgets them.
TEST_F(NVXAutocompleteViewControllerTest, AnEmptyFieldOffersTheRecentPlaces) {
  auto older = typedPlace("old", "Kunsthaus", {"museum"});
  auto newer = typedPlace("new", "Lindenhof", {"park"});
  // Added oldest first, because the store puts each new place at the front. Both are in place
  // before the screen is shown.
  recent->addPlace(older);
  recent->addPlace(newer);
  show();
  EXPECT_TRUE(controller->showsRecentPlaces());
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"Lindenhof", "Kunsthaus"}));
  auto header = controller->resultsTable()->tableHeaderView();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->accessibilityIdentifier(),
            NVXAutocompleteViewController::kRecentHeaderAccessibilityIdentifier);
  // The recent places come from the store, so showing them costs no search.
  EXPECT_EQ(backend->requestCountOfKind(NVXPlacesRequestKind::Autocomplete), 0u);

  // The recent list is dropped as a whole and not filtered: Kunsthaus begins with K and still
  // goes. The search for "K" stays unanswered, so the rows that return after the backspace can
  // only be the recent ones.
  type("K");
  EXPECT_FALSE(controller->showsRecentPlaces());
  EXPECT_TRUE(shownNames().empty()) << "recent places go at once, before the answer";
  EXPECT_EQ(controller->resultsTable()->tableHeaderView(), nullptr);
  controller->searchField()->simulateBackspace();
  runTurns();
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"Lindenhof", "Kunsthaus"}));

  // Row 1 is Kunsthaus, the older of the two. A recent place is reported just like a found one,
  // with its row as the index.
  tapRow(1);
  ASSERT_EQ(delegate->places.size(), 1u);
  EXPECT_EQ(delegate->places[0], older);
  EXPECT_EQ(delegate->selectedIndexAtCall, 1);
  // Choosing a place again moves it to the front instead of adding it a second time.
  EXPECT_EQ(placeIDs(recent->places()), (std::vector<std::string>{"old", "new"}));
}

TEST_F(NVXAutocompleteViewControllerTest, AChosenSuggestionIsRememberedAndClearForgetsAll) {
  show();
  EXPECT_EQ(controller->resultsTable()->tableHeaderView(), nullptr) << "no heading over nothing";
  type("Gross");
  auto found = typedPlace("gm", "Grossmünster", {"church"});
  answer(lastSearch(), {found});
  tapRow(0);
  EXPECT_EQ(placeIDs(recent->places()), std::vector<std::string>{"gm"});

  // The first screen ended with its pick, so a second one with the same store is needed to see
  // what was remembered. It is pushed onto the same navigation controller, which keeps the window
  // and the touches usable.
  auto again = NVXAutocompleteViewController::initForPlacePicker();
  again->setRecentPlaces(recent);
  again->setDelegate(delegate);
  navigation->pushViewControllerAnimated(again, false);
  runTurns();
  // The helpers read the member controller, so it has to point to the new screen before shownNames
  // is called.
  controller = again;
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Grossmünster"});
  auto clear = window->viewWithAccessibilityIdentifier(
      NVXAutocompleteViewController::kClearRecentAccessibilityIdentifier);
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->accessibilityLabel(), "Clear recent places");
  touches->tapView(*clear);
  runTurns();
  EXPECT_TRUE(shownNames().empty());
  EXPECT_TRUE(recent->places().empty());
  EXPECT_EQ(again->resultsTable()->tableHeaderView(), nullptr);
  // The one call is the pick on the first screen; both screens report to the same delegate.
  EXPECT_EQ(delegate->calls(), 1) << "clearing picks nothing";
}

// The field is a rounded box with a magnifier; its clear button shows while there is text to
// clear, and a tap on it empties the field and brings back the recent places.
TEST_F(NVXAutocompleteViewControllerTest, TheSearchFieldHasAMagnifierAndAClearButton) {
  // One recent place is stored so that its row can show the list coming back once the field has
  // been cleared.
  recent->addPlace(typedPlace("lh", "Lindenhof", {"park"}));
  show();
  auto field = controller->searchField();
  EXPECT_GT(field->cornerRadius(), 0);
  ASSERT_NE(field->leftView(), nullptr);
  EXPECT_FALSE(field->leftView()->isHidden());
  auto magnifier = std::dynamic_pointer_cast<UIImageView>(field->leftView());
  ASSERT_NE(magnifier, nullptr);
  EXPECT_NE(magnifier->image(), nullptr) << "the toolkit's magnifier image";
  EXPECT_TRUE(field->clearButton()->isHidden()) << "nothing to clear yet";
  type("Lin");
  // The frames compared below are current only after this layout, as the clear button has just
  // appeared.
  field->layoutIfNeeded();
  ASSERT_FALSE(field->clearButton()->isHidden());
  EXPECT_NE(field->clearButton()->currentImage(), nullptr);
  // The text area has to lie between the magnifier and the clear button, so that a long text runs
  // under neither of them.
  CGRect text = field->textRectForBounds(field->bounds());
  EXPECT_GE(text.origin.x, CGRectGetMaxX(field->leftView()->frame()));
  EXPECT_LE(CGRectGetMaxX(text), CGRectGetMinX(field->clearButton()->frame()));

  touches->tapView(*field->clearButton());
  runTurns();
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(field->clearButton()->isHidden());
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Lindenhof"});
  // Clearing the field is neither a cancel nor a pick, so the screen goes on and the delegate
  // hears nothing.
  EXPECT_EQ(delegate->calls(), 0);
}

}  // namespace
