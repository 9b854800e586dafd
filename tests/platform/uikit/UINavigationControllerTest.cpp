/*
 * Exercises a navigation controller's stack, bar and back gesture, together with the appearance
 * callbacks that contained controllers receive. Logged controllers and a logged delegate write
 * into one log, so a single list shows the order between different objects. The tests drive the
 * time: runTurns() lets deferred work finish and advance() moves the clock through a transition,
 * so a check placed before either sees the half-finished state. Tests that compare the log clear
 * it after the set-up, which leaves just the step under test. A push is animated only once the
 * stack is on screen, so showing the window comes first wherever a transition is expected.
 */
#include "platform/uikit/UINavigationController.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/AppearanceLog.h"
#include "tests/support/PlatformTestCase.h"
#include "tests/support/TouchGenerator.h"

namespace {

using Events = std::vector<std::string>;

class Navigation : public PlatformTestCase {
 protected:
  // One log for everything a test creates; separate logs would lose the order between controllers
  // and the delegate.
  AppearanceLog log;
};

TEST_F(Navigation, AWindowShowsItsRootAndCompletesTheAppearanceInTheNextTurn) {
  auto a = LoggedController::make("A", log);
  auto nav = UINavigationController::initWithRootViewController(a);
  auto delegate = LoggedNavigationDelegate::make(log);
  nav->setDelegate(delegate);
  auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 390, 844));
  window->setRootViewController(nav);
  log.clear();
  window->makeKeyAndVisible();
  // Setting the root on the hidden window already loaded the views; showing makes them appear.
  EXPECT_EQ(log.events, (Events{"A.willAppear"}));
  runTurns();
  EXPECT_EQ(log.events, (Events{"A.willAppear", "A.didAppear", "nav.didShow(A)"}));
  EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(Navigation, AnimatedPushAndPopFollowThePlatformOrderAndTiming) {
  auto a = LoggedController::make("A", log);
  auto b = LoggedController::make("B", log);
  auto nav = UINavigationController::initWithRootViewController(a);
  auto delegate = LoggedNavigationDelegate::make(log);
  nav->setDelegate(delegate);
  auto window = showInWindow(nav);
  log.clear();

  nav->pushViewControllerAnimated(b, true);
  // These four run inside the push itself. B's view is loaded only now, after A was told to leave
  // and before B is told it will appear.
  EXPECT_EQ(log.events,
            (Events{"B.willMoveTo(parent)", "A.willDisappear", "B.didLoad", "B.willAppear"}));
  EXPECT_TRUE(nav->isInTransition());
  // Stops 0.01 s short of the end, and the next step of 0.02 s crosses it, so the completion is
  // pinned between the two without relying on the exact instant.
  advance(UINavigationController::kTransitionDuration - 0.01);
  EXPECT_EQ(log.events.size(), 4u) << "nothing completes before the transition's time";
  advance(0.02);
  EXPECT_EQ(log.events, (Events{"B.willMoveTo(parent)", "A.willDisappear", "B.didLoad",
                                "B.willAppear", "A.didDisappear", "B.didAppear",
                                "B.didMoveTo(parent)", "nav.didShow(B, animated)"}));
  EXPECT_EQ(a->view()->superview(), nullptr) << "the covered view leaves the tree";
  EXPECT_EQ(b->navigationController(), nav);

  log.clear();
  auto popped = nav->popViewControllerAnimated(true);
  EXPECT_EQ(popped, b);
  // Advancing by exactly the duration is enough: the end of the transition counts as reached.
  advance(UINavigationController::kTransitionDuration);
  // Mirrors the push: the parent callbacks enclose the appearance callbacks. A does not load
  // again, because its view was kept while it was covered.
  EXPECT_EQ(log.events,
            (Events{"B.willMoveTo(nothing)", "B.willDisappear", "A.willAppear", "B.didDisappear",
                    "A.didAppear", "B.didMoveTo(nothing)", "nav.didShow(A, animated)"}));
  EXPECT_EQ(b->navigationController(), nullptr);
  // With one controller left, a pop returns null and leaves it in place.
  EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr) << "the root stays";
}

TEST_F(Navigation, ATopReplacedWhileTheStackIsStillAppearingLeavesAndTheNewOneComesIn) {
  auto a = LoggedController::make("A", log);
  auto b = LoggedController::make("B", log);
  auto nav = UINavigationController::initWithRootViewController(a);
  // Pushed before any window exists, so B is simply the top and A's view has not been loaded.
  nav->pushViewControllerAnimated(b, true);
  auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 390, 844));
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  log.clear();
  nav->popViewControllerAnimated(true);  // in the same turn: the stack has not appeared yet
  runTurns();
  // A loads only when the pop uncovers it. B gets willDisappear without ever having had didAppear,
  // and running turns completes the change although the pop asked for an animation.
  EXPECT_EQ(log.events,
            (Events{"B.willMoveTo(nothing)", "A.didLoad", "B.willDisappear", "A.willAppear",
                    "B.didDisappear", "B.didMoveTo(nothing)", "A.didAppear"}));
  // Both must end in a final state; a controller left halfway would get unbalanced callbacks at
  // the next change.
  EXPECT_EQ(b->appearanceState(), UIViewControllerAppearance::Disappeared);
  EXPECT_EQ(a->appearanceState(), UIViewControllerAppearance::Appeared);
}

TEST_F(Navigation, PushBeforeTheWindowShowsTakesEffectWithoutATransition) {
  auto a = LoggedController::make("A", log);
  auto b = LoggedController::make("B", log);
  auto nav = UINavigationController::initWithRootViewController(a);
  nav->pushViewControllerAnimated(b, true);
  // Off screen there is nothing to animate, so the animated flag has no effect: the top changes at
  // once, and the delegate later hears "nav.didShow(B)" without "animated".
  EXPECT_FALSE(nav->isInTransition());
  EXPECT_EQ(nav->topViewController(), b);
  auto delegate = LoggedNavigationDelegate::make(log);
  nav->setDelegate(delegate);
  log.clear();
  auto window = showInWindow(nav);
  EXPECT_EQ(log.events, (Events{"B.didLoad", "B.willAppear", "B.didAppear", "nav.didShow(B)"}));
  EXPECT_FALSE(a->isViewLoaded()) << "the covered root is never shown";
}

TEST_F(Navigation, PopToAControllerOutsideTheStackDoesNothing) {
  auto a = LoggedController::make("A", log);
  auto b = LoggedController::make("B", log);
  auto c = LoggedController::make("C", log);
  auto nav = UINavigationController::initWithRootViewController(a);
  auto window = showInWindow(nav);
  // Pushes without animation finish inside the call, so the log can be cleared right after them
  // and no late callback slips into the next check.
  nav->pushViewControllerAnimated(b, false);
  nav->pushViewControllerAnimated(c, false);
  log.clear();
  auto stranger = LoggedController::make("X", log);
  EXPECT_TRUE(nav->popToViewControllerAnimated(stranger, true).empty());
  EXPECT_TRUE(log.events.empty());
  EXPECT_EQ(nav->viewControllers().size(), 3u);
  // Popping to the root skips the middle controller's appearance altogether.
  auto popped = nav->popToViewControllerAnimated(a, false);
  // The removed controllers come back in stack order, from the lower one to the former top.
  EXPECT_EQ(popped, (std::vector<std::shared_ptr<UIViewController>>{b, c}));
  // Compared without running a turn, since an unanimated pop does both halves at once. Parent
  // callbacks go to both removed controllers, but appearance callbacks only to the old top C and
  // the new top A.
  EXPECT_EQ(log.events, (Events{"B.willMoveTo(nothing)", "C.willMoveTo(nothing)", "C.willDisappear",
                                "A.willAppear", "C.didDisappear", "A.didAppear",
                                "B.didMoveTo(nothing)", "C.didMoveTo(nothing)"}));
}

TEST_F(Navigation, HidingTheWindowAndEmptyingItsRootEndAppearanceAndRelease) {
  auto a = LoggedController::make("A", log);
  std::weak_ptr<UIViewController> weakA = a;
  auto nav = UINavigationController::initWithRootViewController(a);
  std::weak_ptr<UINavigationController> weakNav = nav;
  auto window = showInWindow(nav);
  // The test has to drop its own references first, or the weak pointers below could never expire.
  a.reset();
  nav.reset();
  log.clear();
  window->setRootViewController(nullptr);
  EXPECT_EQ(log.events, (Events{"A.willDisappear", "A.didDisappear"}));
  // The callbacks were due inside the call, but the release is checked only after a turn.
  runTurns();
  EXPECT_TRUE(weakNav.expired());
  EXPECT_TRUE(weakA.expired());

  auto b = LoggedController::make("B", log);
  window->setRootViewController(b);
  runTurns();
  log.clear();
  window->setHidden(true);
  EXPECT_EQ(log.events, (Events{"B.willDisappear", "B.didDisappear"}));
}

TEST_F(Navigation, TheBarShowsTheTopItemAsTheControllerAnswersIt) {
  auto a = LoggedController::make("Places", log);
  auto b = LoggedController::make("Pick", log);
  auto nav = UINavigationController::initWithRootViewController(a);
  auto window = showInWindow(nav);
  nav->pushViewControllerAnimated(b, false);
  runTurns();
  auto bar = nav->navigationBar();
  EXPECT_EQ(bar->titleLabel()->text(), "Pick");
  EXPECT_TRUE(bar->showsBackControl());
  EXPECT_EQ(bar->leftButton()->accessibilityIdentifier(), "Back");

  // A left item takes the place of the back control, as soon as it is set.
  bool cancelled = false;
  // Writes through a pointer to a local of the test, so the action may be fired only while the
  // test body runs.
  struct Target : NSObject {
    bool* flag;
    void cancel() { *flag = true; }
  };
  auto target = std::shared_ptr<Target>(new Target());
  target->flag = &cancelled;
  auto cancel = UIBarButtonItem::initWithBarButtonSystemItemTargetAction(
      UIBarButtonSystemItemCancel, target, &Target::cancel);
  cancel->setAccessibilityIdentifier("Cancel");
  // The item changes while its controller is already on screen, so the bar has to follow the item
  // and not just the stack.
  b->navigationItem()->setLeftBarButtonItem(cancel);
  runTurns();
  EXPECT_FALSE(bar->showsBackControl());
  // Searching from the window proves that the button really is in the view tree, where a touch can
  // reach it.
  auto button = window->viewWithAccessibilityIdentifier("Cancel");
  ASSERT_NE(button, nullptr);
  TouchGenerator touches(window);
  touches.tapView(*button);
  EXPECT_TRUE(cancelled);
  // The button in the back control's place runs its own action and does not pop as well.
  EXPECT_EQ(nav->topViewController(), b);

  // Without it, the back control pops.
  b->navigationItem()->setLeftBarButtonItem(nullptr);
  runTurns();
  // Fetched only now, because the cancel button held this place until the last turn.
  auto back = window->viewWithAccessibilityIdentifier("Back");
  ASSERT_NE(back, nullptr);
  touches.tapView(*back);
  advance(UINavigationController::kTransitionDuration);
  EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(Navigation, TheBackGestureFromTheLeftEdgePops) {
  auto a = LoggedController::make("A", log);
  auto b = LoggedController::make("B", log);
  auto nav = UINavigationController::initWithRootViewController(a);
  auto window = showInWindow(nav);
  nav->pushViewControllerAnimated(b, false);
  TouchGenerator touches(window);
  // A drag that starts away from the edge is not the gesture.
  touches.drag(CGPointMake(100, 400), CGPointMake(300, 400));
  EXPECT_EQ(nav->topViewController(), b);
  // Starts 5 points from the edge and runs 245 points to the right; the stack is read once a
  // transition's time has passed.
  touches.drag(CGPointMake(5, 400), CGPointMake(250, 400));
  advance(UINavigationController::kTransitionDuration);
  EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(Navigation, LayoutGuidesFollowTheBars) {
  auto a = LoggedController::make("A", log);
  auto nav = UINavigationController::initWithRootViewController(a);
  auto plain = LoggedController::make("P", log);
  // The heights are set after the controllers were made, so the guides have to follow current
  // values. At the top, 20 for the status bar plus 10 for the navigation bar gives 30; at the
  // bottom, the home indicator's 20 stands alone.
  UIApplication::sharedApplication()->setStatusBarHeight(20);
  UINavigationBar::setBarHeight(10);
  UIApplication::sharedApplication()->setHomeIndicatorHeight(20);
  EXPECT_EQ(a->topLayoutGuide()->length(), 30);
  EXPECT_EQ(a->bottomLayoutGuide()->length(), 20);
  EXPECT_EQ(plain->topLayoutGuide()->length(), 20) << "no navigation bar over it";
  // A child in the stack's controller shares its bars.
  auto child = LoggedController::make("C", log);
  a->addChildViewController(child);
  EXPECT_EQ(child->topLayoutGuide()->length(), 30);
  // The child is not in the stack itself; it finds the navigation controller through its parent.
  EXPECT_EQ(child->navigationController(), nav);
  nav->setNavigationBarHidden(true);
  // A hidden bar no longer counts, which leaves the status bar's 20.
  EXPECT_EQ(a->topLayoutGuide()->length(), 20);
}

TEST_F(Navigation, ChildrenHearTheirParentsAppearance) {
  auto parent = LoggedController::make("P", log);
  auto child = LoggedController::make("C", log);
  parent->addChildViewController(child);
  parent->view()->addSubview(child->view());
  // Completes the containment by hand: addChildViewController announces the new parent, and
  // whoever embeds the view reports the end of the move.
  child->didMoveToParentViewController(parent);
  auto hidden = LoggedController::make("H", log);  // a child whose view is not shown
  parent->addChildViewController(hidden);
  log.clear();
  auto window = showInWindow(parent);
  // The parent comes before the child in each half, and both halves of "will" come before any
  // "did". H is missing because its view is not in the parent's tree.
  EXPECT_EQ(log.events, (Events{"P.willAppear", "C.willAppear", "P.didAppear", "C.didAppear"}));
  // A child added to a shown parent appears when its view goes on screen.
  auto late = LoggedController::make("L", log);
  parent->addChildViewController(late);
  log.clear();
  // Asking for the view loads it, which explains the didLoad; adding it to a parent on screen then
  // runs both halves without waiting for a turn.
  parent->view()->addSubview(late->view());
  EXPECT_EQ(log.events, (Events{"L.didLoad", "L.willAppear", "L.didAppear"}));
  log.clear();
  // Taking out the view is enough to end the appearance, even though the controller remains a
  // child.
  late->view()->removeFromSuperview();
  EXPECT_EQ(log.events, (Events{"L.willDisappear", "L.didDisappear"}));
}

}  // namespace

// The system texts come in the user's language, from the toolkit's own bundle.
TEST_F(Navigation, SystemTextsFollowTheUsersLanguage) {
  struct Case {
    const char* language;
    const char* back;
    const char* search;
    const char* cancel;
  };
  // The last row names a language without texts of its own and expects the English ones.
  const Case cases[] = {
      {"en", "Back", "Search", "Cancel"},        {"de", "Zurück", "Suchen", "Abbrechen"},
      {"fr", "Retour", "Rechercher", "Annuler"}, {"es", "Atrás", "Buscar", "Cancelar"},
      {"ja", "戻る", "検索", "キャンセル"},      {"pt-BR", "Back", "Search", "Cancel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // Set before the bar and its items are made, so that their texts are chosen under this
    // language.
    NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{c.language});
    auto nav = UINavigationController::initWithRootViewController(UIViewController::init());
    auto top = UIViewController::init();
    // The target and action only fill the parameters: no button is tapped here.
    auto search = UIBarButtonItem::initWithBarButtonSystemItemTargetAction(
        UIBarButtonSystemItemSearch, top, &UIViewController::loadViewIfNeeded);
    top->navigationItem()->setRightBarButtonItem(search);
    nav->pushViewControllerAnimated(top, false);
    auto window = showInWindow(nav);
    auto bar = nav->navigationBar();
    // The visible title carries an angle mark before the word, while the accessibility label below
    // is the bare word, so the mark is not read out.
    EXPECT_EQ(bar->leftButton()->currentTitle(), std::string("\u2039 ") + c.back);
    EXPECT_EQ(bar->leftButton()->accessibilityLabel(), c.back);
    EXPECT_EQ(bar->rightButton()->currentTitle(), c.search);
    EXPECT_EQ(bar->rightButton()->accessibilityLabel(), c.search);
    auto cancel = UIBarButtonItem::initWithBarButtonSystemItemTargetAction(
        UIBarButtonSystemItemCancel, top, &UIViewController::loadViewIfNeeded);
    EXPECT_EQ(cancel->title(), c.cancel);
    // Takes this round's window off screen before the next language builds its own.
    window->setHidden(true);
  }
  // The override is not tied to an object of this test, so it is lifted explicitly once the loop
  // is done.
  NSBundle::setPreferredLanguagesOverride(std::nullopt);
}

// The title is centred and may use all the room between the bar's buttons, however narrow the
// estimate of its width: the drawn text is often wider.
TEST_F(Navigation, TheTitleGetsTheRoomBetweenTheButtons) {
  auto root = UIViewController::init();
  root->setTitle("Places");
  auto nav = UINavigationController::initWithRootViewController(root);
  auto top = UIViewController::init();
  top->setTitle("Ort auswählen");
  auto search = UIBarButtonItem::initWithTitleTargetAction("Suchen", top,
                                                           &UIViewController::loadViewIfNeeded);
  top->navigationItem()->setRightBarButtonItem(search);
  nav->pushViewControllerAnimated(top, false);
  auto window = showInWindow(nav);
  auto bar = nav->navigationBar();
  bar->layoutIfNeeded();
  CGRect title = bar->titleLabel()->frame();
  CGRect left = bar->leftButton()->frame();
  CGRect right = bar->rightButton()->frame();
  double width = bar->bounds().size.width;
  // The middle meant is that of the bar, not of the gap between the buttons, which differs when
  // the buttons are not equally wide.
  EXPECT_DOUBLE_EQ(CGRectGetMidX(title), width / 2) << "centred while it fits";
  // The label is at least 40 points wider than its own estimate, so text drawn wider than
  // estimated still has room.
  EXPECT_GT(title.size.width, bar->titleLabel()->intrinsicContentSize().width + 40);
  EXPECT_GE(title.origin.x, CGRectGetMaxX(left));
  EXPECT_LE(CGRectGetMaxX(title), CGRectGetMinX(right));

  // A title too long for the middle moves aside, and stays between the buttons.
  top->setTitle("A very long title that cannot possibly fit between both of the bar buttons");
  runTurns();
  bar->layoutIfNeeded();
  title = bar->titleLabel()->frame();
  // The buttons' frames are read again, because the new layout may have moved them. Being centred
  // is no longer required here, only staying between them.
  EXPECT_GE(title.origin.x, CGRectGetMaxX(bar->leftButton()->frame()));
  EXPECT_LE(CGRectGetMaxX(title), CGRectGetMinX(bar->rightButton()->frame()));
  // Without this, a title squeezed to nothing would satisfy both limits above.
  EXPECT_GT(title.size.width, 0);
}
