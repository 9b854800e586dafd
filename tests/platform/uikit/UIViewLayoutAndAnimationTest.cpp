/*
 * Checks when deferred layout passes run and what a block-based animation leaves behind. The view
 * and controller subclasses push a line to a shared log from their layout callbacks, so the order
 * of the lines is the order of the pass; a test clears the log, changes something, runs the turns
 * and compares. The animation tests drive the clock with advance() and read the shared animation
 * log, because stored values change at once while presentation values and the completion follow
 * the time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/PlatformTestCase.h"

namespace {

// Shared by all logging views and controllers, so the fixture clears it before each test; lines
// left from one test would otherwise fail the next.
std::vector<std::string> gLog;

class LoggingView : public UIView {
 public:
  static std::shared_ptr<LoggingView> make(std::string name) {
    std::shared_ptr<LoggingView> view(new LoggingView());
    view->initWithFrameSteps(CGRectMake(0, 0, 100, 100));
    view->name_ = std::move(name);
    return view;
  }
  void layoutSubviews() override {
    UIView::layoutSubviews();
    gLog.push_back(name_ + ".layoutSubviews");
  }

 private:
  std::string name_;
};

class LoggingController : public UIViewController {
 public:
  static std::shared_ptr<LoggingController> make() {
    return std::shared_ptr<LoggingController>(new LoggingController());
  }
  // Gives the controller a logging root view, so that its hooks and the view's own pass land in
  // one log and their order can be compared.
  void loadView() override { setView(LoggingView::make("root")); }
  void viewWillLayoutSubviews() override { gLog.push_back("viewWillLayoutSubviews"); }
  void viewDidLayoutSubviews() override { gLog.push_back("viewDidLayoutSubviews"); }
};

class UIViewLayout : public PlatformTestCase {
 protected:
  void SetUp() override { gLog.clear(); }
};

TEST_F(UIViewLayout, APassRunsAtTheEndOfTheTurnOnlyForViewsThatNeedIt) {
  auto controller = LoggingController::make();
  auto window = showInWindow(controller);
  auto child = LoggingView::make("child");
  controller->view()->addSubview(child);
  // Drops the lines logged up to here. The need for layout that addSubview() marked is not lost by
  // this, and the pass for it comes in runTurns().
  gLog.clear();
  runTurns();
  // Adding the child marked both; one pass, the controller's hooks around its root view.
  EXPECT_EQ(gLog, (std::vector<std::string>{"viewWillLayoutSubviews", "root.layoutSubviews",
                                            "viewDidLayoutSubviews", "child.layoutSubviews"}));

  gLog.clear();
  runTurns();
  EXPECT_TRUE(gLog.empty()) << "nothing changed, nothing laid out";

  // Two marks within one turn make a single pass, and marking the child does not spread upwards:
  // the root's count stays as it was.
  uint64_t rootPasses = controller->view()->layoutPassCount();
  child->setNeedsLayout();
  child->setNeedsLayout();
  runTurns();
  EXPECT_EQ(gLog, std::vector<std::string>{"child.layoutSubviews"});
  EXPECT_EQ(controller->view()->layoutPassCount(), rootPasses);

  // A size change lays out again; a move does not.
  gLog.clear();
  child->setCenter(CGPointMake(5, 5));
  runTurns();
  EXPECT_TRUE(gLog.empty());
  // The child shrinks from 100 x 100 to 10 x 10, which marks the child but not its superview.
  child->setFrame(CGRectMake(0, 0, 10, 10));
  runTurns();
  EXPECT_EQ(gLog, std::vector<std::string>{"child.layoutSubviews"});

  // A hidden window is not laid out.
  window->setHidden(true);
  gLog.clear();
  child->setNeedsLayout();
  runTurns();
  EXPECT_TRUE(gLog.empty());
}

TEST_F(UIViewLayout, LabelsSizeToTheirTextDeterministically) {
  auto label = UILabel::initWithFrame(CGRectMake(5, 6, 0, 0));
  label->setFont(UIFont::systemFontOfSize(10));
  label->setText("ab cd");
  label->sizeToFit();
  // Four letters of 5.5 points and a space of 3, rounded up; one line of 12.
  EXPECT_EQ(label->frame(), CGRectMake(5, 6, 25, 12));
  label->setText("");
  // An empty label asks for no room at all, unlike an empty text view, which keeps one line for
  // its caret.
  EXPECT_EQ(label->intrinsicContentSize(), CGSizeZero);
}

class UIViewAnimationTest : public PlatformTestCase {};

TEST_F(UIViewAnimationTest, ChangesTakeEffectAtOnceAndCompleteOnTheClock) {
  auto view = UIView::initWithFrame(CGRectMake(0, 100, 50, 50));
  double start = now();
  // Negative means not completed yet, since the callback can only store a time of 0 or more.
  double completedAt = -1;
  UIView::animateWithDurationAnimationsCompletion(
      0.8,
      [&] {
        view->setFrame(CGRectMake(0, 0, 50, 50));
        view->setAlpha(0.5);
      },
      [&](bool finished) {
        EXPECT_TRUE(finished);
        completedAt = now() - start;
      });
  EXPECT_EQ(view->frame(), CGRectMake(0, 0, 50, 50)) << "stored geometry changes at once";
  EXPECT_EQ(view->alpha(), 0.5);

  const auto& records = UIViewAnimationLog::shared().recordsForView(view.get());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_DOUBLE_EQ(records[0]->duration, 0.8);
  // One record covers the whole block: the move and the fade are its two changes, and the size,
  // still 50 x 50, adds none.
  EXPECT_EQ(records[0]->changes.size(), 2u);

  // Half way, the view shows half the way.
  auto& log = UIViewAnimationLog::shared();
  // The center's y goes from 125 to 25 and the alpha from 1 to 0.5, so 0.4 of 0.8 seconds gives 75
  // and 0.75.
  EXPECT_NEAR(log.presentationCenter(*view, start + 0.4).y, 75, 1e-9);
  EXPECT_NEAR(log.presentationAlpha(*view, start + 0.4), 0.75, 1e-9);

  advance(0.79);
  EXPECT_LT(completedAt, 0);
  // The clock now stands at 0.81, yet the completion must have seen 0.8: it runs at its due time
  // inside the advance, not at the end of it.
  advance(0.02);
  EXPECT_NEAR(completedAt, 0.8, 1e-9);
  EXPECT_EQ(log.presentationCenter(*view, now()), view->center());
}

TEST_F(UIViewAnimationTest, ChangesOutsideABlockAreNotRecorded) {
  auto view = UIView::init();
  view->setFrame(CGRectMake(1, 2, 3, 4));
  EXPECT_TRUE(UIViewAnimationLog::shared().recordsForView(view.get()).empty());
}

}  // namespace
