#include "platform/uikit/UITableView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/TableTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TouchGenerator.h"

namespace {

using Events = std::vector<std::string>;
using Paths = std::vector<NSIndexPath>;

class TableView : public TableTestCase {};

TEST(IndexPath, DescribesItsPositionAndOrdersBySectionThenRow) {
  auto path = NSIndexPath::indexPathForRowInSection(3, 0);
  EXPECT_EQ(path.section(), 0);
  EXPECT_EQ(path.row(), 3);
  EXPECT_EQ(path.description(), "<NSIndexPath> {length = 2, path = 0 - 3}");
  EXPECT_EQ(NSStringWithFormat("%@", path), path.description());
  EXPECT_NE(NSStringWithFormat("%@", NSIndexPath::indexPathForRowInSection(0, 3)),
            NSStringWithFormat("%@", path));
  EXPECT_LT(NSIndexPath::indexPathForRowInSection(9, 0),
            NSIndexPath::indexPathForRowInSection(0, 1));
  EXPECT_LT(NSIndexPath::indexPathForRowInSection(1, 2),
            NSIndexPath::indexPathForRowInSection(2, 2));
  EXPECT_EQ(path, NSIndexPath::indexPathForRowInSection(3, 0));
}

TEST_F(TableView, BuildsCellsForVisibleRowsOnlyAndReusesThemByIdentifier) {
  showTable({1000});
  EXPECT_EQ(table->stateDescription(), "rows=0..9 built=10 reused=0 offset=0");
  EXPECT_EQ(table->heightQueryCount(), 1000u) << "every row's height, for an exact content size";
  EXPECT_EQ(table->contentSize(), CGSizeMake(390, 44000));
  EXPECT_EQ(table->cellForRowAtIndexPath(ip(10)), nullptr);
  EXPECT_EQ(table->visibleCells().size(), 10u);
  auto first = std::dynamic_pointer_cast<CountingCell>(table->cellForRowAtIndexPath(ip(0)));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->frame(), CGRectMake(0, 0, 390, 44));
  EXPECT_EQ(first->textLabel()->text(), "row 0-0");

  // Two rows scroll away and their cells come back as the two new rows, at once.
  table->setContentOffset(CGPointMake(0, 88));
  EXPECT_EQ(table->stateDescription(), "rows=2..11 built=12 reused=2 offset=88");
  EXPECT_EQ(first->preparedForReuse, 1) << "it left through the reuse queue";
  EXPECT_TRUE(first == table->cellForRowAtIndexPath(ip(10)) ||
              first == table->cellForRowAtIndexPath(ip(11)));
  EXPECT_EQ(table->cellForRowAtIndexPath(ip(11))->frame(), CGRectMake(0, 484, 390, 44));
  EXPECT_EQ(table->indexPathsForVisibleRows().front(), ip(2));

  // Moving within the same rows builds nothing and needs no layout pass.
  table->setContentOffset(CGPointMake(0, 100));  // row 12 peeks in: a new cell
  runTurns();
  uint64_t passes = table->layoutPassCount();
  table->setContentOffset(CGPointMake(0, 110));
  runTurns();
  EXPECT_EQ(table->stateDescription(), "rows=2..12 built=13 reused=2 offset=110");
  EXPECT_EQ(table->layoutPassCount(), passes);

  // Shrinking the table: the rows that no longer fit leave in the layout pass.
  table->setFrame(CGRectMake(0, 0, 390, 220));
  table->layoutIfNeeded();
  EXPECT_EQ(table->stateDescription(), "rows=2..7 built=13 reused=2 offset=110");

  // A reload takes every shown cell off; the layout pass builds the visible rows from the
  // queue and asks every height again.
  table->reloadData();
  EXPECT_TRUE(table->visibleCells().empty());
  EXPECT_EQ(table->heightQueryCount(), 2000u);
  table->layoutIfNeeded();
  EXPECT_EQ(table->stateDescription(), "rows=2..7 built=19 reused=8 offset=110");
}

TEST_F(TableView, PerPositionIdentifiersReuseACellOnlyAtItsOwnRow) {
  source = std::make_shared<RowsSource>(std::vector<int64_t>{100});
  source->makeCell = [](UITableView& table, const NSIndexPath& indexPath) {
    std::string identifier = NSStringWithFormat("%@", indexPath);
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    return cell ? cell
                : UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyleDefault,
                                                                identifier);
  };
  showTable({100});
  auto rowZero = table->cellForRowAtIndexPath(ip(0));
  table->setContentOffset(CGPointMake(0, 44 * 20));
  for (const auto& cell : table->visibleCells())
    EXPECT_NE(cell, rowZero) << "no other row takes row 0's cell";
  EXPECT_EQ(table->cellReuseCount(), 0u);
  table->setContentOffset(CGPointZero);
  EXPECT_EQ(table->cellForRowAtIndexPath(ip(0)), rowZero);
  EXPECT_EQ(table->cellReuseCount(), 10u);
}

TEST_F(TableView, ContentSizeIsTheHeaderPlusEveryRowAndTheHeaderIsTakenWhenSet) {
  // Section 0: 20, 30 and 40 points, twice; section 1: the table's row height.
  source = std::make_shared<RowsSource>(std::vector<int64_t>{6, 2});
  source->height = [](const NSIndexPath& indexPath) -> std::optional<double> {
    if (indexPath.section() == 1) return std::nullopt;
    return 20.0 + (indexPath.row() % 3) * 10;
  };
  showTable({6, 2});
  auto header = UIView::initWithFrame(CGRectMake(0, 0, 100, 100));
  table->setTableHeaderView(header);
  EXPECT_EQ(header->frame(), CGRectMake(0, 0, 390, 100)) << "at the top, the table's width";
  EXPECT_EQ(table->contentSize(), CGSizeMake(390, 100 + 180 + 88));
  EXPECT_EQ(table->rectForRowAtIndexPath(ip(1)), CGRectMake(0, 120, 390, 30));
  EXPECT_EQ(table->rectForRowAtIndexPath(ip(0, 1)), CGRectMake(0, 280, 390, 44));
  EXPECT_EQ(table->rectForRowAtIndexPath(ip(6)), CGRectZero);
  EXPECT_EQ(table->indexPathForRowAtPoint(CGPointMake(10, 279.5)), ip(5));
  EXPECT_EQ(table->indexPathForRowAtPoint(CGPointMake(10, 50)), std::nullopt) << "the header";

  // A taller header counts once it is set again, and the rows move down with it.
  header->setFrame(CGRectMake(0, 0, 390, 150));
  table->layoutIfNeeded();
  EXPECT_EQ(table->contentSize().height, 368);
  table->setTableHeaderView(header);
  EXPECT_EQ(table->contentSize().height, 418);
  EXPECT_EQ(table->cellForRowAtIndexPath(ip(0))->frame(), CGRectMake(0, 150, 390, 20));

  // A height that is not a length counts as none, with a log line.
  LogCapture logs;
  source->height = [](const NSIndexPath& indexPath) -> std::optional<double> {
    if (indexPath.row() == 2 && indexPath.section() == 0) {
      return std::numeric_limits<double>::quiet_NaN();
    }
    return std::nullopt;
  };
  table->reloadData();
  EXPECT_EQ(table->contentSize().height, 150 + 7 * 44);
  EXPECT_EQ(logs.countContaining("height"), 1u);
}

TEST_F(TableView, ScrollingToARowIsClampedToTheScrollRange) {
  // A header and a first row that fit on screen, as the list overlay has them: every scroll
  // to that first row at the bottom lands at the top of the range.
  source = std::make_shared<RowsSource>(std::vector<int64_t>{1, 1});
  source->height = [](const NSIndexPath& indexPath) -> std::optional<double> {
    return indexPath.section() == 0 ? 72 : 844 - 300 - 72;
  };
  showTable({1, 1}, CGRectMake(0, 0, 390, 844));
  auto header = UIView::initWithFrame(CGRectMake(0, 0, 390, 300));
  table->setTableHeaderView(header);
  table->setContentInset(UIEdgeInsetsMake(0, 0, 34, 0));
  table->setContentOffset(CGPointMake(0, 34));
  table->scrollToRowAtIndexPathAtScrollPositionAnimated(ip(0), UITableViewScrollPositionBottom,
                                                        false);
  EXPECT_EQ(table->contentOffset().y, 0);

  // A long list with insets: 100 rows of 44 in 440 points, 20 inset at the top, 30 below.
  source->height = nullptr;
  showTable({100});
  table->setContentInset(UIEdgeInsetsMake(20, 0, 30, 0));
  struct Case {
    int64_t row;
    UITableViewScrollPosition position;
    double from;
    double expected;
  };
  const Case cases[] = {
      {50, UITableViewScrollPositionTop, 0, 50 * 44 - 20},
      {50, UITableViewScrollPositionMiddle, 0, 50 * 44 + 22 - (20 + (440 - 50) / 2.0)},
      {50, UITableViewScrollPositionBottom, 0, 51 * 44 - (440 - 30)},
      {0, UITableViewScrollPositionBottom, 1000, -20},               // clamped to the top
      {99, UITableViewScrollPositionTop, 0, 100 * 44 + 30 - 440},    // clamped to the bottom
      {5, UITableViewScrollPositionNone, 0, 0},                      // visible: no movement
      {20, UITableViewScrollPositionNone, 0, 21 * 44 - (440 - 30)},  // below: to the bottom
      {2, UITableViewScrollPositionNone, 1000, 2 * 44 - 20},         // above: to the top
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " position " + std::to_string(c.position));
    table->setContentOffset(CGPointMake(0, c.from));
    table->scrollToRowAtIndexPathAtScrollPositionAnimated(ip(c.row), c.position, false);
    EXPECT_EQ(table->contentOffset().y, c.expected);
  }

  // A row that does not exist: a log line, nothing moves.
  LogCapture logs;
  table->setContentOffset(CGPointMake(0, 500));
  table->scrollToRowAtIndexPathAtScrollPositionAnimated(ip(100), UITableViewScrollPositionTop,
                                                        false);
  table->scrollToRowAtIndexPathAtScrollPositionAnimated(ip(0, 3), UITableViewScrollPositionTop,
                                                        true);
  EXPECT_EQ(table->contentOffset().y, 500);
  EXPECT_EQ(logs.countContaining("no such row"), 2u);

  // Animated: there over the scroll animation's time.
  source->clear();
  table->scrollToRowAtIndexPathAtScrollPositionAnimated(ip(50), UITableViewScrollPositionTop, true);
  EXPECT_EQ(table->contentOffset().y, 500);
  advance(0.4);
  EXPECT_EQ(table->contentOffset().y, 50 * 44 - 20);
  EXPECT_EQ(source->events.back(), "didEndScrollingAnimation");
}

TEST_F(TableView, ATapSelectsARowAndTheStyleDecidesOnlyTheHighlight) {
  source = std::make_shared<RowsSource>(std::vector<int64_t>{100});
  source->willDisplay = [](UITableViewCell& cell, const NSIndexPath& indexPath) {
    cell.setSelectionStyle(indexPath.row() == 3 ? UITableViewCellSelectionStyleNone
                                                : UITableViewCellSelectionStyleDefault);
  };
  showTable({100});
  TouchGenerator touches(window);
  auto second = table->cellForRowAtIndexPath(ip(2));
  auto third = table->cellForRowAtIndexPath(ip(3));
  // The finger lands on the cell's label area: the content view is hit, and the touch
  // travels up the responder chain to the table.
  CGPoint onSecond = pointInRow(ip(2));
  EXPECT_EQ(window->hitTestWithEvent(onSecond, nullptr), second->contentView());

  touches.down(onSecond);
  EXPECT_TRUE(second->isHighlighted());
  EXPECT_FALSE(second->isSelected());
  advance(0.05);
  touches.up(onSecond);
  EXPECT_FALSE(second->isHighlighted());
  EXPECT_TRUE(second->isSelected());
  EXPECT_EQ(table->indexPathsForSelectedRows(), Paths{ip(2)});
  EXPECT_EQ(source->events, Events{"didSelect 0-2"});

  // Style none: no highlight and no selected look, but the row is selected and reported.
  touches.down(pointInRow(ip(3)));
  EXPECT_FALSE(third->isHighlighted());
  touches.up(pointInRow(ip(3)));
  EXPECT_FALSE(third->isSelected());
  EXPECT_FALSE(second->isSelected()) << "one selected row at a time";
  EXPECT_EQ(table->indexPathsForSelectedRows(), Paths{ip(3)});
  EXPECT_EQ(source->events, (Events{"didSelect 0-2", "didSelect 0-3"}));

  // A drag that starts on a row selects nothing, and drops the highlight when it starts.
  source->clear();
  touches.down(onSecond);
  touches.move(CGPointMake(onSecond.x, onSecond.y - 30));
  EXPECT_FALSE(second->isHighlighted());
  touches.up(CGPointMake(onSecond.x, onSecond.y - 30));
  EXPECT_EQ(std::count(source->events.begin(), source->events.end(), "didSelect 0-2"), 0);
  EXPECT_EQ(table->indexPathsForSelectedRows(), Paths{ip(3)});

  // The selection survives scrolling: the row shows as selected when it comes back.
  table->setContentOffset(CGPointZero);
  touches.tap(onSecond);
  table->setContentOffset(CGPointMake(0, 2000));
  EXPECT_EQ(table->cellForRowAtIndexPath(ip(2)), nullptr);
  table->setContentOffset(CGPointZero);
  EXPECT_TRUE(table->cellForRowAtIndexPath(ip(2))->isSelected());
  table->deselectRowAtIndexPathAnimated(ip(2), false);
  EXPECT_FALSE(table->cellForRowAtIndexPath(ip(2))->isSelected());
  EXPECT_TRUE(table->indexPathsForSelectedRows().empty());

  // Without selection, a tap reports nothing.
  table->setAllowsSelection(false);
  source->clear();
  touches.tap(onSecond);
  EXPECT_TRUE(source->events.empty());
}

TEST_F(TableView, AKeptCellIsTakenOutOfTheQueueAndNeverShownInTwoRows) {
  auto kept = UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyleDefault, "kept");
  std::vector<int64_t> keptRows{0};
  source = std::make_shared<RowsSource>(std::vector<int64_t>{100});
  source->makeCell = [&](UITableView& table,
                         const NSIndexPath& indexPath) -> std::shared_ptr<UITableViewCell> {
    if (std::count(keptRows.begin(), keptRows.end(), indexPath.row())) return kept;
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    return cell ? cell : CountingCell::make("row");
  };
  showTable({100});
  for (int reload = 0; reload < 3; ++reload) {
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_EQ(table->cellForRowAtIndexPath(ip(0)), kept);
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("kept"), nullptr) << "not left queued";
  }
  table->setContentOffset(CGPointMake(0, 2000));
  EXPECT_EQ(kept->superview(), nullptr);
  table->setContentOffset(CGPointZero);
  EXPECT_EQ(table->cellForRowAtIndexPath(ip(0)), kept);
  EXPECT_EQ(table->dequeueReusableCellWithIdentifier("kept"), nullptr);

  // Asked for two rows at once, the kept cell shows in the first; the second shows an empty
  // row. A missing cell gives an empty row too.
  LogCapture logs;
  keptRows = {0, 1};
  table->reloadData();
  table->layoutIfNeeded();
  EXPECT_EQ(table->cellForRowAtIndexPath(ip(0)), kept);
  auto second = table->cellForRowAtIndexPath(ip(1));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, kept);
  EXPECT_EQ(logs.countContaining("another shown row"), 1u);
  source->makeCell = [](UITableView&, const NSIndexPath&) { return nullptr; };
  table->reloadData();
  table->layoutIfNeeded();
  EXPECT_EQ(table->visibleCells().size(), 10u);
  EXPECT_EQ(logs.countContaining("no cell"), 10u);
}

TEST_F(TableView, MisbehavingDataSourcesAreSurvived) {
  showTable({100});
  LogCapture logs;
  // A count below zero is no rows.
  source->sections = {-5, 3};
  table->reloadData();
  EXPECT_EQ(table->numberOfRowsInSection(0), 0);
  EXPECT_EQ(table->numberOfRowsInSection(1), 3);
  EXPECT_EQ(logs.countContaining("-5 rows"), 1u);

  // A reload asked for from inside cellForRow waits for the table to finish.
  bool reloaded = false;
  source->makeCell = [&](UITableView& table, const NSIndexPath&) {
    if (!reloaded) {
      reloaded = true;
      table.reloadData();
    }
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    return cell ? cell
                : UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyleDefault, "row");
  };
  table->reloadData();
  table->layoutIfNeeded();
  EXPECT_EQ(table->indexPathsForVisibleRows(), (Paths{ip(0, 1), ip(1, 1), ip(2, 1)}));

  // A data source that has gone away leaves an empty table.
  source.reset();
  table->reloadData();
  table->layoutIfNeeded();
  EXPECT_EQ(table->numberOfSections(), 0);
  EXPECT_TRUE(table->visibleCells().empty());
  EXPECT_EQ(table->contentSize().height, 0);
}

}  // namespace
