#include "sdk/places/NVXAutocompleteViewController.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIWindow.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXDeveloperLog.h"
#include "sdk/places/NVXInMemoryPlacesBackend.h"
#include "sdk/places/NVXPlaceTableViewCell.h"
#include "sdk/places/NVXPlacesErrors.h"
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
  int64_t selectedIndexAtCall = -2;

  int calls() const { return static_cast<int>(places.size() + errors.size()) + cancels; }

  void viewControllerDidAutocompleteWithPlace(NVXAutocompleteViewController& controller,
                                              std::shared_ptr<NVXPlace> place) override {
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
  ScopedPlacesBackend scoped{backend};
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<NVXAutocompleteViewController> controller =
      NVXAutocompleteViewController::initForPlacePicker();
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
  std::unique_ptr<TouchGenerator> touches;

  void show() {
    controller->setDelegate(delegate);
    navigation = UINavigationController::initWithRootViewController(controller);
    window = showInWindow(navigation);
    touches = std::make_unique<TouchGenerator>(window);
  }

  void type(const std::string& text) {
    ASSERT_TRUE(controller->searchField()->isFirstResponder());
    controller->searchField()->simulateTypeText(text);
    runTurns();
  }

  uint64_t lastSearch() {
    auto request = backend->lastRequestOfKind(NVXPlacesRequestKind::Autocomplete);
    EXPECT_TRUE(request.has_value());
    return request ? request->sequenceNumber : 0;
  }

  void answer(uint64_t sequenceNumber, NVXPlaceList places) {
    backend->answerAutocomplete(sequenceNumber, std::make_shared<NVXPlaceList>(std::move(places)));
    runTurns();
  }

  std::vector<std::string> shownNames() {
    std::vector<std::string> names;
    auto table = controller->resultsTable();
    table->layoutIfNeeded();
    for (int64_t row = 0; row < table->numberOfRowsInSection(0); ++row) {
      auto cell = std::dynamic_pointer_cast<NVXPlaceTableViewCell>(
          table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0)));
      names.push_back(cell ? cell->primaryTextLabel()->text() : "<no cell>");
    }
    return names;
  }

  void tapRow(int64_t row) {
    auto cell = controller->resultsTable()->cellForRowAtIndexPath(
        NSIndexPath::indexPathForRowInSection(row, 0));
    ASSERT_NE(cell, nullptr);
    touches->tapView(*cell);
    runTurns();
  }

  void tapCancel() {
    auto button = window->viewWithAccessibilityIdentifier("Cancel");
    ASSERT_NE(button, nullptr);
    touches->tapView(*button);
    runTurns();
  }

  bool noResultsShown() { return !controller->noResultsLabel()->isHidden(); }
};

TEST_F(NVXAutocompleteViewControllerTest, ChoosingASuggestionTellsTheDelegateOnce) {
  auto bounds = NVXCoordinateBounds::initWithCoordinateCoordinate({47.3, 8.4}, {47.4, 8.6});
  controller->setAutocompleteBounds(bounds);
  show();
  type("Gross");
  auto request = backend->lastRequestOfKind(NVXPlacesRequestKind::Autocomplete);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->query, "Gross");
  EXPECT_EQ(request->bounds, bounds);

  auto first = makePlace("gm", "Grossmünster", 47.3701, 8.5440);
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
  type("Lin");
  tapCancel();
  EXPECT_EQ(delegate->cancels, 1);
  tapCancel();
  // The search answered after the cancel reaches no one.
  answer(lastSearch(), {makePlace("l", "Lindenhof", 47.37, 8.54)});
  EXPECT_EQ(delegate->calls(), 1);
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

  controller->searchField()->simulateBackspace();
  runTurns();
  EXPECT_TRUE(shownNames().empty());
  EXPECT_FALSE(noResultsShown());
  type("   ");
  EXPECT_TRUE(shownNames().empty());
  EXPECT_EQ(backend->requestCountOfKind(NVXPlacesRequestKind::Autocomplete), 1u);
  EXPECT_EQ(delegate->calls(), 0);
}

TEST_F(NVXAutocompleteViewControllerTest, NoResultsAndAnswersWithNothingShowNoResults) {
  show();
  type("Zz");
  answer(lastSearch(), {});
  EXPECT_TRUE(noResultsShown());
  EXPECT_EQ(controller->noResultsLabel()->text(), "No results");
  EXPECT_TRUE(shownNames().empty());

  type("a");
  answer(lastSearch(), {makePlace("z", "Zza", 1, 1)});
  EXPECT_FALSE(noResultsShown());
  type("b");
  backend->answerWithNothing(lastSearch());
  runTurns();
  EXPECT_TRUE(noResultsShown());
  EXPECT_TRUE(shownNames().empty());
  EXPECT_EQ(delegate->calls(), 0);
}

TEST_F(NVXAutocompleteViewControllerTest, OnlyTheNewestTextsAnswerShows) {
  show();
  type("G");
  uint64_t older = lastSearch();
  type("r");
  uint64_t newer = lastSearch();
  ASSERT_NE(older, newer);
  answer(newer, {makePlace("gm", "Grossmünster", 47.3701, 8.5440)});
  // The older text's answers arrive late: a result, and an error for another older one.
  answer(older, {makePlace("g", "Gessnerallee", 47.37, 8.53)});
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Grossmünster"});
  type("o");
  uint64_t newest = lastSearch();
  backend->failRequest(newer,
                       NVXPlacesErrorWithCodeDescription(NVXPlacesErrorNetworkError, "late"));
  runTurns();
  EXPECT_TRUE(delegate->errors.empty());
  answer(newest, {});
  EXPECT_TRUE(noResultsShown());
}

TEST_F(NVXAutocompleteViewControllerTest, SearchesThePlacesServiceInsideTheBoundsFirst) {
  NVXPlacesClient::sharedClient()->setBackend(NVXInMemoryPlacesBackend::initWithPlaces({
      makePlace("far", "Park Far", 46.0, 8.0),
      makePlace("inside", "Park Inside", 47.35, 8.5),
      makePlace("near", "Park Near", 47.5, 8.5),
  }));
  controller->setAutocompleteBounds(
      NVXCoordinateBounds::initWithCoordinateCoordinate({47.3, 8.4}, {47.4, 8.6}));
  show();
  type("park");
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"Park Inside", "Park Near", "Park Far"}));
  tapRow(2);
  ASSERT_EQ(delegate->places.size(), 1u);
  EXPECT_EQ(delegate->places[0]->placeID(), "far");
  EXPECT_EQ(controller->selectedIndex(), 2);
}

TEST_F(NVXAutocompleteViewControllerTest, AppearingWithoutADelegateIsLogged) {
  std::vector<std::string> lines;
  auto previous = NVXDeveloperLogSetSink([&](const std::string& line) { lines.push_back(line); });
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
  EXPECT_EQ(badge->frame(), CGRectMake(16, 16, 40, 40));
  EXPECT_EQ(cell->typeIcon()->frame(), CGRectMake(8, 8, 24, 24));
  ASSERT_TRUE(badge->backgroundColor().has_value());
  EXPECT_NE(*badge->backgroundColor(), UIColor::whiteColor());
  EXPECT_EQ(badge->backgroundColor()->red, badge->backgroundColor()->blue);

  // The labels to its right, to the right margin, the pair centred in the row.
  CGRect primary = cell->primaryTextLabel()->frame();
  CGRect secondary = cell->secondaryTextLabel()->frame();
  EXPECT_EQ(primary.origin.x, 72);
  EXPECT_EQ(primary.size.width, 390 - 72 - 16);
  EXPECT_EQ(secondary.origin.x, 72);
  EXPECT_EQ(cell->primaryTextLabel()->font().pointSize, 16);
  EXPECT_EQ(cell->secondaryTextLabel()->font().pointSize, 13);
  EXPECT_EQ(cell->secondaryTextLabel()->textColor(), UIColor::grayColor());
  EXPECT_GE(secondary.origin.y, primary.origin.y + primary.size.height);
  double top = primary.origin.y;
  double bottom = 72 - (secondary.origin.y + secondary.size.height);
  EXPECT_NEAR(top, bottom, 1);
  EXPECT_FALSE(cell->secondaryTextLabel()->isHidden());

  // Without an address the name is centred alone.
  cell->secondaryTextLabel()->setText("");
  cell->setNeedsLayout();
  cell->layoutIfNeeded();
  primary = cell->primaryTextLabel()->frame();
  EXPECT_NEAR(primary.origin.y + primary.size.height / 2, 36, 0.5);
  EXPECT_TRUE(cell->secondaryTextLabel()->isHidden());

  cell->prepareForReuse();
  EXPECT_EQ(cell->primaryTextLabel()->text(), "");
  EXPECT_EQ(cell->typeIcon()->image(), nullptr);
}

}  // namespace
