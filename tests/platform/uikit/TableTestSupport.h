#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/PlatformTestCase.h"

// A cell that counts how often it was prepared for reuse; made through the cell's own
// initialiser steps, as subclasses of the platform's cell are.
class CountingCell : public UITableViewCell {
 public:
  static std::shared_ptr<CountingCell> make(std::string identifier) {
    std::shared_ptr<CountingCell> cell(new CountingCell());
    cell->initWithStyleReuseIdentifierSteps(UITableViewCellStyleDefault, std::move(identifier));
    return cell;
  }
  void prepareForReuse() override {
    UITableViewCell::prepareForReuse();
    ++preparedForReuse;
  }
  int preparedForReuse = 0;

 private:
  CountingCell() = default;
};

// A data source of numbered rows that is also the delegate, writing every callback into one
// list ("willBeginDragging", "didScroll", "didEndDragging(false)", "didSelect 0-3", ...) so a
// test compares the order of events with a single vector.
class RowsSource : public UITableViewDataSource, public UITableViewDelegate {
 public:
  explicit RowsSource(std::vector<int64_t> rowsPerSection) : sections(std::move(rowsPerSection)) {}

  std::vector<int64_t> sections;
  // Row heights; empty, or nothing for a row, means the table's rowHeight.
  std::function<std::optional<double>(const NSIndexPath&)> height;
  // Builds a row's cell; by default a dequeued or new CountingCell with identifier "row".
  std::function<std::shared_ptr<UITableViewCell>(UITableView&, const NSIndexPath&)> makeCell;
  std::function<void(UITableViewCell&, const NSIndexPath&)> willDisplay;
  // Replaces the release target of a drag, when set.
  std::optional<CGPoint> dragTarget;

  std::vector<std::string> events;
  std::vector<CGPoint> offsets;  // at every scrollViewDidScroll:
  std::optional<CGPoint> releaseVelocity;
  std::optional<CGPoint> releaseTarget;

  static std::string name(const NSIndexPath& indexPath) {
    return std::to_string(indexPath.section()) + "-" + std::to_string(indexPath.row());
  }

  int64_t numberOfSectionsInTableView(UITableView&) override {
    return static_cast<int64_t>(sections.size());
  }
  int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t section) override {
    return section >= 0 && section < static_cast<int64_t>(sections.size()) ? sections[section] : 0;
  }
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(
      UITableView& table, const NSIndexPath& indexPath) override {
    if (makeCell) return makeCell(table, indexPath);
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = CountingCell::make("row");
    cell->textLabel()->setText("row " + name(indexPath));
    return cell;
  }
  std::optional<double> tableViewHeightForRowAtIndexPath(UITableView&,
                                                         const NSIndexPath& indexPath) override {
    return height ? height(indexPath) : std::nullopt;
  }
  void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override {
    events.push_back("didSelect " + name(indexPath));
  }
  void tableViewWillDisplayCellForRowAtIndexPath(UITableView&, UITableViewCell& cell,
                                                 const NSIndexPath& indexPath) override {
    if (willDisplay) willDisplay(cell, indexPath);
  }

  void scrollViewDidScroll(UIScrollView& scrollView) override {
    events.push_back("didScroll");
    offsets.push_back(scrollView.contentOffset());
  }
  void scrollViewWillBeginDragging(UIScrollView&) override {
    events.push_back("willBeginDragging");
  }
  void scrollViewWillEndDraggingWithVelocityTargetContentOffset(UIScrollView&, CGPoint velocity,
                                                                CGPoint* target) override {
    events.push_back("willEndDragging");
    releaseVelocity = velocity;
    if (dragTarget) *target = *dragTarget;
    releaseTarget = *target;
  }
  void scrollViewDidEndDraggingWillDecelerate(UIScrollView&, bool decelerate) override {
    events.push_back(decelerate ? "didEndDragging(true)" : "didEndDragging(false)");
  }
  void scrollViewWillBeginDecelerating(UIScrollView&) override {
    events.push_back("willBeginDecelerating");
  }
  void scrollViewDidEndDecelerating(UIScrollView&) override {
    events.push_back("didEndDecelerating");
  }
  void scrollViewDidEndScrollingAnimation(UIScrollView&) override {
    events.push_back("didEndScrollingAnimation");
  }

  // The events with every run of scrollViewDidScroll: shown once, as "didScroll...".
  std::vector<std::string> collapsedEvents() const {
    std::vector<std::string> out;
    for (const auto& event : events) {
      if (event == "didScroll") {
        if (!out.empty() && out.back() == "didScroll...") continue;
        out.push_back("didScroll...");
      } else {
        out.push_back(event);
      }
    }
    return out;
  }
  void clear() {
    events.clear();
    offsets.clear();
  }
};

// A shown window whose root view holds a 390 x 440 table at its top, fed by a RowsSource.
class TableTestCase : public PlatformTestCase {
 protected:
  ~TableTestCase() override { UIScrollView::setContentInsetAdjustmentBehaviorAvailable(true); }

  static NSIndexPath ip(int64_t row, int64_t section = 0) {
    return NSIndexPath::indexPathForRowInSection(row, section);
  }

  // Shows the table (laid out, cells built) with the source's events cleared.
  std::shared_ptr<UITableView> showTable(std::vector<int64_t> rowsPerSection,
                                         CGRect frame = CGRectMake(0, 0, 390, 440)) {
    if (!source)
      source = std::make_shared<RowsSource>(std::move(rowsPerSection));
    else
      source->sections = std::move(rowsPerSection);
    root = UIViewController::init();
    window = showInWindow(root);
    table = UITableView::initWithFrameStyle(frame, UITableViewStylePlain);
    table->setDataSource(source);
    table->setDelegate(source);
    root->view()->addSubview(table);
    runTurns();
    source->clear();
    return table;
  }

  // A window point inside a displayed row.
  CGPoint pointInRow(const NSIndexPath& indexPath, double x = 100) {
    auto cell = table->cellForRowAtIndexPath(indexPath);
    return cell->convertPointToView(CGPointMake(x, cell->bounds().size.height / 2), nullptr);
  }

  std::shared_ptr<RowsSource> source;
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UITableView> table;
};
