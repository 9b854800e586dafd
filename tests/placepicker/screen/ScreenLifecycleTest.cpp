/*
 * Follows the picker screen through construction, appearance, leaving and release. Appearing
 * starts a session whose error may reach the delegate and raise the full-screen error view, and it
 * also allows one new pick. Picks and cancels go to the delegate, while outcomes are read from the
 * shared log client. Changes of the navigation stack or the window's root controller drive the
 * appearances, and a scripted backend decides when requests are answered and how.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationItem.h"
#include "tests/placepicker/screen/ScreenTestCase.h"
#include "tests/support/LogCapture.h"

namespace {

using Events = std::vector<std::string>;
using Kind = NVXPlacesRequestKind;

class ScreenLifecycle : public ScreenTestCase {};

TEST_F(ScreenLifecycle, ConstructionRegistersTwoHandlersAndDestructionRemovesThem) {
  auto center = NSNotificationCenter::defaultCenter();
  // Kept as a bare address so that it does not extend the screen's life; after the inner block it
  // serves only as a key for counting registrations.
  const NSObject* address = nullptr;
  {
    auto s = NVXPlacePickerContentViewController::initWithConfig(nullptr);
    address = s.get();
    EXPECT_EQ(center->registrationCountForObserver(address), 2u);
    EXPECT_FALSE(s->isViewLoaded()) << "the views wait for their first use";
    // Before the views exist, background and foreground change nothing.
    UIApplication::sharedApplication()->enterBackground();
    UIApplication::sharedApplication()->enterForeground();
    EXPECT_EQ(s->map(), nullptr);
  }
  EXPECT_EQ(center->registrationCountForObserver(address), 0u);
}

TEST_F(ScreenLifecycle, AnInvalidViewportIsDroppedWithAWarning) {
  // A latitude of NAN makes these bounds invalid. The screen then behaves as if it had been given
  // no viewport.
  auto invalid = NVXCoordinateBounds::initWithCoordinateCoordinate({NAN, 0}, {1, 1});
  show(NVXPlacePickerConfig::initWithViewport(invalid));
  EXPECT_EQ(state().initialViewport(), nullptr);
  EXPECT_EQ(developerMessagesContaining("Locara API Warning: Invalid viewport in "
                                        "NVXPlacePickerConfig. Default viewport has been used."),
            1u);
  EXPECT_TRUE(state().isObservingLocation()) << "it waits for the user's location instead";
}

TEST_F(ScreenLifecycle, TheViewsAndTheirOrder) {
  showWithViewport();
  EXPECT_EQ(screen->title(), "Pick a Place");
  auto search = screen->navigationItem()->rightBarButtonItem();
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->systemItem(), UIBarButtonSystemItemSearch);
  EXPECT_EQ(search->accessibilityLabel(), "Search");
  const auto& subviews = screen->view()->subviews();
  ASSERT_EQ(subviews.size(), 3u);
  // Subviews are stacked in this order, so the error view covers both the list and the map once it
  // is no longer hidden.
  EXPECT_EQ(subviews[0], map());
  EXPECT_EQ(subviews[1], overlay()->view());
  EXPECT_EQ(subviews[2], state().fullScreenErrorView());
  EXPECT_TRUE(state().fullScreenErrorView()->isHidden());
  EXPECT_EQ(screen->mapCenterMarkerView()->superview(), map());
  // In UIKit's autoresizing bits 9 is 1 + 8, flexible left and top margins, and the map's 18 is 2
  // + 16, flexible width and height.
  EXPECT_EQ(screen->mapCenterMarkerView()->autoresizingMask(), 9u);
  EXPECT_EQ(map()->autoresizingMask(), 18u);
  EXPECT_EQ(overlay()->parentViewController(), screen);
  EXPECT_TRUE(map()->isMyLocationEnabled());
  EXPECT_TRUE(map()->settings()->myLocationButton());
  EXPECT_FALSE(map()->settings()->indoorPicker());
  ASSERT_NE(map()->mapStyle(), nullptr) << "the style text is accepted";
  // The style hides the icons of these two feature types and leaves their text; road icons are
  // untouched.
  EXPECT_TRUE(map()->mapStyle()->isHidden("poi", "labels.icon"));
  EXPECT_TRUE(map()->mapStyle()->isHidden("transit", "labels.icon"));
  EXPECT_FALSE(map()->mapStyle()->isHidden("poi", "labels.text"));
  EXPECT_FALSE(map()->mapStyle()->isHidden("road", "labels.icon"));
  EXPECT_EQ(map()->paddingAdjustmentBehavior(), NVXMapViewPaddingAdjustmentBehaviorAutomatic);
}

TEST_F(ScreenLifecycle, WithoutSearchTypeOrViewportThereIsNoButtonAndTheMapWaits) {
  show(NVXPlacePickerConfig::initWithViewportSearchType(nullptr, 0));
  EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr);
  EXPECT_EQ(count(Kind::SnapToPlace), 0u) << "no search until the first location fix";
  EXPECT_FALSE(state().isResultOverlayVisible());
}

TEST_F(ScreenLifecycle, TheCancelButtonIsMadeOnceAndRemoved) {
  showWithViewport();
  screen->setShowsCancelButton(true);
  auto first = screen->navigationItem()->leftBarButtonItem();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->systemItem(), UIBarButtonSystemItemCancel);
  EXPECT_EQ(first->accessibilityIdentifier(), "Cancel");
  screen->setShowsCancelButton(true);
  // A repeated call must keep the same item, not replace it with an equal one.
  EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), first);
  // Tapping the real button in the window also covers its wiring to the screen, which a direct
  // call to cancelPlacePicker would skip.
  touches->tapView(*window->viewWithAccessibilityIdentifier("Cancel"));
  EXPECT_EQ(delegate->events, Events{"cancel"});
  screen->setShowsCancelButton(false);
  EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), nullptr);
}

// Session errors -1, -2 and -3 are passed over in silence, while -4 and the positive codes tested
// reach the delegate and show the error view. Three rounds fail, yet one event is expected in
// each, so every round has to start with an empty event list.
TEST_F(ScreenLifecycle, SessionAccountingErrorsByCode) {
  struct Case {
    int64_t code;
    bool fails;
  };
  for (const Case& c : {Case{-1, false}, Case{-2, false}, Case{-3, false}, Case{-4, true},
                        Case{1, true}, Case{5, true}}) {
    backend->setSessionResult(placesError(c.code));
    showWithViewport();
    EXPECT_EQ(delegate->events.size(), c.fails ? 1u : 0u) << "code " << c.code;
    EXPECT_EQ(state().fullScreenErrorView()->isHidden(), !c.fails) << "code " << c.code;
    if (c.fails) {
      EXPECT_EQ(delegate->errors.front()->code(), c.code);
      EXPECT_EQ(delegate->errors.front()->domain(), kNVXPlacesErrorDomain)
          << "handed on as it came";
    }
    window->setRootViewController(nullptr);
  }
}

TEST_F(ScreenLifecycle, TheErrorViewStaysUntilTheNextSessionStarts) {
  backend->setSessionResult(placesError(5));
  showWithViewport();
  EXPECT_FALSE(state().fullScreenErrorView()->isHidden());
  // A null result lets the next session succeed. It changes nothing by itself: the error view goes
  // only when the pop makes the screen appear and a new session starts.
  backend->setSessionResult(nullptr);
  auto other = UIViewController::init();
  nav->pushViewControllerAnimated(other, false);
  EXPECT_FALSE(state().fullScreenErrorView()->isHidden());
  nav->popViewControllerAnimated(false);
  EXPECT_TRUE(state().fullScreenErrorView()->isHidden());
}

TEST_F(ScreenLifecycle, OnePickPerAppearanceAndOneLoggedOutcome) {
  showWithViewport();
  auto a = makePlace("A", 47.37, 8.54);
  auto b = makePlace("B", 47.371, 8.541);
  answerSnap({a, b}, a);
  auto pick = [&](const std::shared_ptr<NVXPlace>& place, int64_t index) {
    auto result = NVXPlacePickerResult::init();
    result->setPlace(place);
    result->setPlaceFrom(2);
    result->setPlaceIndex(index);
    screen->placeSelectorDidPickPlace(result);
  };
  pick(b, 0);
  // The second pick in the same appearance is dropped both for the delegate and for the log, so B
  // stays the only outcome.
  pick(a, 1);
  EXPECT_EQ(delegate->events, Events{"pick:B"});
  auto records = NVXTollexClient::sharedInstance()->records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].placeID, "B");
  EXPECT_EQ(records[0].placeFrom, 2);
  EXPECT_TRUE(records[0].bounds.has_value()) << "with the configured viewport";

  // Leaving logs nothing more; after the next appearance a pick is delivered again.
  auto other = UIViewController::init();
  nav->pushViewControllerAnimated(other, false);
  EXPECT_EQ(NVXTollexClient::sharedInstance()->records().size(), 1u);
  nav->popViewControllerAnimated(false);
  pick(a, 1);
  EXPECT_EQ(delegate->events, (Events{"pick:B", "pick:A"}));
  EXPECT_EQ(NVXTollexClient::sharedInstance()->records().size(), 2u);
}

TEST_F(ScreenLifecycle, CancelThenLeaveLogsOneEmptyResult) {
  showWithViewport();
  screen->cancelPlacePicker();
  EXPECT_EQ(delegate->events, Events{"cancel"});
  EXPECT_TRUE(NVXTollexClient::sharedInstance()->records().empty()) << "nothing logged yet";
  // Taking the root controller away makes the screen leave. Only then is the cancelled visit
  // logged, as a record without a place ID.
  window->setRootViewController(nullptr);
  auto records = NVXTollexClient::sharedInstance()->records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(records[0].placeID.has_value());
}

TEST_F(ScreenLifecycle, BackgroundAndForegroundSwitchOnlyTheLocationLayer) {
  // Set before the screen is built, so that the map is created with its location layer off.
  UIApplication::sharedApplication()->setApplicationState(UIApplicationStateBackground);
  showWithViewport();
  EXPECT_FALSE(map()->isMyLocationEnabled()) << "built while not active";
  // Counted after the screen has appeared; the switches below must not add to it.
  std::size_t requests = backend->requests().size();
  UIApplication::sharedApplication()->enterForeground();
  EXPECT_TRUE(map()->isMyLocationEnabled());
  UIApplication::sharedApplication()->enterBackground();
  EXPECT_FALSE(map()->isMyLocationEnabled());
  EXPECT_EQ(backend->requests().size(), requests) << "no session, no search";
  // Leaves the shared application object in the foreground at the end of the test.
  UIApplication::sharedApplication()->enterForeground();
}

TEST_F(ScreenLifecycle, TheScreenIsFreedOnceItsWindowLetsGoWhateverIsPending) {
  // The session request must stay unanswered, so that it is one of the requests still out when the
  // screen is let go.
  backend->setAnswersSessionsAutomatically(false);
  std::weak_ptr<NVXPlacePickerContentViewController> weakScreen;
  std::weak_ptr<NVXMapView> weakMap;
  {
    showWithViewport();
    weakScreen = screen;
    weakMap = screen->map();
    panMap(0, 80);  // another request out
  }
  ASSERT_EQ(backend->pendingRequests().size(), 3u) << "the session and two searches";
  // The fixture's pointer, the navigation stack and the window each keep the screen alive,
  // directly or through one another, so all three have to let go before the weak pointers can
  // expire.
  screen.reset();
  nav.reset();
  window->setRootViewController(nullptr);
  runTurns();
  EXPECT_TRUE(weakScreen.expired()) << "unanswered requests do not hold it";
  EXPECT_TRUE(weakMap.expired());
  // Their late answers find nothing to change.
  for (const auto& request : backend->pendingRequests())
    backend->failRequest(request.sequenceNumber, placesError(7));
  runTurns();
  // Code 7 is not among the session errors that are passed over, so a screen still listening would
  // have added an event here.
  EXPECT_EQ(delegate->events, Events{});
}

}  // namespace
