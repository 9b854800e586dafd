// The scripted session's user and runner against the picker with a scripted places backend:
// what each command touches, and what it says when it cannot be done.
#include <gtest/gtest.h>

#include "demo/NVXDemoPickerSession.h"
#include "demo/NVXDemoScriptParser.h"
#include "demo/NVXDemoScriptRunner.h"
#include "demo/NVXDemoSessionClock.h"
#include "demo/NVXDemoUser.h"
#include "placepicker/VorlenPlacePicker.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"
#include "tests/support/picker/PickerTestCase.h"

namespace {

using Kind = NVXPlacesRequestKind;

class DemoUserTest : public PickerTestCase {
 protected:
  // The user is built on the session and the clock, so those come first. The pin is read last,
  // once the picker is presented and a second of session time has passed, because it comes from
  // the picker's screen.
  DemoUserTest() {
    session = std::make_unique<NVXDemoPickerSession>(NVXPlacePickerConfig::initWithViewport(
        NVXCoordinateBounds::initWithCoordinateCoordinate({47.365, 8.530}, {47.380, 8.555})));
    clock = std::make_unique<NVXDemoSessionClock>(nullptr, nullptr);
    user = std::make_unique<NVXDemoUser>(*session, *clock);
    session->present();
    clock->advanceBy(1);
    pin = session->screen()->pinCoordinate();
  }
  // Closes the picker and gives the closing a second of session time while the members still
  // exist. It also runs after tests whose picker has already ended, so cancel has to bear being
  // called then.
  ~DemoUserTest() override {
    session->cancel();
    clock->advanceBy(1);
  }

  // A place at a distance from the pin, in thousandths of a degree.
  std::shared_ptr<NVXPlace> near(const std::string& id, double north, double east) {
    // For example, north 0.3 and east -1.5 put the place 0.0003 degrees above the pin's latitude
    // and 0.0015 below its longitude.
    return makePlace(id, pin.latitude + north / 1000, pin.longitude + east / 1000);
  }
  // Places p0, p1 and so on, each 0.0001 degrees further north than the one before; p0 lies on the
  // pin itself.
  std::vector<std::shared_ptr<NVXPlace>> row(int count) {
    std::vector<std::shared_ptr<NVXPlace>> places;
    for (int i = 0; i < count; ++i)
      places.push_back(near("p" + std::to_string(i), 0.1 * i, 0));
    return places;
  }
  // The bracketed answers stand in for an ID, so a comparison fails with a readable reason instead
  // of reading through an empty outcome or a null place.
  std::string pickedID() const {
    const auto& outcome = session->outcome();
    if (!outcome) return "(no outcome)";
    if (!outcome->place) return "(no place)";
    return outcome->place->placeID();
  }

  std::unique_ptr<NVXDemoPickerSession> session;
  std::unique_ptr<NVXDemoSessionClock> clock;
  std::unique_ptr<NVXDemoUser> user;
  // Read once in the constructor and not updated, so after a pan it still tells where the map
  // began, and near() keeps placing around that spot.
  CLLocationCoordinate2D pin;
};

// Row 0 is the top row with the focused place; row n the n-th place listed below it, brought
// on screen with a drag of the list when it is further down.
struct RowCase {
  int64_t row;
  const char* placeID;
};

void PrintTo(const RowCase& c, std::ostream* out) {
  *out << "row " << c.row << " picks " << c.placeID;
}

class TapRow : public DemoUserTest, public testing::WithParamInterface<RowCase> {};

TEST_P(TapRow, PicksThePlaceOfThatRow) {
  // The second argument is the focused place of row 0; the 20 listed ones fill rows 1 to 20. Row n
  // thus picks p(n-1), so row 20 gives p19.
  answerSnap(row(20), near("spot", 0, 0));
  ASSERT_EQ(user->waitForResults(), "");
  ASSERT_EQ(user->tapRow(GetParam().row), "");
  clock->advanceBy(1);
  EXPECT_EQ(pickedID(), GetParam().placeID);
  EXPECT_TRUE(session->hasEnded());
}

INSTANTIATE_TEST_SUITE_P(Rows, TapRow,
                         testing::Values(RowCase{0, "spot"}, RowCase{1, "p0"}, RowCase{2, "p1"},
                                         RowCase{9, "p8"}, RowCase{20, "p19"}),
                         [](const testing::TestParamInfo<RowCase>& info) {
                           // The row alone makes the name, so two cases with the same row would
                           // clash.
                           return "Row" + std::to_string(info.param.row);
                         });

TEST_F(DemoUserTest, ARowPastTheListIsRefused) {
  answerSnap(row(3), near("spot", 0, 0));
  ASSERT_EQ(user->waitForResults(), "");
  // Three listed places make rows 0 to 3 valid, so 4 is the first one refused.
  EXPECT_EQ(user->tapRow(4), "the list shows 3 places below the top row; there is no row 4");
  EXPECT_FALSE(session->outcome());
}

TEST_F(DemoUserTest, RowsNeedAnAnswerFirst) {
  // No search has been answered here, so even the top row is turned down.
  EXPECT_EQ(user->tapRow(0), "the list shows no places yet (add 'wait results' before)");
}

TEST_F(DemoUserTest, AMarkerFocusesItsPlaceInTheTopRow) {
  // Three places just north of the pin, one far south under the list.
  answerSnap({near("a", 0.3, -1.5), near("b", 0.6, 0), near("c", 0.3, 1.5), near("south", -100, 0)},
             nullptr);
  ASSERT_EQ(user->waitForResults(), "");
  // Markers count from 0, so four results end at marker 3. That one exists but lies 0.1 degrees
  // south of the pin, hence the different refusal on the next line.
  EXPECT_EQ(user->tapMarker(4), "the map shows 4 result markers; there is no marker 4");
  EXPECT_EQ(user->tapMarker(3), "marker 3 (Place south) is under the list or off screen");
  ASSERT_EQ(user->tapMarker(1), "");
  EXPECT_EQ(session->list()->focusedPlaceResult()->place()->placeID(), "b");
  // The focused place's marker leaves the map, so marker 1 is now 'c'.
  ASSERT_EQ(user->tapMarker(1), "");
  // The second marker tap replaced 'b' as the focused place, so the top row now stands for 'c'.
  ASSERT_EQ(user->tapRow(0), "");
  clock->advanceBy(1);
  EXPECT_EQ(pickedID(), "c");
}

TEST_F(DemoUserTest, WaitingForResultsReportsTheErrorPanelAndAnEmptyAnswer) {
  backend->failRequest(pending(Kind::SnapToPlace).sequenceNumber, placesError(-1));
  EXPECT_EQ(user->waitForResults(), "the search failed: the list shows its error panel");
  // The first request was used up by the failure. Moving the map starts another search, which
  // gives the next answer a request to go to; the pan back further down does the same again.
  ASSERT_EQ(user->pan(0, 60), "");
  answerSnap({}, nullptr);
  EXPECT_EQ(user->waitForResults(), "the search found no places around the pin");
  ASSERT_EQ(user->pan(0, -60), "");
  answerSnap(row(2), nullptr);
  // Neither the error nor the empty answer sticks: a later search with places reports success.
  EXPECT_EQ(user->waitForResults(), "");
}

TEST_F(DemoUserTest, APanMovesTheMapUnderThePinAndSearchesThere) {
  answerSnap(row(2), nullptr);
  ASSERT_EQ(user->waitForResults(), "");
  ASSERT_EQ(user->pan(0, 100), "");
  clock->advanceBy(0.5);
  auto search = pending(Kind::SnapToPlace);
  // Dragging the map down brings what lay north under the pin.
  EXPECT_GT(search.coordinate.latitude, pin.latitude);
  // The drag is purely vertical, so the longitude should stay put but for a small tolerance.
  EXPECT_NEAR(search.coordinate.longitude, pin.longitude, 1e-4);
}

TEST_F(DemoUserTest, TheTextSearchFromTypingToTheChosenPlace) {
  answerSnap(row(2), nullptr);
  ASSERT_EQ(user->waitForResults(), "");
  EXPECT_EQ(user->chooseSuggestion(0), "the text search is not showing (use 'search TEXT' first)");
  ASSERT_EQ(user->search("Kun"), "");
  auto query = pending(Kind::Autocomplete);
  EXPECT_EQ(query.query, "Kun");
  // While the text search is showing, the rows of the list are refused even though their places
  // have been answered.
  EXPECT_EQ(user->tapRow(0), "the text search is showing (choose a suggestion or go back)");
  backend->answerAutocomplete(query.sequenceNumber,
                              std::make_shared<NVXPlaceList>(
                                  NVXPlaceList{near("museum", 2, 2), near("kunsthalle", -2, 2)}));
  // Two suggestions are numbered 0 and 1, so 2 is the first one missing; the refusal leaves the
  // text search open for the valid choice that follows.
  EXPECT_EQ(user->chooseSuggestion(2),
            "the text search shows 2 suggestions for 'Kun'; there is no suggestion 2");
  ASSERT_EQ(user->chooseSuggestion(1), "");
  EXPECT_TRUE(session->screenIsOnTop());
  // After a choice the picker asks for the current place and not for a snap, so this request is
  // the one to answer. The three places fill the list while the chosen one holds the top row,
  // which is why row 0 picks 'kunsthalle' and not p0.
  backend->answerCurrentPlace(pending(Kind::CurrentPlace).sequenceNumber, likelihoods(row(3)));
  ASSERT_EQ(user->waitForResults(), "");
  ASSERT_EQ(user->tapRow(0), "");
  clock->advanceBy(1);
  EXPECT_EQ(pickedID(), "kunsthalle");
}

TEST_F(DemoUserTest, BackLeavesTheTextSearchAndThenThePicker) {
  ASSERT_EQ(user->search("x"), "");
  // The query is answered with an empty list, so the refusal speaks of nothing found rather than
  // of a number out of range.
  backend->answerAutocomplete(pending(Kind::Autocomplete).sequenceNumber,
                              std::make_shared<NVXPlaceList>());
  EXPECT_EQ(user->chooseSuggestion(0), "the text search found nothing for 'x'");
  // The first step back returns to the picker without an outcome; the second one closes it as
  // cancelled. A third has nothing left to act on and is refused.
  ASSERT_EQ(user->back(), "");
  EXPECT_TRUE(session->screenIsOnTop());
  EXPECT_FALSE(session->outcome());
  ASSERT_EQ(user->back(), "");
  clock->advanceBy(1);
  ASSERT_TRUE(session->outcome());
  EXPECT_EQ(session->outcome()->kind, NVXDemoOutcome::Kind::Cancelled);
  EXPECT_TRUE(session->hasEnded());
  EXPECT_EQ(user->back(), "the picker is not showing");
}

TEST_F(DemoUserTest, WithoutTheSearchTypeThereIsNoSearchButton) {
  session->cancel();
  clock->advanceBy(1);
  session = std::make_unique<NVXDemoPickerSession>(NVXPlacePickerConfig::initWithViewportSearchType(
      NVXCoordinateBounds::initWithCoordinateCoordinate({47.365, 8.530}, {47.380, 8.555}), 0));
  // The user from the constructor was built on the session just replaced, so it has to be made
  // anew before it is used.
  user = std::make_unique<NVXDemoUser>(*session, *clock);
  session->present();
  clock->advanceBy(1);
  EXPECT_EQ(user->search("Kun"), "there is no search button (search type 0)");
}

TEST_F(DemoUserTest, ALocationFixReachesTheMap) {
  ASSERT_EQ(user->deliverLocation({47.37, 8.54}), "");
  // Asserted first because the next line reads through the pointer.
  ASSERT_NE(session->map()->myLocation(), nullptr);
  EXPECT_DOUBLE_EQ(session->map()->myLocation()->coordinate().latitude, 47.37);
}

// The runner: commands in order, a failure named by its line and the picker cancelled.
class DemoRunnerTest : public DemoUserTest {
 protected:
  // Parses and runs a script in one go. The runner gets no renderer, which the screenshot test
  // relies on, and "test.demo" is the name its failures start with.
  NVXDemoScriptRunner::Result play(const std::string& text) {
    auto script = NVXDemoScriptParser::parseText(text);
    EXPECT_FALSE(script.error);
    NVXDemoScriptRunner runner(*session, *clock, nullptr,
                               [this](const std::string& line) { told.push_back(line); });
    return runner.run(script.commands, "test.demo");
  }
  std::vector<std::string> told;
};

TEST_F(DemoRunnerTest, AFailedStepNamesItsLineAndCancelsThePicker) {
  auto result = play("# first\nwait 0.1\ntap row 0\ncancel\n");
  EXPECT_EQ(result.failure,
            "test.demo:3: the list shows no places yet (add 'wait results' before)");
  EXPECT_FALSE(result.outcome) << "a failed session has no outcome";
  EXPECT_TRUE(session->hasEnded()) << "the picker was cancelled and closed";
  EXPECT_EQ(told, (std::vector<std::string>{"line 2: wait 0.1", "line 3: tap row 0"}));
}

TEST_F(DemoRunnerTest, LinesAfterThePickAreNotPlayed) {
  answerSnap(row(2), nullptr);
  auto result = play("wait results\ntap row 1\ntap row 2\nback\n");
  ASSERT_EQ(result.failure, "");
  ASSERT_TRUE(result.outcome);
  EXPECT_EQ(result.outcome->place->placeID(), "p0");
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told.back(), "the picker closed; 2 later line(s) from line 3 on were not played");
}

TEST_F(DemoRunnerTest, ScreenshotsNeedARenderer) {
  auto result = play("screenshot shot.png\n");
  EXPECT_NE(result.failure.find("test.demo:1: "), std::string::npos);
  EXPECT_NE(result.failure.find("renderer"), std::string::npos) << result.failure;
}

TEST_F(DemoRunnerTest, APickerThatFailsGivesTheErrorOutcome) {
  // A picker whose session cannot be counted fails as it appears.
  session->cancel();
  clock->advanceBy(1);
  // Set before the new session is made, so that its opening already meets the error.
  backend->setSessionResult(placesError(-99));
  session = std::make_unique<NVXDemoPickerSession>(NVXPlacePickerConfig::initWithViewport(nullptr));
  session->present();
  auto result = play("wait 1\n");
  // An error of the picker is an outcome of the session and not a failed step, so failure stays
  // empty and the exit status is 2.
  ASSERT_EQ(result.failure, "");
  ASSERT_TRUE(result.outcome);
  EXPECT_EQ(result.outcome->kind, NVXDemoOutcome::Kind::Error);
  EXPECT_EQ(result.outcome->error->code(), -99);
  EXPECT_EQ(result.outcome->exitStatus(), 2);
}

}  // namespace
