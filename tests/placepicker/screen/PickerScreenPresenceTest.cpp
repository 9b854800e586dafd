/*
 * Tests how a screen tells being covered by its own text search from having left the navigation
 * stack. A watched screen sits above a home screen and forwards its appearance callbacks to its
 * presence, keeping what willAppear and willDisappear return. The tests push and pop on that
 * stack, move the clock on by a second for the animated transitions, and compare the stored values
 * with isAway and autocompleteDisplayed.
 */
#include "placepicker/screen/NVXPickerScreenPresence.h"

#include <gtest/gtest.h>

#include "platform/uikit/UINavigationController.h"
#include "tests/support/PlatformTestCase.h"

namespace {

// A screen pushed over a home screen, with a presence that the test drives from the screen's
// own appearance callbacks.
class WatchedScreen : public UIViewController {
 public:
  static std::shared_ptr<WatchedScreen> make() {
    return std::shared_ptr<WatchedScreen>(new WatchedScreen());
  }
  void viewWillAppear(bool) override { returns.push_back(presence.willAppear()); }
  void viewDidAppear(bool) override { presence.didAppear(); }
  void viewWillDisappear(bool) override { leaves.push_back(presence.willDisappear()); }
  NVXPickerScreenPresence presence{*this};
  std::vector<bool> returns, leaves;

 private:
  WatchedScreen() = default;
};

class PickerScreenPresence : public PlatformTestCase {
 protected:
  PickerScreenPresence() {
    nav->pushViewControllerAnimated(screen, false);
    window = showInWindow(nav);
  }
  void pushSearch() {
    // Announced before the push, because the push makes the screen disappear and willDisappear
    // must already know that the search is the reason.
    screen->presence.textSearchWillShow(search);
    nav->pushViewControllerAnimated(search, true);
    advance(1);
  }
  // These initialisers run before the constructor's body, which pushes the screen and shows the
  // stack.
  std::shared_ptr<UINavigationController> nav =
      UINavigationController::initWithRootViewController(UIViewController::init());
  std::shared_ptr<WatchedScreen> screen = WatchedScreen::make();
  std::shared_ptr<NVXAutocompleteViewController> search =
      NVXAutocompleteViewController::initForPlacePicker();
  std::shared_ptr<UIWindow> window;
};

TEST_F(PickerScreenPresence, UnderItsTextSearchTheScreenIsNotAwayAndComesBackFromIt) {
  EXPECT_FALSE(screen->presence.isAway());
  pushSearch();
  EXPECT_TRUE(screen->presence.autocompleteDisplayed());
  EXPECT_EQ(screen->leaves, std::vector<bool>{true}) << "leaving for the text search";
  EXPECT_FALSE(screen->presence.isAway());
  nav->popViewControllerAnimated(true);
  EXPECT_FALSE(screen->presence.isAway()) << "while the search slides away";
  advance(1);
  // The false comes from the first appearance in the fixture, the true from the pop.
  EXPECT_EQ(screen->returns, (std::vector<bool>{false, true})) << "a return from the search";
  EXPECT_FALSE(screen->presence.autocompleteDisplayed());
}

TEST_F(PickerScreenPresence, TakenDownItIsAwayUntilItAppearsAgain) {
  nav->popToRootViewControllerAnimated(true);
  // No time has passed since the animated pop began, so the state may not wait for the
  // transition's end.
  EXPECT_TRUE(screen->presence.isAway()) << "from the moment it leaves";
  advance(1);
  nav->pushViewControllerAnimated(screen, true);
  EXPECT_FALSE(screen->presence.isAway());
}

TEST_F(PickerScreenPresence, TakenDownWithItsTextSearchItIsAwayAndLaterAppearsAfresh) {
  pushSearch();
  // One pop takes both controllers off the stack, so the earlier leave for the search must no
  // longer keep the screen from being away.
  nav->popToRootViewControllerAnimated(true);
  EXPECT_TRUE(screen->presence.isAway()) << "the search left without coming back";
  advance(1);
  EXPECT_TRUE(screen->presence.isAway());
  nav->pushViewControllerAnimated(screen, true);
  EXPECT_EQ(screen->returns.back(), false) << "an appearance of its own";
  EXPECT_FALSE(screen->presence.autocompleteDisplayed());
}

}  // namespace
