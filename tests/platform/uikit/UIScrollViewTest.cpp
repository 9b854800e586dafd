/*
 * Checks how scroll views and tables move: by set offsets, animations, drags, flings and the
 * spring at the ends, and how bars add to their insets. The pattern is to clear the recording
 * source, act, advance the clock and compare the callbacks and offsets it collected. A drag moves
 * the content inside the call, while animations and deceleration move only as the clock advances,
 * so each stage can be checked by itself. Where the number of frames does not matter,
 * collapsedEvents() shows a run of scroll callbacks as one "didScroll..." entry. The last test
 * calls the rubber band functions and the velocity tracker directly, without a view.
 */
#include "platform/uikit/UIScrollView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/foundation/NSException.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UIScrollViewPhysics.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/TableTestSupport.h"
#include "tests/support/TouchGenerator.h"

namespace {

using Events = std::vector<std::string>;

// A 100-row table of 44-point rows, 440 high: the scroll range runs from 0 to 3960.
class ScrollView : public TableTestCase {
 protected:
  static constexpr double kMaximum = 100 * 44 - 440;

  // The vertical offsets recorded since the source's offsets were last cleared, in the order they
  // were reported.
  std::vector<double> scrolledY() const {
    std::vector<double> ys;
    for (auto p : source->offsets)
      ys.push_back(p.y);
    return ys;
  }
};

TEST_F(ScrollView, AnimatedOffsetMovesFrameByFrameOnTheClock) {
  auto scroll = UIScrollView::initWithFrame(CGRectMake(0, 0, 390, 400));
  scroll->setContentSize(CGSizeMake(390, 2000));
  // A source without rows, used here purely as a recorder of delegate calls.
  auto log = std::make_shared<RowsSource>(std::vector<int64_t>{});
  scroll->setDelegate(log);

  // Programmatic offsets: synchronous, unclamped, and only a change is reported.
  scroll->setContentOffset(CGPointMake(0, 5000));
  // The content ends at 2000 - 400 = 1600, so 5000 lies far outside the range and is still taken
  // as given.
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 5000));
  scroll->setContentOffset(CGPointMake(0, 5000));
  EXPECT_EQ(log->events, Events{"didScroll"});
  // Back to a known start, and then cleared, so that this move is not counted among the
  // animation's frames.
  scroll->setContentOffset(CGPointZero);
  log->clear();

  scroll->setContentOffsetAnimated(CGPointMake(0, 300), true);
  EXPECT_EQ(scroll->contentOffset().y, 0) << "an animation moves on the clock, not at once";
  advance(0.15);
  EXPECT_GT(scroll->contentOffset().y, 0);
  EXPECT_LT(scroll->contentOffset().y, 300);
  // Brings the total to 0.35 s, just past the animation's 0.3 s.
  advance(0.2);
  EXPECT_EQ(scroll->contentOffset().y, 300);
  EXPECT_EQ(log->collapsedEvents(), (Events{"didScroll...", "didEndScrollingAnimation"}));
  // 0.3 s at 60 frames a second is 18; the tolerance of one allows for a frame at either end.
  EXPECT_NEAR(static_cast<double>(log->offsets.size()), 18, 1) << "a 60 Hz frame for 0.3 s";
  std::vector<double> ys;
  for (auto p : log->offsets)
    ys.push_back(p.y);
  EXPECT_TRUE(std::is_sorted(ys.begin(), ys.end()));

  // A plain set stops a running animation where it is told, with no end callback.
  log->clear();
  scroll->setContentOffsetAnimated(CGPointMake(0, 900), true);
  advance(0.1);
  scroll->setContentOffsetAnimated(CGPointMake(0, 50), false);
  // Waits well beyond the time the animation had left: if it were still alive, it would move the
  // offset away from 50 or report its end.
  advance(1);
  EXPECT_EQ(scroll->contentOffset().y, 50);
  EXPECT_EQ(std::count(log->events.begin(), log->events.end(), "didEndScrollingAnimation"), 0);
}

// The same drags, by a finger through the window (landing on a cell, so the touches travel up
// the responder chain to the table) and through the simulation API.
TEST_F(ScrollView, DragCallbacksComeInThePlatformOrder) {
  struct Case {
    const char* name;
    bool throughTouches;
    bool fling;
    Events atRelease;
  };
  const Events held{"willBeginDragging", "didScroll...", "willEndDragging",
                    "didEndDragging(false)"};
  const Events flung{"willBeginDragging", "didScroll...", "willEndDragging", "didEndDragging(true)",
                     "willBeginDecelerating"};
  const Case cases[] = {
      {"finger held before lifting", true, false, held},
      {"finger lifted while moving", true, true, flung},
      {"simulated, no velocity", false, false, held},
      {"simulated, with velocity", false, true, flung},
  };
  showTable({100});
  TouchGenerator touches(window);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset comes before the clear, because it may itself report a scroll that does not belong
    // to the drag.
    table->setContentOffset(CGPointZero);
    source->clear();
    // 200 points up in ten steps over 0.3 s: about 667 points per second when lifted.
    if (c.throughTouches) {
      // The last argument keeps the finger still before lifting, which brings the velocity down to
      // zero and so prevents a fling.
      touches.drag(CGPointMake(195, 400), CGPointMake(195, 200), 0.3, 10, !c.fling);
    } else {
      table->beginUserDrag();
      // These are content offsets, not finger positions: they grow while a finger would move up.
      for (int y = 20; y <= 200; y += 20)
        table->userDragTo(CGPointMake(0, y));
      table->endUserDrag(CGPointMake(0, c.fling ? 667 : 0));
    }
    EXPECT_EQ(source->collapsedEvents(), c.atRelease);
    // Equal to the full 200 points, so nothing of the movement is lost to a threshold before the
    // drag starts.
    EXPECT_EQ(table->contentOffset().y, 200) << "the offset followed the finger all the way";
    EXPECT_FALSE(table->isDragging());
    EXPECT_FALSE(table->isTracking());
    EXPECT_EQ(table->isDecelerating(), c.fling);
    // A held release ends here; what follows concerns only the deceleration.
    if (!c.fling) continue;
    EXPECT_NEAR(source->releaseVelocity->y, 667, 1);
    advance(5);
    Events all = c.atRelease;
    all.insert(all.end(), {"didScroll...", "didEndDecelerating"});
    EXPECT_EQ(source->collapsedEvents(), all);
    EXPECT_FALSE(table->isDecelerating());
    EXPECT_GT(table->contentOffset().y, 400) << "the content moved on in the drag's direction";
    // Compared exactly: the target given to the delegate at release is a promise about the resting
    // place, not an estimate.
    EXPECT_EQ(table->contentOffset().y, source->releaseTarget->y)
        << "it rests where willEndDragging said";
  }
}

TEST_F(ScrollView, RubberBandsPastBothEndsAndSpringsBack) {
  showTable({100});
  struct Case {
    const char* name;
    // Start and requested offset are absolute, while the overshoot is always measured from end, so
    // one body serves both ends of the range.
    double start;
    double requested;
    double end;
  };
  const Case cases[] = {{"past the top", 0, -200, 0},
                        {"past the bottom", kMaximum, kMaximum + 200, kMaximum}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    table->setContentOffset(CGPointMake(0, c.start));
    source->clear();
    table->beginUserDrag();
    table->userDragTo(CGPointMake(0, c.requested));
    double shown = table->contentOffset().y - c.end;
    // The platform's band, d = the bounds height: (1 - 1 / (x * 0.55 / d + 1)) * d.
    double expected = (1 - 1 / (200 * 0.55 / 440 + 1)) * 440;
    // With 200 points requested, 200 * 0.55 / 440 = 0.25 and (1 - 1 / 1.25) * 440 = 88, so less
    // than half of the pull is shown.
    EXPECT_NEAR(std::fabs(shown), expected, 1e-9);
    // Pulls twice as far past the same end: 400 points show about 146.7, which is less than twice
    // 88.
    table->userDragTo(CGPointMake(0, c.end + 2 * (c.requested - c.end)));
    EXPECT_LT(std::fabs(table->contentOffset().y - c.end), 2 * std::fabs(shown))
        << "the overshoot shrinks with distance";
    // The overshoot at the moment of release is the limit that no frame on the way back may
    // exceed.
    double released = table->contentOffset().y;
    table->endUserDrag(CGPointZero);
    EXPECT_EQ(source->collapsedEvents(),
              (Events{"willBeginDragging", "didScroll...", "willEndDragging",
                      "didEndDragging(true)", "willBeginDecelerating"}))
        << "outside the range a release always decelerates";
    // Only the offsets are cleared, so that the frames examined below belong to the spring and not
    // to the drag.
    source->offsets.clear();
    advance(2);
    EXPECT_EQ(table->contentOffset().y, c.end) << "the spring brings it exactly to the end";
    EXPECT_EQ(source->events.back(), "didEndDecelerating");
    auto ys = scrolledY();
    EXPECT_GT(ys.size(), 10u) << "the way back takes frames";
    for (double y : ys) {
      EXPECT_LE(std::fabs(y - c.end), std::fabs(released - c.end) + 1e-9) << "never past it";
    }
  }

  // Pulled down by a finger through the window: the same band and spring.
  table->setContentOffset(CGPointZero);
  TouchGenerator touches(window);
  touches.drag(CGPointMake(195, 100), CGPointMake(195, 300), 0.3, 10, true);
  // The finger moves down 200 points, so the offset goes negative by the banded distance of 88.
  EXPECT_NEAR(table->contentOffset().y, -UIScrollViewRubberBandDistance(200, 440), 1e-9);
  // The finger was held still before lifting, so it is the position outside the range, not
  // velocity, that sets the content moving.
  EXPECT_TRUE(table->isDecelerating());
  advance(2);
  EXPECT_EQ(table->contentOffset().y, 0);

  // Without bouncing the ends hold.
  table->setBounces(false);
  source->clear();
  table->beginUserDrag();
  table->userDragTo(CGPointMake(0, -200));
  EXPECT_EQ(table->contentOffset().y, 0);
  table->endUserDrag(CGPointZero);
  // The offset was held at 0, so the release happens inside the range and nothing is left to
  // decelerate.
  EXPECT_EQ(source->events.back(), "didEndDragging(false)");
}

TEST_F(ScrollView, AFlingRunsPastTheEndAndComesBackUnlessBouncingIsOff) {
  showTable({100});
  for (bool bounces : {true, false}) {
    SCOPED_TRACE(bounces ? "bouncing" : "not bouncing");
    table->setBounces(bounces);
    // Starts 300 points before the end, close enough for a fling at 3000 points per second to
    // reach it in both rounds.
    table->setContentOffset(CGPointMake(0, kMaximum - 300));
    table->beginUserDrag();
    source->clear();
    table->endUserDrag(CGPointMake(0, 3000));
    EXPECT_EQ(source->releaseTarget->y, kMaximum) << "the target is kept inside the range";
    advance(5);
    EXPECT_EQ(table->contentOffset().y, kMaximum);
    auto ys = scrolledY();
    // The resting place is the same in both rounds, so only the furthest recorded offset tells an
    // overshoot from a hard stop.
    double furthest = *std::max_element(ys.begin(), ys.end());
    if (bounces) {
      EXPECT_GT(furthest, kMaximum + 20) << "it overshoots, then the spring returns it";
    } else {
      EXPECT_EQ(furthest, kMaximum);
    }
    // With bouncing, the glide and the spring back count as one deceleration with a single end
    // callback.
    EXPECT_EQ(std::count(source->events.begin(), source->events.end(), "didEndDecelerating"), 1);
  }
}

TEST_F(ScrollView, ADelegateMovesTheRestingPlaceAndATouchCatchesMovingContent) {
  showTable({100});
  // The offset the source asks for when the drag ends, in place of the one the velocity would lead
  // to.
  source->dragTarget = CGPointMake(0, 1000);
  table->beginUserDrag();
  table->userDragTo(CGPointMake(0, 100));
  table->endUserDrag(CGPointMake(0, 500));
  advance(10);
  EXPECT_EQ(table->contentOffset().y, 1000);
  // Withdrawn again, or it would redirect the next fling as well.
  source->dragTarget.reset();

  // A finger that lands on moving content stops it there and drags it; it selects nothing.
  table->beginUserDrag();
  // A release with velocity is enough to set the content moving; no drag distance is needed.
  table->endUserDrag(CGPointMake(0, 2000));
  advance(0.2);
  TouchGenerator touches(window);
  source->clear();
  touches.down(CGPointMake(195, 200));
  double caught = table->contentOffset().y;
  EXPECT_FALSE(table->isDecelerating());
  // Landing on moving content starts a drag at once, without any movement of the finger.
  EXPECT_TRUE(table->isDragging());
  // A second with the finger resting shows that the motion has really stopped, and leaves no
  // velocity for a fling when it lifts.
  advance(1);
  EXPECT_EQ(table->contentOffset().y, caught);
  touches.up(CGPointMake(195, 200));
  EXPECT_EQ(source->events,
            (Events{"willBeginDragging", "willEndDragging", "didEndDragging(false)"}));
  EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
}

TEST_F(ScrollView, AdjustedInsetsAddTheBarsOfTheControllerWhoseRootViewItIs) {
  auto controller = UIViewController::init();
  auto scroll = UIScrollView::initWithFrame(CGRectMake(0, 0, 390, 844));
  // The automatic behaviour depends on this: the bars are added because the scroll view is the
  // controller's root view.
  controller->setView(scroll);
  scroll->setContentInset(UIEdgeInsetsMake(0, 0, 10, 0));
  double top = controller->topLayoutGuide()->length();
  double bottom = controller->bottomLayoutGuide()->length();
  // Without bars the adjusted and plain insets would be equal, and the checks below could not tell
  // the behaviours apart.
  ASSERT_GT(top, 0);
  ASSERT_GT(bottom, 0);

  EXPECT_TRUE(UIScrollView::respondsToSetContentInsetAdjustmentBehavior());
  EXPECT_EQ(scroll->contentInsetAdjustmentBehavior(), UIScrollViewContentInsetAdjustmentAutomatic);
  EXPECT_EQ(scroll->adjustedContentInset(), UIEdgeInsetsMake(top, 0, 10 + bottom, 0));
  // The content's start rests below the top bar, so the smallest offset is negative.
  EXPECT_EQ(scroll->minimumContentOffset().y, -top);

  scroll->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentScrollableAxes);
  // No content size is set yet, so no axis scrolls and nothing is added. Content 2000 high in a
  // view of 844 scrolls, and the bars count again.
  EXPECT_EQ(scroll->adjustedContentInset(), scroll->contentInset()) << "content that fits";
  scroll->setContentSize(CGSizeMake(390, 2000));
  EXPECT_EQ(scroll->adjustedContentInset(), UIEdgeInsetsMake(top, 0, 10 + bottom, 0));
  scroll->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
  EXPECT_EQ(scroll->adjustedContentInset(), scroll->contentInset());
  // Only the view's own inset of 10 extends the range here, which makes 1166.
  EXPECT_EQ(scroll->maximumContentOffset().y, 2000 + 10 - 844);

  // Inside another view, automatic finds no bars of its own.
  auto inner = UIScrollView::initWithFrame(CGRectMake(0, 0, 100, 100));
  scroll->addSubview(inner);
  EXPECT_EQ(inner->adjustedContentInset(), UIEdgeInsetsZero);

  // An older platform: the operation is missing, and nothing is added.
  scroll->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentAlways);
  UIScrollView::setContentInsetAdjustmentBehaviorAvailable(false);
  EXPECT_FALSE(UIScrollView::respondsToSetContentInsetAdjustmentBehavior());
  EXPECT_THROW(scroll->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever),
               NSException);
  EXPECT_EQ(scroll->adjustedContentInset(), scroll->contentInset());
}

TEST(ScrollViewPhysics, TheBandAndItsInverseAgreeAndAHeldFingerHasNoVelocity) {
  for (double x : {1.0, 50.0, 440.0, 5000.0}) {
    double shown = UIScrollViewRubberBandDistance(x, 440);
    // The band stays below both the pull and the view's height: even 5000 points show only about
    // 379.
    EXPECT_LT(shown, std::min(x, 440.0));
    // The tolerance grows with x, because undoing the band for a long pull magnifies rounding
    // errors.
    EXPECT_NEAR(UIScrollViewRubberBandOvershoot(shown, 440), x, x * 1e-9);
    EXPECT_EQ(UIScrollViewRubberBandDistance(-x, 440), -shown);
  }
  UIScrollViewVelocityTracker tracker;
  // Ten points every 0.02 s make 500 points per second, which the tracker must report from its
  // samples.
  tracker.reset(0, CGPointMake(0, 0));
  for (int i = 1; i <= 10; ++i)
    tracker.addSample(i * 0.02, CGPointMake(0, i * 10.0));
  EXPECT_NEAR(tracker.velocity().y, 500, 1e-6);
  // The finger is still at 100, where it was at 0.2 s. After a quarter of a second without
  // movement the earlier speed must no longer count, or a held finger would cause a fling.
  tracker.addSample(0.45, CGPointMake(0, 100));
  EXPECT_EQ(tracker.velocity().y, 0) << "resting for longer than the window";
}

}  // namespace
