/*
 * Checks the geometry and touch handling of the place list overlay. The table's clear header
 * leaves a gap for the map, and a white backdrop follows the header's lower edge as the list
 * scrolls. When a drag ends with the header mostly hidden, the list moves on until the header is
 * gone. Tests that need only frames size the root view by hand, while those that depend on bars,
 * insets or touches show the overlay in a window. Simulated drags are followed by enough time and
 * turns for the list to come to rest before its offset is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "placepicker/list/NVXPlaceListOverlayView.h"
#include "placepicker/list/NVXPlaceListOverlayViewController.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UIScrollViewPhysics.h"
#include "platform/uikit/UIWindow.h"
#include "tests/placepicker/list/NVXPlaceListOverlayTestAccess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformTestCase.h"
#include "tests/support/TouchGenerator.h"

namespace {

using namespace placelist_test;
using Access = NVXPlaceListOverlayTestAccess;
using PlaceList = NVXPlaceListOverlayViewController::PlaceList;

// Takes the section first, the other way round from the method it calls, so at(2, 0) is row 0 of
// section 2.
NSIndexPath at(int64_t section, int64_t row) {
  return NSIndexPath::indexPathForRowInSection(row, section);
}

class PlaceListLayoutTest : public PlatformTestCase {
 protected:
  UITableView& table() { return *Access::table(*overlay); }
  // The overlay alone, not in a window, with a root view of the size.
  void sizeRoot(double width, double height) {
    overlay->view()->setFrame(CGRectMake(0, 0, width, height));
  }
  // Lets go of the list at the offset, then lets every animation finish.
  double releaseAt(double offset, double velocity = 0) {
    table().beginUserDrag();
    table().userDragTo(CGPointMake(0, offset));
    table().endUserDrag(CGPointMake(0, velocity));
    // Five seconds must outlast both a fling and a snap, so that the offset returned is where the
    // list rests and not a point on the way.
    advance(5);
    runTurns();
    return table().contentOffset().y;
  }

  std::shared_ptr<NVXPlaceListOverlayViewController> overlay =
      NVXPlaceListOverlayViewController::init();
};

// ---- Construction

TEST_F(PlaceListLayoutTest, ConstructionBuildsTheTreeBackToFront) {
  auto root = std::dynamic_pointer_cast<NVXPlaceListOverlayView>(overlay->view());
  ASSERT_NE(root, nullptr);
  auto backdrop = Access::backdrop(*overlay);
  auto list = Access::table(*overlay);
  auto panel = Access::errorPanel(*overlay);
  auto monitor = Access::monitor(*overlay);
  // Later subviews lie on top: the backdrop shows through the clear table, and the error panel
  // covers the rows when it is visible.
  EXPECT_EQ(root->subviews(),
            (std::vector<std::shared_ptr<UIView>>{backdrop, list, panel, monitor}));

  EXPECT_EQ(backdrop->backgroundColor(), UIColor::whiteColor());
  // The mask 18 is 2 + 16, flexible width and flexible height, so the view grows with the root
  // view in both directions.
  EXPECT_EQ(backdrop->autoresizingMask(), 18u);
  EXPECT_EQ(list->backgroundColor(), UIColor::clearColor());
  EXPECT_EQ(list->autoresizingMask(), 18u);
  EXPECT_EQ(list->separatorStyle(), UITableViewCellSeparatorStyleNone);
  EXPECT_EQ(list->style(), UITableViewStylePlain);
  EXPECT_EQ(list->dataSource().get(), static_cast<UITableViewDataSource*>(overlay.get()));
  EXPECT_EQ(list->delegate().get(), static_cast<UITableViewDelegate*>(overlay.get()));
  EXPECT_EQ(list->tableHeaderView(), Access::header(*overlay));
  EXPECT_EQ(Access::header(*overlay)->backgroundColor(), UIColor::clearColor());
  EXPECT_EQ(root->headerView(), Access::header(*overlay)) << "the pass-through view";
  EXPECT_TRUE(panel->isHidden());
  EXPECT_FALSE(overlay->showsRetryableErrorScreen());
  EXPECT_EQ(overlay->headerHeight(), 0);
  EXPECT_EQ(list->contentInsetAdjustmentBehavior(), UIScrollViewContentInsetAdjustmentNever);

  EXPECT_TRUE(monitor->isHidden());
  EXPECT_FALSE(monitor->translatesAutoresizingMaskIntoConstraints());
  std::vector<std::shared_ptr<NSLayoutConstraint>> monitorConstraints;
  // Constraints may be installed on any view of the tree, so the whole tree is searched for those
  // whose first item is the monitor.
  for (const auto& constraint : constraintsInTree(*root)) {
    if (constraint->firstItem().view() == monitor) monitorConstraints.push_back(constraint);
  }
  ASSERT_EQ(monitorConstraints.size(), 4u);
  // One constraint as it should be. The other side is a layout guide or a view; with both null the
  // constraint sets a constant, as the zero width does.
  struct Expected {
    NSLayoutAttribute attribute;
    std::shared_ptr<UILayoutSupport> guide;
    std::shared_ptr<UIView> view;
    NSLayoutAttribute otherAttribute;
    double constant;
  };
  std::vector<Expected> expected{
      {NSLayoutAttributeTop, overlay->topLayoutGuide(), nullptr, NSLayoutAttributeBottom, 1},
      {NSLayoutAttributeBottom, overlay->bottomLayoutGuide(), nullptr, NSLayoutAttributeTop, 1},
      {NSLayoutAttributeRight, nullptr, root, NSLayoutAttributeLeft, 0},
      {NSLayoutAttributeWidth, nullptr, nullptr, NSLayoutAttributeNotAnAttribute, 0}};
  for (const Expected& e : expected) {
    // The order of the constraints doesn't matter. Four constraints are there and four different
    // attributes each find a match, so none is left over that the table doesn't describe.
    bool found = false;
    for (const auto& c : monitorConstraints) {
      found |= c->firstAttribute() == e.attribute && c->secondItem().guide() == e.guide &&
               c->secondItem().view() == e.view && c->secondAttribute() == e.otherAttribute &&
               c->constant() == e.constant && c->relation() == NSLayoutRelationEqual &&
               c->multiplier() == 1 && c->priority() == UILayoutPriorityRequired;
    }
    EXPECT_TRUE(found) << "monitor attribute " << e.attribute;
  }

  // Solved in a window: a zero-width strip left of the root view, 1 point below each guide.
  auto window = showInWindow(overlay);
  CGRect strip = monitor->frame();
  double top = overlay->topLayoutGuide()->length();
  double bottom = overlay->bottomLayoutGuide()->length();
  // The strip's right edge is tied to the root view's left edge, so with zero width its origin
  // lies at 0 as well.
  EXPECT_DOUBLE_EQ(strip.origin.x, 0);
  EXPECT_DOUBLE_EQ(strip.size.width, 0);
  EXPECT_DOUBLE_EQ(strip.origin.y, top + 1);
  // With bars of 47 and 34 points in an 844-point view, the strip would run from 48 to 844 - 34 +
  // 1 = 811.
  EXPECT_DOUBLE_EQ(CGRectGetMaxY(strip), root->bounds().size.height - bottom + 1);
}

// Makes the platform act as if the inset adjustment setting were absent for as long as the object
// lives. The flag is shared by all scroll views, so the destructor turns it on again even when an
// assertion leaves the test early.
class AdjustmentBehaviorAvailability {
 public:
  explicit AdjustmentBehaviorAvailability(bool available) {
    UIScrollView::setContentInsetAdjustmentBehaviorAvailable(available);
  }
  ~AdjustmentBehaviorAvailability() {
    UIScrollView::setContentInsetAdjustmentBehaviorAvailable(true);
  }
};

TEST_F(PlaceListLayoutTest, ConstructionCompletesOnAPlatformWithoutInsetAdjustmentBehavior) {
  AdjustmentBehaviorAvailability older(false);
  std::shared_ptr<NVXPlaceListOverlayViewController> built;
  // A new overlay is built here because the fixture's own was made while the setting was still
  // available.
  ASSERT_NO_THROW(built = NVXPlaceListOverlayViewController::init());
  auto list = Access::table(*built);
  // The setting keeps its platform default, since the overlay had no way to change it.
  EXPECT_EQ(list->contentInsetAdjustmentBehavior(), UIScrollViewContentInsetAdjustmentAutomatic);
  EXPECT_NE(Access::monitor(*built), nullptr) << "every step ran";
  auto window = showInWindow(built);
  EXPECT_EQ(list->scrollIndicatorInsets().top, built->topLayoutGuide()->length());
}

TEST_F(PlaceListLayoutTest, InsetsFollowTheBarsAfterEveryLayout) {
  auto window = showInWindow(overlay);
  auto app = UIApplication::sharedApplication();
  // The top bar counts only for the scroll indicator, because the list itself starts at the upper
  // edge of the view. The home indicator's 34 points count for both insets.
  EXPECT_EQ(table().contentInset(), (UIEdgeInsets{0, 0, 34, 0}));
  EXPECT_EQ(table().scrollIndicatorInsets(), (UIEdgeInsets{47, 0, 34, 0}));
  app->setStatusBarHeight(20);
  app->setHomeIndicatorHeight(0);
  // The insets are worked out during a layout pass, so the new bar heights take effect only after
  // one has been asked for and run.
  overlay->view()->setNeedsLayout();
  runTurns();
  EXPECT_EQ(table().contentInset(), (UIEdgeInsets{0, 0, 0, 0}));
  EXPECT_EQ(table().scrollIndicatorInsets(), (UIEdgeInsets{20, 0, 0, 0}));
}

// ---- Header and backdrop

TEST_F(PlaceListLayoutTest, HeaderHeightSetsTheFrames) {
  sizeRoot(390, 600);
  overlay->setHeaderHeight(400);
  EXPECT_EQ(overlay->headerHeight(), 400);
  EXPECT_EQ(Access::header(*overlay)->frame(), CGRectMake(0, 0, 390, 400));
  // The backdrop starts at the header's lower edge and takes what is left of the root view: 600 -
  // 400 = 200.
  EXPECT_EQ(Access::backdrop(*overlay)->frame(), CGRectMake(0, 400, 390, 200));
  EXPECT_EQ(Access::errorPanel(*overlay)->frame(), CGRectMake(0, 400, 390, 200));
  EXPECT_EQ(table().rectForRowAtIndexPath(at(0, 0)).origin.y, 400) << "the table took the header";

  overlay->setHeaderHeight(100);
  // Making the header smaller must move the rows up too, so the table has to learn of the new
  // height each time and not just the first time.
  EXPECT_EQ(table().rectForRowAtIndexPath(at(0, 0)).origin.y, 100);
  EXPECT_EQ(Access::errorPanel(*overlay)->frame(), CGRectMake(0, 100, 390, 500));

  // A header taller than the root view leaves an empty backdrop below it, not one turned over.
  overlay->setHeaderHeight(700);
  // 600 - 700 would give a height of -100, so it stops at 0 while the top still follows the
  // header.
  EXPECT_EQ(Access::backdrop(*overlay)->frame(), CGRectMake(0, 700, 390, 0));
  EXPECT_EQ(Access::errorPanel(*overlay)->frame(), CGRectMake(0, 700, 390, 0));
}

TEST_F(PlaceListLayoutTest, AHeaderHeightThatIsNotALengthIsRefused) {
  sizeRoot(390, 600);
  overlay->setHeaderHeight(300);
  // NaN fails every comparison, so a plain test for "less than 0" would let it through; infinity
  // passes such a test as well.
  for (double bad :
       {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    // A new capture in each round makes the count of one message apply to this value alone.
    LogCapture log;
    overlay->setHeaderHeight(bad);
    EXPECT_EQ(log.countContaining("header height"), 1u) << bad;
    // A refused value leaves both the stored height and the frames as the last good call set them.
    EXPECT_EQ(overlay->headerHeight(), 300);
    EXPECT_EQ(Access::header(*overlay)->frame(), CGRectMake(0, 0, 390, 300));
    EXPECT_EQ(Access::backdrop(*overlay)->frame(), CGRectMake(0, 300, 390, 300));
  }
}

// A scroll offset and the backdrop's top that must follow from it under a header of 400. The top
// is 400 minus the offset but not below 0: 150 gives 250, 520 gives 0, and pulling down to -60
// gives 460.
struct BackdropCase {
  double offset;
  double top;
};

TEST_F(PlaceListLayoutTest, TheBackdropFollowsTheHeadersLowerEdge) {
  sizeRoot(390, 600);
  overlay->setPlaces(manyPlaces(20));
  overlay->setHeaderHeight(400);
  for (BackdropCase c : {BackdropCase{150, 250}, BackdropCase{400, 0}, BackdropCase{520, 0},
                         BackdropCase{-60, 460}, BackdropCase{0, 400}}) {
    table().setContentOffset(CGPointMake(0, c.offset));
    // Setting the header height gave the backdrop only the remaining 200 points. Scrolling gives
    // it the full 600, so at offset 0 it reaches beyond the root view's lower edge.
    EXPECT_EQ(Access::backdrop(*overlay)->frame(), CGRectMake(0, c.top, 390, 600))
        << "offset " << c.offset << ": always the root view's full height";
  }
  // The error panel keeps the frame the header height gave it.
  EXPECT_EQ(Access::errorPanel(*overlay)->frame(), CGRectMake(0, 400, 390, 200));
}

// ---- The snap

class PlaceListSnapTest : public PlaceListLayoutTest {
 protected:
  // Header 300 under 64 points of bars (the indicator's top inset).
  void show(int places) { show(manyPlaces(places)); }
  // The bar height is set before the window lays out, so the insets already include it. The
  // closing assertion guards the sums of the snap tests, which rest on these 64 points: a header
  // of 300 is out of sight at offset 300 - 64 = 236.
  void show(PlaceList places) {
    UIApplication::sharedApplication()->setStatusBarHeight(64);
    overlay->setPlaces(std::move(places));
    window = showInWindow(overlay);
    overlay->setHeaderHeight(300);
    runTurns();
    ASSERT_EQ(table().scrollIndicatorInsets().top, 64);
  }
  std::shared_ptr<UIWindow> window;
};

// Where the list is let go and where it must come to rest. The hidden part of the header is the
// offset plus 64: 117 hides 181 of 300 points and moves on to 236, while 116 hides exactly 180 and
// stays. At 236 and beyond nothing of the header is left to hide.
struct SnapCase {
  double releasedAt;
  double restsAt;
};

TEST_F(PlaceListSnapTest, OnlyAHeaderMoreThanSixtyPercentGoneIsFinishedOff) {
  // Twelve places give 300 + 72 + 12 x 72 = 1236 points of content, so 392 can be scrolled in 844
  // and the target of 236 is within reach.
  show(12);
  // 60 % of 300 is 180, reached at offset 116; the header is gone at 236.
  for (SnapCase c : {SnapCase{160, 236}, SnapCase{117, 236}, SnapCase{235, 236}, SnapCase{116, 116},
                     SnapCase{50, 50}, SnapCase{236, 236}, SnapCase{250, 250}}) {
    // Each case starts from the top, so the rest position of the one before has no influence.
    table().setContentOffset(CGPointZero);
    EXPECT_EQ(releaseAt(c.releasedAt), c.restsAt) << "released at " << c.releasedAt;
  }
}

TEST_F(PlaceListSnapTest, NoSnapWhenTheContentCannotScrollThatFar) {
  // 300 + 72 + 9 x 72 = 1020 of content in 844 points: 176 to scroll, short of 236.
  show(9);
  // 160 + 64 = 224 points are hidden, which is past the limit of 180, so only the lack of room to
  // scroll keeps the list where it was let go.
  EXPECT_EQ(releaseAt(160), 160);
  // With the 44-point attribution row 220 are left; the bottom inset (34) is not counted.
  PlaceList places = manyPlaces(9);
  // A single credit adds one row of 44 points, which brings the content from 1020 to 1064.
  places[0] = makePlace("p0", "Place 0", std::nullopt, {"Credits"});
  overlay->setPlaces(places);
  runTurns();
  ASSERT_EQ(table().contentSize().height, 1064);
  table().setContentOffset(CGPointZero);
  // Counting the inset would allow 220 + 34 = 254 and so reach 236; the unchanged offset shows
  // that it is left out.
  EXPECT_EQ(releaseAt(160), 160);
}

TEST_F(PlaceListSnapTest, AReleaseWithMomentumWaitsForTheFlingToEnd) {
  show(12);
  // A fast fling would be cut short by a snap at release; it runs its course instead.
  double flungTo = releaseAt(160, 2000);
  // The fling runs well past 236, where a snap made at release would have stopped it.
  EXPECT_GT(flungTo, 300);
  // A slow one that comes to rest inside the band is finished off when it does.
  double speed = 30;
  double rest = UIScrollViewDecelerationAxis::projectedRestingPosition(160, speed);
  // These two conditions make sure that the chosen speed really ends between offsets 116 and 236.
  // If the deceleration changes, the test stops here and not at the snap.
  ASSERT_GT(rest + 64, 180);
  ASSERT_LT(rest + 64, 300);
  // The fast fling left the list further down, so the slow one starts again from the top.
  table().setContentOffset(CGPointZero);
  table().beginUserDrag();
  table().userDragTo(CGPointMake(0, 160));
  table().endUserDrag(CGPointMake(0, speed));
  EXPECT_TRUE(table().isDecelerating()) << "no snap at release";
  advance(5);
  runTurns();
  EXPECT_EQ(table().contentOffset().y, 236);
}

TEST_F(PlaceListSnapTest, AZeroHeaderNeverSnaps) {
  show(12);
  overlay->setHeaderHeight(0);
  // With no header, 60 percent of it is 0 and the offset at which it is gone would be -64. A
  // release at 30 has nothing to finish and must stay where it is.
  EXPECT_EQ(releaseAt(30), 30);
}

// ---- Row heights and the top

TEST_F(PlaceListLayoutTest, RowHeights) {
  sizeRoot(390, 844);
  overlay->setHeaderHeight(400);
  // Section 0 holds one fixed row, section 1 the places or the activity row, and section 2 the
  // credits.
  EXPECT_EQ(table().rectForRowAtIndexPath(at(0, 0)).size.height, 72);
  // While places are searched the activity row fills the rest of the root view.
  EXPECT_EQ(table().rectForRowAtIndexPath(at(1, 0)).size.height, 844 - 400 - 72);
  EXPECT_EQ(table().contentSize().height, 844);
  overlay->setHeaderHeight(800);
  // The remaining height would be 844 - 800 - 72 = -28, so it is cut off at 0.
  EXPECT_EQ(table().rectForRowAtIndexPath(at(1, 0)).size.height, 0) << "never negative";

  // An empty list isn't the same as no list: the search is over, so the row in section 1 goes back
  // to the normal height.
  overlay->setPlaces(PlaceList{});
  EXPECT_EQ(table().rectForRowAtIndexPath(at(1, 0)).size.height, 72);
  overlay->setPlaces(
      PlaceList{makePlace("a", "A", std::nullopt, {"Credits"}), makePlace("b", "B")});
  EXPECT_EQ(table().rectForRowAtIndexPath(at(1, 1)).size.height, 72);
  // The attribution row is as tall as its row view: the platform's default row.
  EXPECT_EQ(table().rectForRowAtIndexPath(at(2, 0)).size.height, UITableViewCell::kDefaultHeight);
  // Calls the delegate method directly to show that a section other than those above gets the
  // normal height too.
  EXPECT_EQ(overlay->tableViewHeightForRowAtIndexPath(table(), at(4, 0)), 72);
}

TEST_F(PlaceListLayoutTest, ScrollToTopAndPrepareForReuseShowTheHeaderAndFirstRow) {
  // Twenty places give 400 + 72 + 20 x 72 = 1912 points of content, so offsets of 500 and 300 are
  // ordinary scroll positions.
  overlay->setPlaces(manyPlaces(20));
  auto window = showInWindow(overlay);
  overlay->setHeaderHeight(400);
  table().setContentOffset(CGPointMake(0, 500));
  overlay->scrollToTop();
  EXPECT_EQ(table().contentOffset().y, 0);
  table().setContentOffset(CGPointMake(0, 300));
  overlay->prepareForReuse();
  EXPECT_EQ(table().contentOffset().y, 0);
  // The backdrop has to come back with the list: with the offset at 0 its top is the full header
  // height again.
  EXPECT_EQ(Access::backdrop(*overlay)->frame().origin.y, 400);
}

// ---- Touches

TEST_F(PlaceListLayoutTest, TheHeaderPassesTouchesToTheMapBehind) {
  // A stand-in for the picker screen: a map-sized button behind the overlay.
  auto screen = UIViewController::init();
  auto map = UIButton::buttonWithType(UIButtonTypeCustom);
  int mapTaps = 0;
  map->addActionForControlEvents([&mapTaps] { ++mapTaps; }, UIControlEventTouchUpInside);
  auto selector = std::make_shared<RecordingSelector>();
  overlay->setDelegate(selector);
  overlay->setPlaces(PlaceList{makePlace("a", "A"), makePlace("b", "B")});
  auto window = showInWindow(screen);
  map->setFrame(screen->view()->bounds());
  // The map is added before the overlay, so it lies behind it and gets only the touches the
  // overlay lets through.
  screen->view()->addSubview(map);
  // The order follows UIKit's rules for child controllers: add the child, add its view, then tell
  // the child that the move is done.
  screen->addChildViewController(overlay);
  overlay->view()->setFrame(screen->view()->bounds());
  screen->view()->addSubview(overlay->view());
  overlay->didMoveToParentViewController(screen);
  overlay->setHeaderHeight(400);
  runTurns();
  TouchGenerator touches(window);

  touches.tap(CGPointMake(195, 200));
  EXPECT_EQ(mapTaps, 1) << "the header's area belongs to the map";
  EXPECT_TRUE(selector->picks.empty());

  // The first place row comes after the header and the fixed row of 72 points; 36 more is its
  // middle.
  touches.tap(CGPointMake(195, 400 + 72 + 36));  // the first place row
  ASSERT_EQ(selector->picks.size(), 1u);
  EXPECT_EQ(selector->picks[0]->place()->placeID(), "a");
  // Three rows end at 400 + 3 x 72 = 616, so 50 points further down there is only the empty part
  // of the table.
  CGPoint belowRows = CGPointMake(195, 400 + 3 * 72 + 50);
  EXPECT_EQ(window->hitTestWithEvent(belowRows, nullptr), Access::table(*overlay));
  touches.tap(belowRows);
  EXPECT_EQ(mapTaps, 1) << "the empty area under the rows stays with the list";

  // The header scrolls with the list, and its pass-through with it.
  Access::table(*overlay)->setContentOffset(CGPointMake(0, 300));
  // After scrolling by 300 the first place row covers 172 to 244, so the point that reached the
  // map before now picks a place.
  touches.tap(CGPointMake(195, 200));
  EXPECT_EQ(selector->picks.size(), 2u) << "the first place row now lies there";
  // The header's lower edge has moved from 400 to 100, so a touch at 50 is still in the header and
  // goes to the map.
  touches.tap(CGPointMake(195, 50));
  EXPECT_EQ(mapTaps, 2);
}

}  // namespace
