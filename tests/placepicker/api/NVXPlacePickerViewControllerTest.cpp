/*
 * Checks how the embeddable picker houses its content screen and where its outcomes go. On an
 * application's navigation stack the screen is embedded directly and uses that stack's bar; as a
 * window's root it is wrapped in a navigation controller of its own with a cancel button. Showing
 * and hiding the window drives the appearance calls that switch between the two. Outcomes are read
 * from a recording delegate, and failures it doesn't take are counted in the developer log.
 */
#include "placepicker/api/NVXPlacePickerViewController.h"

#include <gtest/gtest.h>

#include "placepicker/screen/NVXPlacePickerContentViewController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TouchGenerator.h"
#include "tests/support/picker/PickerTestCase.h"

namespace {

using Events = std::vector<std::string>;

// Delegate that writes what it is told into a list of strings. Its answer to a failure decides the
// route: true means that the delegate took it, false sends the error to the developer log.
class RecordingPickerDelegate : public NSObject, public NVXPlacePickerViewControllerDelegate {
 public:
  static std::shared_ptr<RecordingPickerDelegate> make(bool takesFailures) {
    // The constructor is private, so std::make_shared couldn't reach it; the object is created
    // with new inside the class.
    auto d = std::shared_ptr<RecordingPickerDelegate>(new RecordingPickerDelegate());
    d->takesFailures_ = takesFailures;
    return d;
  }
  void placePickerDidPickPlace(NVXPlacePickerViewController&,
                               const std::shared_ptr<NVXPlace>& place) override {
    events.push_back("pick:" + place->placeID());
  }
  void placePickerDidCancel(NVXPlacePickerViewController&) override { events.push_back("cancel"); }
  bool placePickerDidFailWithError(NVXPlacePickerViewController&,
                                   const std::shared_ptr<const NSError>& error) override {
    // Leaves before recording, so a refused failure leaves the events empty and shows up only in
    // the log.
    if (!takesFailures_) return false;
    events.push_back("fail:" + std::to_string(error->code()));
    return true;
  }
  Events events;

 private:
  RecordingPickerDelegate() = default;
  bool takesFailures_ = true;
};

class EmbeddablePicker : public PickerTestCase {
 protected:
  // The default search type 1 gives the screen a search button, and 0 leaves it out. The picker
  // gets whichever delegate the fixture holds at the time of the call.
  std::shared_ptr<NVXPlacePickerViewController> makePicker(int64_t searchType = 1) {
    auto picker = NVXPlacePickerViewController::initWithConfig(
        NVXPlacePickerConfig::initWithViewportSearchType(nullptr, searchType));
    picker->setDelegate(delegate);
    return picker;
  }
  std::shared_ptr<RecordingPickerDelegate> delegate = RecordingPickerDelegate::make(true);
};

TEST_F(EmbeddablePicker, PushedOntoTheApplicationsStackItUsesThatStack) {
  auto picker = makePicker();
  // The root below the picker gives the stack somewhere to go back to, which is why the bar can
  // show its back control.
  auto home = UIViewController::init();
  home->setTitle("Home");
  auto nav = UINavigationController::initWithRootViewController(home);
  auto window = showInWindow(nav);
  nav->pushViewControllerAnimated(picker, true);
  advance(UINavigationController::kTransitionDuration);
  // The embedded controller being the content screen itself means that no wrapper was put around
  // it.
  EXPECT_EQ(picker->embeddedViewController(), picker->contentController());
  EXPECT_FALSE(picker->contentController()->showsCancelButton());
  auto bar = nav->navigationBar();
  EXPECT_EQ(bar->titleLabel()->text(), "Pick a Place");
  EXPECT_TRUE(bar->showsBackControl()) << "the stack's own back control leaves";
  ASSERT_NE(bar->item()->rightBarButtonItem(), nullptr) << "the search button";
  EXPECT_EQ(picker->contentController()->navigationController(), nav);
  EXPECT_EQ(picker->contentController()->appearanceState(), UIViewControllerAppearance::Appeared);
}

TEST_F(EmbeddablePicker, PresentedOnItsOwnItWrapsTheScreenWithACancelButton) {
  auto picker = makePicker(0);
  auto window = showInWindow(picker);
  // The cast yields null if the screen was embedded without a wrapper, so the next assertion
  // guards the uses below.
  auto wrapper =
      std::dynamic_pointer_cast<UINavigationController>(picker->embeddedViewController());
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->topViewController(), picker->contentController());
  EXPECT_TRUE(picker->contentController()->showsCancelButton());
  EXPECT_EQ(wrapper->navigationBar()->item()->rightBarButtonItem(), nullptr) << "search type 0";
  EXPECT_EQ(picker->contentController()->appearanceState(), UIViewControllerAppearance::Appeared);
  TouchGenerator touches(window);
  touches.tapView(*window->viewWithAccessibilityIdentifier("Cancel"));
  // The tap only tells the delegate; the picker doesn't take itself off the window.
  EXPECT_EQ(delegate->events, Events{"cancel"});
  EXPECT_EQ(window->rootViewController(), picker) << "it stays until the application removes it";
}

TEST_F(EmbeddablePicker, ShowingHidingAndShowingWrapsUnwrapsAndWrapsTheSameScreen) {
  auto picker = makePicker();
  auto screen = picker->contentController();
  auto window = showInWindow(picker);
  auto firstWrapper = picker->embeddedViewController();
  EXPECT_TRUE(firstWrapper->isKindOfClass<UINavigationController>());
  // Hiding the window makes the picker disappear, which takes the wrapper away and puts the
  // screen's view straight into the picker's own view.
  window->setHidden(true);
  EXPECT_EQ(picker->embeddedViewController(), screen);
  EXPECT_EQ(screen->view()->superview(), picker->view());
  window->makeKeyAndVisible();
  runTurns();
  auto secondWrapper = picker->embeddedViewController();
  EXPECT_TRUE(secondWrapper->isKindOfClass<UINavigationController>());
  // The first wrapper is still held by the test, so its address can't have been reused, and
  // different pointers prove that a new wrapper was built.
  EXPECT_NE(secondWrapper, firstWrapper);
  EXPECT_EQ(std::static_pointer_cast<UINavigationController>(secondWrapper)->topViewController(),
            screen);
}

TEST_F(EmbeddablePicker, AModeAlreadyInPlaceChangesNothing) {
  auto picker = makePicker();
  // Loading the view without a window already embeds the screen directly, so the call below asks
  // for the mode that is in place.
  picker->loadViewIfNeeded();
  auto screen = picker->contentController();
  auto superview = screen->view()->superview();
  picker->configureContentViewController(NVXPlacePickerViewController::NVXPlacePickerEmbedScreen);
  EXPECT_EQ(picker->embeddedViewController(), screen);
  EXPECT_EQ(screen->view()->superview(), superview);
  picker->configureContentViewController(
      NVXPlacePickerViewController::NVXPlacePickerEmbedInNavigationController);
  auto wrapper = picker->embeddedViewController();
  picker->configureContentViewController(
      NVXPlacePickerViewController::NVXPlacePickerEmbedInNavigationController);
  EXPECT_EQ(picker->embeddedViewController(), wrapper);
  // Asking twice for the wrapper must not add a second child, and the change from the direct mode
  // must have removed the first one.
  EXPECT_EQ(picker->childViewControllers().size(), 1u);
}

TEST_F(EmbeddablePicker, FailuresGoToADelegateThatTakesThemOrToTheLog) {
  auto picker = makePicker();
  // Set before the picker is shown, because the session starts as the screen appears.
  backend->setSessionResult(placesError(5));
  auto window = showInWindow(picker);
  EXPECT_EQ(delegate->events, Events{"fail:5"});
  EXPECT_EQ(developerMessagesContaining("Locara API error: "), 0u);
  window->setRootViewController(nullptr);

  // The delegate has to be replaced before makePicker, which attaches the fixture's current one.
  delegate = RecordingPickerDelegate::make(false);
  auto other = makePicker();
  auto second = showInWindow(other);
  EXPECT_TRUE(delegate->events.empty());
  // The log count runs over the whole test. It was 0 after the first picker, so this one entry
  // belongs to the second.
  EXPECT_EQ(developerMessagesContaining("Locara API error: "), 1u);
}

TEST_F(EmbeddablePicker, WithoutADelegateEveryAppearanceReportsIt) {
  // Neither a configuration nor a delegate is given; the picker must still be built and shown.
  auto picker = NVXPlacePickerViewController::initWithConfig(nullptr);
  auto window = showInWindow(picker);
  EXPECT_EQ(developerMessagesContaining("has no delegate"), 1u);
  window->setHidden(true);
  window->makeKeyAndVisible();
  runTurns();
  // The count is cumulative, so 2 means that the second appearance reported the missing delegate
  // again.
  EXPECT_EQ(developerMessagesContaining("has no delegate"), 2u);
  // Picks and cancels go nowhere; a failure is logged.
  picker->contentController()->cancelPlacePicker();
  picker->placePickerContentViewControllerDidFailWithError(*picker->contentController(),
                                                           placesError(5));
  EXPECT_EQ(developerMessagesContaining("Locara API error: "), 1u);
}

}  // namespace
