/*
 * Runs the modal picker through whole presentations and checks what the application hears and
 * when. Each request made with pick() writes its two callbacks into a timeline, so comparing the
 * timeline proves both the outcome and its order. Running turns lets the push finish, while
 * advancing the clock by the transition duration lets an animated pop finish. Tests reach the
 * picker from outside through its window and from inside by calling the methods its content screen
 * and place selector report to. A picker that is showing keeps itself alive, so its presentation
 * has to be ended before a test is over.
 */
#include "placepicker/api/NVXPlacePicker.h"

#include <gtest/gtest.h>

#include <thread>
#include <type_traits>

#include "placepicker/api/NVXPlacePickerError.h"
#include "platform/foundation/NSException.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/TouchGenerator.h"
#include "tests/support/picker/NVXPlacePickerContentViewControllerTestAccess.h"
#include "tests/support/picker/PickerTestCase.h"

static_assert(!std::is_default_constructible_v<NVXPlacePicker>);
template <class T>
constexpr bool kHasInit = requires {
  T::init();
};
static_assert(!kHasInit<NVXPlacePicker>);

// Reaches the picker's private steps for tests.
class NVXPlacePickerTestAccess {
 public:
  // Keeps a plain reference, so the picker must outlive this object; the test uses it as a
  // temporary within one statement.
  explicit NVXPlacePickerTestAccess(NVXPlacePicker& picker) : picker_(picker) {}
  void dismissImmediately() { picker_.dismissImmediately(); }

 private:
  NVXPlacePicker& picker_;
};

namespace {

using Timeline = std::vector<std::string>;
using Kind = NVXPlacesRequestKind;

// Fixture that records both callbacks of a request as strings. A pick of place A reads "result:A",
// a cancel "result:nothing", and a failure with code 5 "result:nothing,error 5"; "disappeared"
// follows as an entry of its own.
class ModalPicker : public PickerTestCase {
 protected:
  // Asks for a place; the callbacks write into the timeline.
  void pick(const std::shared_ptr<NVXPlacePicker>& picker) {
    picker->pickPlaceWithResultCallbackDidDisappearCallback(
        [this](std::shared_ptr<NVXPlace> place, std::shared_ptr<const NSError> error) {
          std::string entry = "result:";
          entry += place ? place->placeID() : "nothing";
          if (error) entry += ",error " + std::to_string(error->code());
          timeline.push_back(entry);
          // Stored on every result, so a pick or a cancel sets it back to null.
          lastError = error;
        },
        [this] { timeline.push_back("disappeared"); });
  }
  // The default viewport is valid, so tests that don't care about it get a picker with a screen; a
  // test of the refusal passes its own.
  std::shared_ptr<NVXPlacePicker> picker(std::shared_ptr<NVXCoordinateBounds> viewport = zurich()) {
    return NVXPlacePicker::initWithConfig(
        NVXPlacePickerConfig::initWithViewport(std::move(viewport)));
  }
  static std::shared_ptr<NVXCoordinateBounds> zurich() {
    return NVXCoordinateBounds::initWithCoordinateCoordinate({47.365, 8.530}, {47.380, 8.555});
  }
  // The picker's window is the key window while it shows, so null here means that nothing is
  // presented.
  std::shared_ptr<UIWindow> pickerWindow() const {
    return UIApplication::sharedApplication()->keyWindow();
  }
  std::shared_ptr<NVXPlacePickerResult> resultFor(const std::shared_ptr<NVXPlace>& place) {
    auto result = NVXPlacePickerResult::init();
    result->setPlace(place);
    result->setPlaceFrom(2);
    return result;
  }
  // A presentation holds the picker until it ends; a test that leaves one showing ends it.
  void endPresentation(const std::shared_ptr<NVXPlacePicker>& p) {
    // Cancelling takes the same path as the screen's own report. The second that follows must
    // cover the pop, which the check on the window confirms.
    p->placePickerContentViewControllerDidCancel(*p->placePickerController());
    advance(1.0);
    ASSERT_EQ(pickerWindow(), nullptr);
  }
  Timeline timeline;
  std::shared_ptr<const NSError> lastError;
};

TEST_F(ModalPicker, ARefusedConfigurationAnswersEveryRequestAtOnceFromAnyThread) {
  // Latitudes of 95 and 96 lie beyond the pole at 90, which makes the bounds invalid.
  auto invalid = NVXCoordinateBounds::initWithCoordinateCoordinate({95, 0}, {96, 1});
  auto p = picker(invalid);
  EXPECT_EQ(p->placePickerController(), nullptr) << "nothing else is built";
  // The message is counted before any request is made, so it comes from construction.
  EXPECT_EQ(developerMessagesContaining("Invalid viewport in NVXPlacePickerConfig."), 1u);
  pick(p);
  EXPECT_EQ(timeline, (Timeline{"result:nothing,error -3", "disappeared"}));
  EXPECT_EQ(lastError->domain(), kNVXPlacePickerErrorDomain);
  EXPECT_EQ(lastError->localizedFailureReason(), "Invalid viewport in NVXPlacePickerConfig.");
  std::thread other([&] { pick(p); });
  other.join();
  // No turns are run after the join, so the two new entries must have been written during the call
  // on the other thread.
  EXPECT_EQ(timeline.size(), 4u);
  EXPECT_EQ(pickerWindow(), nullptr);
}

TEST_F(ModalPicker, ARequestFromAnotherThreadIsRefusedWithAnException) {
  auto p = picker();
  std::string name, reason;
  std::thread other([&] {
    // The exception has to be caught inside the thread, because one that leaves a thread's
    // function ends the whole process. The strings are read only after the join.
    try {
      pick(p);
    } catch (const NSException& e) {
      name = e.name();
      reason = e.reason();
    }
  });
  other.join();
  EXPECT_EQ(name, "NVXThreadException");
  EXPECT_EQ(reason, "The API method must be called from the main thread");
  EXPECT_TRUE(timeline.empty());
  EXPECT_EQ(pickerWindow(), nullptr) << "nothing changed";
}

TEST_F(ModalPicker, APickIsDeliveredBeforeTheWindowGoes) {
  std::weak_ptr<NVXPlacePicker> weakPicker;
  std::weak_ptr<UIWindow> weakWindow;
  {
    // The inner scope drops the test's only strong reference while the presentation is still
    // starting. From then on the picker survives only through its own hold.
    auto p = picker();
    weakPicker = p;
    pick(p);
  }  // the application lets go at once
  runTurns();
  auto p = weakPicker.lock();
  ASSERT_NE(p, nullptr) << "the picker holds itself while it shows";
  weakWindow = pickerWindow();
  ASSERT_FALSE(weakWindow.expired());
  EXPECT_TRUE(p->pushAnimationHasFinished());
  auto place = makePlace("A", 47.37, 8.54);
  p->placePickerController()->placeSelectorDidPickPlace(resultFor(place));
  EXPECT_EQ(timeline, Timeline{"result:A"}) << "at once, before the pop has run";
  // This reference would keep the picker alive and make the last check fail, so it is given up
  // before the pop runs.
  p.reset();
  advance(UINavigationController::kTransitionDuration);
  EXPECT_EQ(timeline, (Timeline{"result:A", "disappeared"}));
  // The window is gone as soon as the transition ends, while the picker itself is given a few more
  // turns to go.
  EXPECT_TRUE(weakWindow.expired());
  runTurns();
  EXPECT_TRUE(weakPicker.expired()) << "the screen's unanswered search holds nothing";
}

TEST_F(ModalPicker, ASecondRequestWhileShowingIsRefused) {
  auto p = picker();
  pick(p);
  runTurns();
  Timeline second;
  // The second request writes into a list of its own, so its refusal can't be confused with an
  // answer to the first request.
  p->pickPlaceWithResultCallbackDidDisappearCallback(
      [&](std::shared_ptr<NVXPlace>, std::shared_ptr<const NSError> error) {
        second.push_back("result:error " + std::to_string(error->code()));
        EXPECT_TRUE(error->userInfo().empty());
      },
      [&] { second.push_back("disappeared"); });
  // Both callbacks of the refused request have run by the time the call returns, in the same order
  // as for a presentation.
  EXPECT_EQ(second, (Timeline{"result:error -4", "disappeared"}));
  EXPECT_TRUE(timeline.empty()) << "the presentation in progress goes on";
  EXPECT_NE(pickerWindow(), nullptr);
  endPresentation(p);
}

TEST_F(ModalPicker, ACancelOrTheUserGoingBack) {
  auto p = picker();
  pick(p);
  runTurns();
  p->placePickerContentViewControllerDidCancel(*p->placePickerController());
  EXPECT_EQ(timeline, Timeline{"result:nothing"});
  advance(UINavigationController::kTransitionDuration);
  EXPECT_EQ(timeline, (Timeline{"result:nothing", "disappeared"}));

  // The same picker is presented a second time, so the entries of the cancelled round are cleared
  // first.
  timeline.clear();
  pick(p);
  runTurns();
  TouchGenerator touches(pickerWindow());
  auto back = pickerWindow()->viewWithAccessibilityIdentifier("Back");
  ASSERT_NE(back, nullptr) << "the standard back control leads to the underlay";
  touches.tapView(*back);
  // A tap on the back control starts the pop without an answer. Unlike the cancel above, which
  // answers at once, the empty result arrives only when the transition is over.
  EXPECT_TRUE(timeline.empty());
  advance(UINavigationController::kTransitionDuration);
  EXPECT_EQ(timeline, (Timeline{"result:nothing", "disappeared"}));
  EXPECT_EQ(pickerWindow(), nullptr);
}

TEST_F(ModalPicker, AFailureWaitsForTheScreenThenEndsWithoutAPop) {
  auto p = picker();
  pick(p);
  // Reported while the screen is still being pushed: held back.
  p->placePickerContentViewControllerDidFailWithError(*p->placePickerController(), placesError(5));
  EXPECT_TRUE(timeline.empty());
  runTurns();
  // Only turns are run here and the clock isn't advanced, so both entries show that the window
  // went without waiting for a pop.
  EXPECT_EQ(timeline, (Timeline{"result:nothing,error 5", "disappeared"}));
  EXPECT_EQ(lastError->domain(), kNVXPlacesErrorDomain) << "handed on unchanged";
  EXPECT_EQ(pickerWindow(), nullptr);

  // A failed session start once shown: delivered at once.
  timeline.clear();
  // The backend is set before the request so that the session start made by the appearing screen
  // meets the error.
  backend->setSessionResult(placesError(5));
  pick(p);
  runTurns();
  EXPECT_EQ(timeline, (Timeline{"result:nothing,error 5", "disappeared"}));
}

TEST_F(ModalPicker, AFailureAfterAPickIsDropped) {
  auto p = picker();
  pick(p);
  runTurns();
  p->placePickerController()->placeSelectorDidPickPlace(resultFor(makePlace("A", 47.37, 8.54)));
  // The pick has already answered the request. The failure arrives during the pop and must add
  // neither a second result nor a second "disappeared".
  p->placePickerContentViewControllerDidFailWithError(*p->placePickerController(), placesError(5));
  advance(UINavigationController::kTransitionDuration);
  EXPECT_EQ(timeline, (Timeline{"result:A", "disappeared"}));
}

TEST_F(ModalPicker, TheNextPresentationReusesTheScreenAndDropsOldActions) {
  auto p = picker();
  auto screen = p->placePickerController();
  pick(p);
  // A failure queued, then the presentation ends before the screen was ever shown.
  p->placePickerContentViewControllerDidFailWithError(*screen, placesError(5));
  // Ends the presentation without any result, so "disappeared" stands alone; the failure queued a
  // line earlier is still waiting at this point.
  NVXPlacePickerTestAccess(*p).dismissImmediately();
  EXPECT_EQ(timeline, Timeline{"disappeared"});
  timeline.clear();
  pick(p);
  runTurns();
  EXPECT_TRUE(p->pushAnimationHasFinished());
  EXPECT_TRUE(timeline.empty()) << "the old action was dropped, not run";
  EXPECT_EQ(p->placePickerController(), screen);
  // The check on the top controller shows that the reused screen was really pushed again and not
  // just kept by the picker.
  EXPECT_EQ(screen->navigationController()->topViewController(), screen) << "the same screen again";
  endPresentation(p);
}

TEST_F(ModalPicker, APresentationEndingBeforeTheScreenWasShownEndsCleanly) {
  // Still being pushed: a failure is queued, then a cancel ends the presentation.
  auto endEarly = [this](const std::shared_ptr<NVXPlacePicker>& p) {
    pick(p);
    p->placePickerContentViewControllerDidFailWithError(*p->placePickerController(),
                                                        placesError(5));
    p->placePickerContentViewControllerDidCancel(*p->placePickerController());
    runTurns();
    EXPECT_EQ(timeline, (Timeline{"result:nothing", "disappeared"}));
    EXPECT_EQ(pickerWindow(), nullptr);
    timeline.clear();
  };
  std::weak_ptr<NVXPlacePicker> weakPicker;
  {
    auto p = picker();
    weakPicker = p;
    endEarly(p);
  }
  // A queued action that still held a strong reference to the picker would show up here, because
  // the test's own reference ended with the block.
  EXPECT_TRUE(weakPicker.expired()) << "the queued failure does not keep the picker";

  auto p = picker();
  auto screen = p->placePickerController();
  endEarly(p);
  EXPECT_EQ(screen->appearanceState(), UIViewControllerAppearance::Disappeared);
  // The next presentation appears in full: a failed search is tried again.
  auto list = NVXPlacePickerContentViewControllerTestAccess(*screen).overlay();
  // Puts the list into its error state by hand, so that the next appearance has something to
  // retry.
  list->setShowsRetryableErrorScreen(true);
  // Earlier appearances may have sent searches of their own, so only the difference from this
  // count matters.
  std::size_t searches = count(Kind::SnapToPlace);
  pick(p);
  runTurns();
  EXPECT_EQ(screen->appearanceState(), UIViewControllerAppearance::Appeared);
  EXPECT_FALSE(list->showsRetryableErrorScreen());
  EXPECT_EQ(count(Kind::SnapToPlace), searches + 1) << "the retry went out";
  endPresentation(p);
  // The one result comes from the cancel in endPresentation; an error 5 in its place would mean
  // that the queued failure had outlived its presentation.
  EXPECT_EQ(timeline, (Timeline{"result:nothing", "disappeared"}))
      << "the old failure stayed dropped";
}

}  // namespace
