// An application's settings reach the picker: its own places backend, its own location source
// and its language; and the test driver an application's tests use finds rows, markers and the
// search field by what they read.

#include <gtest/gtest.h>

#include "placepicker/VorlenPlacePicker.h"
#include "placepicker/api/NVXPickerLanguageScope.h"
#include "placepicker/testing/NVXPlacePickerTestDriver.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSException.h"
#include "platform/uikit/UIAccessibility.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "tests/flows/FlowTestCase.h"
#include "tests/support/LogCapture.h"

namespace {

using Names = std::vector<std::string>;

std::shared_ptr<NVXCoordinateBounds> zurich() {
  return NVXCoordinateBounds::initWithCoordinateCoordinate({47.365, 8.530}, {47.380, 8.555});
}

// Shows a picker with the settings under test through ask(), replies to its search through
// answer(), then reads the screen through the driver and the result through outcome.
class ConfiguredPicker : public FlowTestCase {
 protected:
  // A picker still showing holds itself: it is left the way a user leaves it.
  ~ConfiguredPicker() override {
    // The picker's callback captures this fixture, so the picker has to be closed here, before the
    // members are destroyed. The loop ends as soon as no key window is left.
    for (int step = 0; step < 3 && keyWindow(); ++step) {
      driver.tapBack();
      advance(1.0);
    }
    // The override is shared by the whole program and would otherwise carry over into the next
    // test.
    NSBundle::setPreferredLanguagesOverride(std::nullopt);
  }

  // The settings are the only thing that varies between most callers; a null viewport leaves the
  // picker without a place to search until a location arrives.
  void ask(NVXPlacePickerSettings settings, std::shared_ptr<NVXCoordinateBounds> viewport = zurich()) {
    auto config =
        NVXPlacePickerConfig::initWithViewportSearchTypeSettings(viewport, 1, std::move(settings));
    picker = NVXPlacePicker::initWithConfig(config);
    picker->pickPlaceWithCallback(
        [this](std::shared_ptr<NVXPlace> place, std::shared_ptr<const NSError> error) {
          // The outcome is a place's ID, "error" or "cancelled". It stays empty until the callback
          // runs, which lets a test check that nothing has been picked yet.
          outcome = place ? place->placeID() : error ? "error" : "cancelled";
        });
    advance(1.0);
  }

  // Takes the backend as an argument so that the same reply can come from the shared one or from a
  // picker's own. A failed assertion leaves only this helper, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  static void answer(NVXScriptedPlacesBackend& from) {
    auto snap = from.lastPendingRequestOfKind(NVXPlacesRequestKind::SnapToPlace);
    ASSERT_TRUE(snap) << "the backend was not asked";
    // The last place is the focused one: it heads the rows and gets no marker. The two in the list
    // follow it as rows in this order and are the only markers.
    from.answerSnapToPlace(
        snap->sequenceNumber,
        snapResponse({makePlace("kunsthaus", 47.3702, 8.5484, {"museum"}, "Heimplatz 1"),
                      makePlace("lindenhof", 47.3729, 8.5410, {"park"}, "Lindenhof 1")},
                     makePlace("rennweg", 47.3724, 8.5396, {}, "Rennweg 35")));
    advance(1.0);
  }

  std::shared_ptr<NVXPlacePicker> picker;
  std::string outcome;
  NVXPlacePickerTestDriver driver;
};

TEST_F(ConfiguredPicker, AsksItsOwnBackendForPlacesAndSuggestionsNeverTheSharedOne) {
  auto own = NVXScriptedPlacesBackend::init();
  ask({.placesBackend = own});
  ASSERT_NO_FATAL_FAILURE(answer(*own));
  // Three rows from a list of two: the focused place comes first, then kunsthaus and lindenhof.
  EXPECT_EQ(driver.rowNames(), (Names{"Place rennweg", "Place kunsthaus", "Place lindenhof"}));

  // The driver's actions return an empty string on success and otherwise a message saying what was
  // wrong, so comparing with "" prints that message on failure.
  EXPECT_EQ(driver.typeInSearch("Lin"), "");
  advance(1.0);
  auto suggestions = own->lastPendingRequestOfKind(NVXPlacesRequestKind::Autocomplete);
  ASSERT_TRUE(suggestions);
  EXPECT_EQ(suggestions->query, "Lin");
  // The reply is matched to its request by sequence number, so it must use the one just read from
  // the pending request.
  own->answerAutocomplete(suggestions->sequenceNumber,
                          std::make_shared<NVXPlaceList>(NVXPlaceList{
                              makePlace("lindenhof", 47.3729, 8.5410, {"park"}, "Lindenhof 1")}));
  advance(1.0);
  EXPECT_EQ(driver.rowNames(), Names{"Place lindenhof"}) << "the suggestions are the rows now";
  // Here backend is the fixture's shared one and own is the picker's. The session accounting
  // checked next must reach the picker's own backend too, not only the searches.
  EXPECT_EQ(backend->requests().size(), 0u) << "the shared backend heard nothing";
  EXPECT_GE(own->requestCountOfKind(NVXPlacesRequestKind::SessionAccounting), 1u);
}

TEST_F(ConfiguredPicker, FollowsItsOwnLocationSource) {
  auto own = NVXLocationSource::init();
  // With no viewport the first search waits for a location, so the number of searches shows which
  // source the picker listens to.
  ask({.locationSource = own}, nullptr);
  deliverLocation(40.7128, -74.0060);  // the shared source: this picker does not listen
  advance(1.0);
  EXPECT_EQ(count(NVXPlacesRequestKind::SnapToPlace), 0u);

  // A Zurich fix, far from the New York one above, so the searched coordinate also proves which
  // source it came from.
  own->deliverLocation(CLLocation::initWithLatitudeLongitude(47.3779, 8.5403));
  advance(2.0);
  auto snap = backend->lastRequestOfKind(NVXPlacesRequestKind::SnapToPlace);
  ASSERT_TRUE(snap) << "the picker never searched at its source's fix";
  EXPECT_NEAR(snap->coordinate.latitude, 47.3779, 1e-6);
  EXPECT_NEAR(snap->coordinate.longitude, 8.5403, 1e-6);
}

TEST_F(ConfiguredPicker, ShowsItsTextsInItsLanguageWhileItLives) {
  // The application's choice and the picker's differ on purpose: German labels show that the
  // picker's language wins, and French coming back shows that the earlier value was restored
  // rather than cleared.
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"fr"});
  ask({.language = "de"});
  ASSERT_NO_FATAL_FAILURE(answer(*backend));
  auto window = keyWindow();
  EXPECT_TRUE(UIAccessibilityItemWithLabel(window, "Ort auswählen"))
      << UIAccessibilityDescribeItems(UIAccessibilityItemsInView(window));
  EXPECT_TRUE(UIAccessibilityItemWithLabel(window, "Suchen"));

  EXPECT_EQ(driver.tapRowNamed("Place lindenhof"), "");
  advance(2.0);
  EXPECT_EQ(outcome, "lindenhof");
  // The language lasts as long as the picker, so the test's own reference has to go before the
  // override is read; the extra turns let the run loop finish pending work.
  picker.reset();
  runTurns();
  EXPECT_EQ(NSBundle::preferredLanguagesOverride(), std::optional<std::vector<std::string>>({"fr"}))
      << "the application's own choice returns with the picker gone";
}

TEST(NVXPickerLanguageScope, TheNewestLivingScopeWinsAndTheLastGoneRestores) {
  NSBundle::setPreferredLanguagesOverride(std::nullopt);
  auto first = std::make_unique<NVXPickerLanguageScope>("de");
  auto second = std::make_unique<NVXPickerLanguageScope>("ja");
  EXPECT_EQ(NSBundle::preferredLanguages().front(), "ja");
  // Dropping the newest scope brings back the language of the older one that is still alive, not
  // yet the state before both.
  second.reset();
  EXPECT_EQ(NSBundle::preferredLanguages().front(), "de");
  second = std::make_unique<NVXPickerLanguageScope>("fr");
  first.reset();  // an older scope going first leaves the newer one in force
  EXPECT_EQ(NSBundle::preferredLanguages().front(), "fr");
  // No scope is left now, so the override returns to the unset state from the top of the test.
  second.reset();
  EXPECT_EQ(NSBundle::preferredLanguagesOverride(), std::nullopt);
}

TEST(NVXPlacePickerSettings, TakesLanguageTagsAndRefusesAnythingThatWouldBeAPath) {
  for (const char* tag : {"de", "pt-BR", "zh_Hant_TW", "es-419"}) {
    EXPECT_EQ(NVXPlacePickerConfig::initWithViewportSearchTypeSettings(nullptr, 1, {.language = tag})
                  ->language(),
              tag);
  }
  // Path pieces, misplaced or doubled hyphens, a leading digit, a space and an overlong word are
  // each refused. A refusal does not throw: the language falls back to empty and one log line
  // names the problem.
  for (const char* bad : {"../../etc", "de/../fr", "de.lproj", "-de", "de-", "de--CH", "1de",
                          "d e", "deutschland-schweiz"}) {
    LogCapture log;
    EXPECT_EQ(NVXPlacePickerConfig::initWithViewportSearchTypeSettings(nullptr, 1, {.language = bad})
                  ->language(),
              "")
        << bad;
    EXPECT_EQ(log.countContaining("is not a language tag"), 1u) << bad;
  }
}

TEST_F(ConfiguredPicker, DefaultsAreTheSharedClientAndSource) {
  auto config = NVXPlacePickerConfig::initWithViewport(nullptr);
  // Compared as pointers: without settings the picker uses the very same shared objects, and a
  // null backend means that none of its own was set.
  EXPECT_EQ(config->placesClient(), NVXPlacesClient::sharedClient());
  EXPECT_EQ(config->locationSource(), NVXLocationSource::sharedSource());
  EXPECT_EQ(config->language(), "");
  EXPECT_EQ(config->placesBackend(), nullptr);
}

TEST_F(ConfiguredPicker, ADatabasePathThatIsNoDatabaseFailsTheSearchesAndBothBackendsAreRefused) {
  auto config = NVXPlacePickerConfig::initWithViewportSearchTypeSettings(
      nullptr, 1, {.placesDatabasePath = "/nonexistent/places.db"});
  // A path alone makes the configuration build an embedded backend. Building it succeeds even
  // though the file is missing; the error comes with the first search.
  ASSERT_TRUE(std::dynamic_pointer_cast<NVXEmbeddedPlacesBackend>(config->placesBackend()));
  std::shared_ptr<const NSError> failure;
  bool answered = false;
  config->placesClient()->snapToLocationRequestSourceCallback(
      {47.37, 8.54}, NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker,
      [&](std::shared_ptr<NVXSnapToPlaceResponse>, std::shared_ptr<const NSError> error) {
        failure = error;
        answered = true;
      });
  // The answer may arrive through the main run loop, so the loop is run until the callback has set
  // the flag, for at most 30 seconds.
  ASSERT_TRUE(NSRunLoop::mainRunLoop().runUntil([&] { return answered; }, 30));
  ASSERT_TRUE(failure) << "a missing database is an error, never another database";
  EXPECT_EQ(failure->code(), NVXPlacesErrorDatabaseUnavailable);
  EXPECT_EQ(backend->requests().size(), 0u);

  // Either setting is accepted alone in the tests here, so it is the combination that throws: the
  // configuration does not quietly prefer one.
  EXPECT_THROW(NVXPlacePickerConfig::initWithViewportSearchTypeSettings(
                   nullptr, 1, {.placesBackend = backend, .placesDatabasePath = "places.db"}),
               NSException);
}

TEST_F(ConfiguredPicker, TheDriverTapsMarkersAndRowsByNameOrIndexAndSaysWhatItSees) {
  ask({});
  ASSERT_NO_FATAL_FAILURE(answer(*backend));
  EXPECT_EQ(driver.markerNames(), (Names{"Place kunsthaus", "Place lindenhof"}));
  EXPECT_EQ(driver.tapRowNamed("Place nowhere"),
            "no row shows 'Place nowhere'; the rows are 'Place rennweg', 'Place kunsthaus', "
            "'Place lindenhof'");
  EXPECT_EQ(driver.tapMarkerNamed("Place rennweg"),
            "no marker shows 'Place rennweg'; the markers are 'Place kunsthaus', "
            "'Place lindenhof'");
  // The rows have indexes 0 to 2, so 3 is the first one past the end. Only the first 16
  // characters, the fixed start of the message, are compared.
  EXPECT_EQ(driver.tapRowAtIndex(3).substr(0, 16), "there is no row ");

  // Picking from a marker takes two taps: this one moves lindenhof from the last row to the first,
  // and the tap on row 0 then picks it.
  EXPECT_EQ(driver.tapMarkerNamed("Place lindenhof"), "");
  advance(1.0);
  EXPECT_EQ(outcome, "") << "a marker only brings its place to the top row";
  EXPECT_EQ(driver.rowNames().front(), "Place lindenhof");
  EXPECT_EQ(driver.tapRowAtIndex(0), "");
  advance(2.0);
  EXPECT_EQ(outcome, "lindenhof");
}

TEST_F(ConfiguredPicker, TheDriverSaysWhenThereIsNoSearch) {
  // Search type 0 leaves out the Search button, while ask() passes 1; that is why this test builds
  // its picker by hand.
  auto config = NVXPlacePickerConfig::initWithViewportSearchType(zurich(), 0);
  picker = NVXPlacePicker::initWithConfig(config);
  picker->pickPlaceWithCallback([](auto, auto) {});
  advance(1.0);
  EXPECT_EQ(driver.typeInSearch("Lin"),
            "there is no Search button (the configuration's search type is 0)");
  EXPECT_EQ(driver.tapBack(), "");
  advance(1.0);
  EXPECT_EQ(keyWindow(), nullptr) << "going back leaves the modal picker";
}

}  // namespace
