/*
 * Turns a data source's row counts and heights into a scrollable list that holds cells only for
 * the rows in view. Loading fills two running-total arrays, section starts and row tops, and
 * binary searches over them answer questions about positions, index paths and the visible range.
 * Scrolling and layout both lead to one update step that recycles the rows that left, carries over
 * those that stay and builds the new ones. Data source and delegate callbacks may call back into
 * the table, so flags postpone nested reloads and updates until the running one has finished.
 */
#include "platform/uikit/UITableView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/NSLog.h"

namespace {

// Callbacks may ask for more work while the table is busy; a few rounds settle any sane
// data source without letting a misbehaving one loop forever.
constexpr int kMaximumRounds = 4;

}  // namespace

UITableView::UITableView(UITableViewStyle style) : style_(style) {
  setAlwaysBounceVertical(true);
  setBackgroundColor(UIColor::systemBackgroundColor());
}

// The constructor is protected, so std::make_shared could not reach it. The frame steps run only
// once a shared_ptr owns the table.
std::shared_ptr<UITableView> UITableView::initWithFrameStyle(CGRect frame, UITableViewStyle style) {
  std::shared_ptr<UITableView> table(new UITableView(style));
  table->initWithFrameSteps(frame);
  return table;
}

// ---- Data source and delegate

void UITableView::setDataSource(const std::weak_ptr<UITableViewDataSource>& dataSource) {
  // Nothing is asked of the new source here. The flag makes the next layout pass, or the first
  // query that needs the data, do the load.
  dataSource_ = dataSource;
  needsReload_ = true;
  setNeedsLayout();
}

// The scroll view holds the one delegate, and the cast recovers its table side. The result is null
// when there is no delegate or it is not a table delegate, so callers test it each time.
std::shared_ptr<UITableViewDelegate> UITableView::delegate() const {
  return std::dynamic_pointer_cast<UITableViewDelegate>(UIScrollView::delegate());
}

void UITableView::setDelegate(const std::weak_ptr<UITableViewDelegate>& delegate) {
  UIScrollView::setDelegate(delegate);
  // Heights come from the delegate.
  needsReload_ = true;
  setNeedsLayout();
}

void UITableView::setRowHeight(double height) {
  // The finite test also turns away NaN, which would pass the comparison with zero. Zero itself is
  // a valid height.
  if (!std::isfinite(height) || height < 0) {
    NSLog("UITableView: ignoring a row height that is not a length: " +
          NSStringFromCGFloat(height));
    return;
  }
  if (height == rowHeight_) return;
  rowHeight_ = height;
  needsReload_ = true;
  setNeedsLayout();
}

void UITableView::setAllowsSelection(bool allows) {
  allowsSelection_ = allows;
  if (allows) return;
  // Walks a copy, because each deselection erases from selectedRows_ and would invalidate both the
  // loop's iterator and the index path passed by reference.
  for (const auto& indexPath : std::vector<NSIndexPath>(selectedRows_))
    deselectRowAtIndexPathAnimated(indexPath, false);
}

void UITableView::setTableHeaderView(const std::shared_ptr<UIView>& view) {
  auto keep = selfPtr<UITableView>();
  // The old header is removed only while it is still a child of this table; a view that has since
  // moved to another parent is left there.
  if (headerView_ && headerView_ != view && headerView_->superview().get() == this) {
    headerView_->removeFromSuperview();
  }
  headerView_ = view;
  headerHeight_ = 0;
  if (view) {
    double height = view->frame().size.height;
    headerHeight_ = std::isfinite(height) && height > 0 ? height : 0;
    view->setFrame(CGRectMake(0, 0, bounds().size.width, headerHeight_));
    if (view->superview().get() != this) addSubview(view);
  }
  // Rows are placed below headerHeight_, so a new height shifts all of them: going from no header
  // to one of 60 points moves row 0 from y 0 to y 60. That is why the shown rows are repositioned
  // even though the visible range may be the same.
  updateContentSize();
  updateVisibleRows(true);
  setNeedsLayout();
}

// ---- Loading

void UITableView::reloadData() {
  if (updatingRows_ || loadingData_) {
    // Asked from inside a callback: the layout pass reloads once the table is done.
    needsReload_ = true;
    setNeedsLayout();
    return;
  }
  auto keep = selfPtr<UITableView>();
  // The old rows go before the new data is loaded, so the delegate hears about their end with the
  // index paths they were shown under.
  recycleAllRows();
  selectedRows_.clear();
  touchedRow_.reset();
  // loadData() clears needsReload_ when it starts, so finding it set afterwards means a callback
  // changed something during the load, such as the row height. The load is then repeated, up to
  // the round limit, after which the last result stands.
  for (int round = 0; round < kMaximumRounds; ++round) {
    loadData();
    if (!needsReload_) break;
  }
  needsReload_ = false;
  setNeedsLayout();
  updateContentSize();
}

void UITableView::loadDataIfNeeded() {
  // While rows are being updated or data is loading this does nothing, so a query made from inside
  // a callback answers from the arrays as they are instead of replacing them under the running
  // loop.
  if (needsReload_ && !updatingRows_ && !loadingData_) reloadData();
}

void UITableView::loadData() {
  loadingData_ = true;
  needsReload_ = false;
  auto dataSource = dataSource_.lock();
  auto tableDelegate = delegate();

  // Builds running totals with one entry more than there are sections. Sections of 2, 0 and 3 rows
  // give 0, 2, 2, 5, so a section's row count is the difference between neighbours and the last
  // entry is the total.
  sectionStarts_.clear();
  sectionStarts_.push_back(0);
  int64_t sections = dataSource ? dataSource->numberOfSectionsInTableView(*this) : 0;
  if (sections < 0 || sections > kMaximumRowCount) {
    NSLog("UITableView: the data source gave " + std::to_string(sections) + " sections; showing " +
          (sections < 0 ? std::string("none") : "the first ones"));
    sections = std::clamp<int64_t>(sections, 0, kMaximumRowCount);
  }
  int64_t total = 0;
  for (int64_t section = 0; section < sections; ++section) {
    // The data source needs no null test here: without one the section count is 0 and the loop
    // does not run.
    int64_t rows = dataSource->tableViewNumberOfRowsInSection(*this, section);
    // Compares with the room that is left rather than with the sum, so a huge count cannot
    // overflow the addition. With 9,999,990 rows already counted, a section that claims 50 is cut
    // to 10.
    if (rows < 0 || rows > kMaximumRowCount - total) {
      NSLog("UITableView: the data source gave " + std::to_string(rows) + " rows in section " +
            std::to_string(section) + "; showing " +
            (rows < 0 ? std::string("none") : "the first ones"));
      rows = std::clamp<int64_t>(rows, 0, kMaximumRowCount - total);
    }
    total += rows;
    sectionStarts_.push_back(total);
  }

  rowTops_.resize(static_cast<std::size_t>(total) + 1);
  rowTops_[0] = 0;
  int64_t section = 0;
  bool reportedBadHeight = false;
  for (int64_t row = 0; row < total; ++row) {
    // A loop rather than a single step, because empty sections share their start with the next
    // one. With starts 0, 2, 2, 5, row 2 moves from section 0 past the empty section 1 to section
    // 2. It stops in time because row is below the last entry.
    while (row >= sectionStarts_[section + 1])
      ++section;
    double height = rowHeight_;
    if (tableDelegate) {
      ++heightQueryCount_;
      auto asked = tableDelegate->tableViewHeightForRowAtIndexPath(
          *this, NSIndexPath::indexPathForRowInSection(row - sectionStarts_[section], section));
      if (asked) height = *asked;
    }
    if (!std::isfinite(height) || height < 0) {
      // Reported once per load, so a delegate that gives bad heights for thousands of rows does
      // not flood the log.
      if (!reportedBadHeight) {
        NSLog("UITableView: the delegate gave the height " + NSStringFromCGFloat(height) +
              " for row " + std::to_string(row - sectionStarts_[section]) + " of section " +
              std::to_string(section) + "; using 0");
        reportedBadHeight = true;
      }
      height = 0;
    }
    // Heights of 44 and 60 give tops of 0, 44 and 104. Since negative and NaN heights were
    // replaced by 0, the tops never decrease, which the binary searches for points and visible
    // rows depend on.
    rowTops_[row + 1] = rowTops_[row] + height;
  }
  loadingData_ = false;
}

void UITableView::updateContentSize() {
  double rows = rowTops_.empty() ? 0 : rowTops_.back();
  setContentSize(CGSizeMake(bounds().size.width, headerHeight_ + rows));
}

int64_t UITableView::totalRowCount() const {
  return sectionStarts_.empty() ? 0 : sectionStarts_.back();
}

int64_t UITableView::numberOfSections() {
  loadDataIfNeeded();
  return sectionStarts_.empty() ? 0 : static_cast<int64_t>(sectionStarts_.size()) - 1;
}

int64_t UITableView::numberOfRowsInSection(int64_t section) {
  int64_t sections = numberOfSections();
  if (section < 0 || section >= sections) return 0;
  return sectionStarts_[section + 1] - sectionStarts_[section];
}

// Translates through the arrays as they stand and does not load, so public methods that need
// current data call loadDataIfNeeded() first. An index path outside the loaded counts gives
// nothing.
std::optional<int64_t> UITableView::rowForIndexPath(const NSIndexPath& indexPath) const {
  int64_t sections = sectionStarts_.empty() ? 0 : static_cast<int64_t>(sectionStarts_.size()) - 1;
  int64_t section = indexPath.section();
  if (section < 0 || section >= sections) return std::nullopt;
  int64_t rows = sectionStarts_[section + 1] - sectionStarts_[section];
  if (indexPath.row() < 0 || indexPath.row() >= rows) return std::nullopt;
  return sectionStarts_[section] + indexPath.row();
}

NSIndexPath UITableView::indexPathForRow(int64_t row) const {
  // The last section starting at or before the row; empty sections share its start.
  auto it = std::upper_bound(sectionStarts_.begin(), sectionStarts_.end(), row);
  // With starts 0, 2, 2, 5, row 2 finds the entry 5 at index 3, and one less is section 2, the one
  // that really holds the row. The row must be below the total count, or the section would lie
  // past the last one.
  int64_t section = (it - sectionStarts_.begin()) - 1;
  return NSIndexPath::indexPathForRowInSection(row - sectionStarts_[section], section);
}

// The row must be below the total count, since the entry after it is read for the height.
CGRect UITableView::rectForRow(int64_t row) const {
  return CGRectMake(0, headerHeight_ + rowTops_[row], bounds().size.width,
                    rowTops_[row + 1] - rowTops_[row]);
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& indexPath) {
  loadDataIfNeeded();
  auto row = rowForIndexPath(indexPath);
  return row ? rectForRow(*row) : CGRectZero;
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) {
  loadDataIfNeeded();
  int64_t total = totalRowCount();
  double y = point.y - headerHeight_;
  // Written as a negation so that a NaN coordinate is refused too. A negative y lies in the header
  // or above it.
  if (total == 0 || !(y >= 0) || y >= rowTops_[total]) return std::nullopt;
  // The first row whose bottom is below the point.
  auto it = std::upper_bound(rowTops_.begin() + 1, rowTops_.begin() + total + 1, y);
  // The search began at the second entry because a row's bottom is the next row's top. With tops
  // 0, 44, 88, a point at 44 finds 88 and gives row 1, so a shared edge belongs to the lower row,
  // and rows of no height are not hit.
  int64_t row = it - (rowTops_.begin() + 1);
  if (row >= total) return std::nullopt;
  return indexPathForRow(row);
}

// ---- Displayed rows

std::pair<int64_t, int64_t> UITableView::visibleRowRange() const {
  int64_t total = totalRowCount();
  CGRect area = bounds();
  if (total == 0 || !(area.size.height > 0)) return {0, -1};
  // The bounds origin is the scroll position; taking off the header puts it on the same scale as
  // rowTops_.
  double top = area.origin.y - headerHeight_;
  double bottom = top + area.size.height;
  auto begin = rowTops_.begin();
  // First: the first row whose bottom is below the top edge; last: the last row whose top is
  // above the bottom edge.
  int64_t first = std::upper_bound(begin + 1, begin + total + 1, top) - (begin + 1);
  // With enough rows of 44 points, no header, a height of 480 and an offset of 50, the area runs
  // from 50 to 530. The first bottom past 50 is 88, so first is 1. The first top at or past 530 is
  // 572, row 13, so last is 12.
  int64_t last = (std::lower_bound(begin, begin + total, bottom) - begin) - 1;
  if (first >= total || last < 0 || first > last) return {0, -1};
  return {first, last};
}

void UITableView::updateVisibleRows(bool reposition) {
  if (needsReload_ || sectionStarts_.empty()) return;  // the layout pass loads and builds
  // A nested call from a callback only leaves a note; the outer call sees it after its round and
  // runs another. Working on displayed_ here would change it under the outer loop.
  if (updatingRows_) {
    rowsNeedUpdate_ = true;
    return;
  }
  auto [first, last] = visibleRowRange();
  bool unchanged = displayed_.empty()
                       ? first > last
                       : (first == displayed_.front().row && last == displayed_.back().row);
  // Most small scroll steps end here. Frames are in content coordinates, so an unchanged range
  // needs no work unless widths, heights or the header may have changed.
  if (unchanged && !reposition) return;

  auto keep = selfPtr<UITableView>();
  updatingRows_ = true;
  for (int round = 0; round < kMaximumRounds; ++round) {
    rowsNeedUpdate_ = false;
    updateVisibleRowsOnce(reposition);
    if (!rowsNeedUpdate_ || needsReload_) break;
  }
  updatingRows_ = false;
  rowsNeedUpdate_ = false;
}

void UITableView::updateVisibleRowsOnce(bool reposition) {
  auto [first, last] = visibleRowRange();
  int64_t oldFirst = displayed_.empty() ? 0 : displayed_.front().row;
  // With nothing displayed the old range is 0 to -1, so no row passes the test for being carried
  // over.
  int64_t oldLast = displayed_.empty() ? -1 : displayed_.back().row;

  // Rows that left go first, so the rows that arrive can reuse their cells.
  for (auto& displayed : displayed_) {
    // Recycling empties the slot but leaves it in the vector, so the index arithmetic below still
    // holds. Going from rows 0..10 to 3..13 recycles 0..2, carries over 3..10 and builds 11..13.
    if (displayed.row < first || displayed.row > last) recycleRow(displayed);
  }
  nextDisplayed_.clear();
  for (int64_t row = first; row <= last; ++row) {
    if (needsReload_) break;  // a callback reloaded: the layout pass rebuilds
    if (row >= oldFirst && row <= oldLast && displayed_[row - oldFirst].cell) {
      DisplayedRow& kept = displayed_[row - oldFirst];
      if (reposition) kept.cell->setFrame(rectForRow(row));
      nextDisplayed_.push_back(std::move(kept));
      // An empty cell marks the slot as carried over, so the clean-up loop below does not recycle
      // a cell that is still shown.
      kept.cell.reset();
      continue;
    }
    nextDisplayed_.push_back(buildRow(row));
  }
  // Rows not carried over (only when a reload cut the loop short).
  for (auto& displayed : displayed_) {
    if (displayed.cell) recycleRow(displayed);
  }
  // Swapping lets both vectors keep their storage, so steady scrolling need not allocate for them
  // again.
  displayed_.swap(nextDisplayed_);
  nextDisplayed_.clear();
  // A reload asked for during the round makes the rows just built out of date. They come off now,
  // and the pending layout pass starts from an empty table.
  if (needsReload_) recycleAllRows();
}

UITableView::DisplayedRow UITableView::buildRow(int64_t row) {
  DisplayedRow built{row, indexPathForRow(row), nullptr};
  auto dataSource = dataSource_.lock();
  ++cellBuildCount_;
  auto cell =
      dataSource ? dataSource->tableViewCellForRowAtIndexPath(*this, built.indexPath) : nullptr;
  if (!cell) {
    NSLog("UITableView: the data source gave no cell for " + built.indexPath.description() +
          "; showing an empty row");
  } else if (isDisplayed(cell.get())) {
    NSLog("UITableView: the data source gave the cell of another shown row for " +
          built.indexPath.description() + "; showing an empty row");
    cell = nullptr;
  }
  if (!cell) {
    cell = UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyleDefault, "");
  } else {
    // A cell the data source keeps for itself may be waiting in the queue since it last left.
    takeOutOfReuseQueue(cell);
  }
  cell->setFrame(rectForRow(row));
  // Behind the header and any other view of the table.
  if (cell->superview().get() != this) insertSubviewAtIndex(cell, 0);
  built.cell = cell;
  if (auto tableDelegate = delegate()) {
    tableDelegate->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, built.indexPath);
  }
  // After willDisplay, which may set the selection style that decides the look.
  applySelectionState(*cell, built.indexPath);
  return built;
}

void UITableView::recycleRow(DisplayedRow& displayed) {
  // The cell leaves its slot before any callback runs, so a lookup from the delegate finds no cell
  // for this row, and recycling the same slot again does nothing.
  auto cell = std::move(displayed.cell);
  displayed.cell.reset();
  if (!cell) return;
  // A cell that has meanwhile been moved into another view stays there.
  if (cell->superview().get() == this) cell->removeFromSuperview();
  if (auto tableDelegate = delegate()) {
    tableDelegate->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell,
                                                                  displayed.indexPath);
  }
  // Runs after the delegate was told, so the delegate still sees the cell with the content it was
  // showing.
  cell->prepareForReuse();
  // A cell without an identifier could not be asked for again, so it is not queued and lives on
  // only if someone else holds it.
  if (!cell->reuseIdentifier().empty()) {
    reuseQueues_[cell->reuseIdentifier()].push_back(std::move(cell));
  }
}

void UITableView::recycleAllRows() {
  // In place, keeping the vector's capacity for the next rows; callbacks meanwhile may not
  // rebuild rows under the loop (updates wait, reloads are deferred).
  bool wasUpdating = updatingRows_;
  updatingRows_ = true;
  for (auto& displayed : displayed_)
    recycleRow(displayed);
  displayed_.clear();
  // Puts back the earlier value rather than false: when called from the end of an update round,
  // that update is still in progress.
  updatingRows_ = wasUpdating;
}

bool UITableView::isDisplayed(const UITableViewCell* cell) const {
  // Both lists are searched because, in the middle of an update, carried-over and new rows are
  // already in nextDisplayed_ while the others still wait in displayed_.
  auto holds = [cell](const DisplayedRow& displayed) { return displayed.cell.get() == cell; };
  return std::any_of(displayed_.begin(), displayed_.end(), holds) ||
         std::any_of(nextDisplayed_.begin(), nextDisplayed_.end(), holds);
}

void UITableView::takeOutOfReuseQueue(const std::shared_ptr<UITableViewCell>& cell) {
  auto queue = reuseQueues_.find(cell->reuseIdentifier());
  if (queue == reuseQueues_.end()) return;
  auto& cells = queue->second;
  // If the cell stayed queued, a later dequeue could hand it out for a second row while it is on
  // screen. For a cell that came from a dequeue this finds nothing, as it has already left the
  // queue.
  cells.erase(std::remove(cells.begin(), cells.end(), cell), cells.end());
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier) {
  auto queue = reuseQueues_.find(identifier);
  if (queue == reuseQueues_.end() || queue->second.empty()) return nullptr;
  // Takes the cell recycled last. The caller becomes responsible for it: the queue no longer holds
  // it.
  auto cell = std::move(queue->second.back());
  queue->second.pop_back();
  ++cellReuseCount_;
  return cell;
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(
    const NSIndexPath& indexPath) const {
  if (displayed_.empty()) return nullptr;
  auto row = rowForIndexPath(indexPath);
  if (!row || *row < displayed_.front().row || *row > displayed_.back().row) return nullptr;
  // Displayed rows are consecutive, so the slot is a plain offset: with rows 5..14 shown, row 7 is
  // in slot 2.
  return displayed_[*row - displayed_.front().row].cell;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() const {
  std::vector<std::shared_ptr<UITableViewCell>> cells;
  cells.reserve(displayed_.size());
  for (const auto& displayed : displayed_)
    cells.push_back(displayed.cell);
  return cells;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() const {
  std::vector<NSIndexPath> paths;
  paths.reserve(displayed_.size());
  for (const auto& displayed : displayed_)
    paths.push_back(displayed.indexPath);
  return paths;
}

void UITableView::contentOffsetDidChange() {
  // Rows are brought up to date before the base class continues, so code that reacts to the scroll
  // finds the cells for the new offset.
  updateVisibleRows(false);
  UIScrollView::contentOffsetDidChange();
}

void UITableView::layoutSubviews() {
  UIScrollView::layoutSubviews();
  auto keep = selfPtr<UITableView>();
  loadDataIfNeeded();
  // The header keeps its own height: the table takes a new one only when it is set again.
  if (headerView_) {
    headerView_->setFrame(CGRectMake(0, 0, bounds().size.width, headerView_->bounds().size.height));
  }
  updateContentSize();
  // Repositions even when the same rows are visible, because a layout pass may follow a change of
  // width. It comes after the load, which it would otherwise return early for.
  updateVisibleRows(true);
}

// ---- Scrolling to a row

void UITableView::scrollToRowAtIndexPathAtScrollPositionAnimated(const NSIndexPath& indexPath,
                                                                 UITableViewScrollPosition position,
                                                                 bool animated) {
  loadDataIfNeeded();
  auto row = rowForIndexPath(indexPath);
  if (!row) {
    NSLog("UITableView: cannot scroll to " + indexPath.description() +
          ": the table has no such row");
    return;
  }
  CGRect rect = rectForRow(*row);
  UIEdgeInsets inset = adjustedContentInset();
  double height = bounds().size.height;
  CGPoint offset = contentOffset();
  // Takes a row from 440 to 484, a height of 480 and insets of 20 above and 30 below. Top gives
  // 440 - 20 = 420, bottom gives 484 - 450 = 34, and middle gives 462 - 235 = 227, where 235 is
  // the centre of the free area.
  double atTop = rect.origin.y - inset.top;
  double atBottom = CGRectGetMaxY(rect) - (height - inset.bottom);
  double target = offset.y;
  switch (position) {
    case UITableViewScrollPositionTop:
      target = atTop;
      break;
    case UITableViewScrollPositionMiddle:
      target = CGRectGetMidY(rect) - (inset.top + (height - inset.top - inset.bottom) / 2);
      break;
    case UITableViewScrollPositionBottom:
      target = atBottom;
      break;
    default: {
      // The least movement: none when the row is wholly visible, else its nearer edge.
      double visibleTop = offset.y + inset.top;
      double visibleBottom = offset.y + height - inset.bottom;
      if (rect.origin.y >= visibleTop && CGRectGetMaxY(rect) <= visibleBottom) return;
      // A row taller than the free area cannot show both edges, so its top is preferred.
      bool taller = rect.size.height > height - inset.top - inset.bottom;
      target = rect.origin.y < visibleTop || taller ? atTop : atBottom;
      break;
    }
  }
  // Rows near either end of the content may not be able to reach the position asked for; they get
  // as close as the scroll range allows.
  target = std::clamp(target, minimumContentOffset().y, maximumContentOffset().y);
  setContentOffsetAnimated(CGPointMake(offset.x, target), animated);
}

// ---- Selection

bool UITableView::isRowSelected(const NSIndexPath& indexPath) const {
  // Relies on selectedRows_ being sorted, as does the search when deselecting. Any code that adds
  // to the list must keep the order.
  return std::binary_search(selectedRows_.begin(), selectedRows_.end(), indexPath);
}

void UITableView::applySelectionState(UITableViewCell& cell, const NSIndexPath& indexPath) const {
  bool shows = cell.selectionStyle() != UITableViewCellSelectionStyleNone;
  bool selected = shows && isRowSelected(indexPath);
  if (cell.isSelected() != selected) cell.setSelectedAnimated(selected, false);
  // An empty touchedRow_ equals no index path, so without a touch the highlight is off. The
  // setters are called only on a difference, which spares the cell needless changes.
  bool highlighted = shows && touchedRow_ == indexPath;
  if (cell.isHighlighted() != highlighted) cell.setHighlightedAnimated(highlighted, false);
}

void UITableView::selectRow(const NSIndexPath& indexPath, bool animated) {
  // Single selection: the previous row lets go.
  for (const auto& previous : std::vector<NSIndexPath>(selectedRows_)) {
    // The row being selected is skipped, so selecting it again does not switch its cell off and
    // on.
    if (previous != indexPath) deselectRowAtIndexPathAnimated(previous, animated);
  }
  selectedRows_.assign(1, indexPath);
  // A row out of view has no cell to change; buildRow() applies the recorded selection when it
  // scrolls in.
  if (auto cell = cellForRowAtIndexPath(indexPath)) {
    if (cell->selectionStyle() != UITableViewCellSelectionStyleNone && !cell->isSelected()) {
      cell->setSelectedAnimated(true, animated);
    }
  }
}

void UITableView::selectRowAtIndexPathAnimatedScrollPosition(const NSIndexPath& indexPath,
                                                             bool animated,
                                                             UITableViewScrollPosition position) {
  loadDataIfNeeded();
  if (!rowForIndexPath(indexPath)) {
    NSLog("UITableView: cannot select " + indexPath.description() + ": the table has no such row");
    return;
  }
  auto keep = selfPtr<UITableView>();
  selectRow(indexPath, animated);
  if (position != UITableViewScrollPositionNone) {
    scrollToRowAtIndexPathAtScrollPositionAnimated(indexPath, position, animated);
  }
}

void UITableView::deselectRowAtIndexPathAnimated(const NSIndexPath& indexPath, bool animated) {
  auto it = std::lower_bound(selectedRows_.begin(), selectedRows_.end(), indexPath);
  if (it == selectedRows_.end() || *it != indexPath) return;
  // The record changes before the cell does. The erase can also alter the element a reference into
  // selectedRows_ names, so callers pass index paths from a copy.
  selectedRows_.erase(it);
  if (auto cell = cellForRowAtIndexPath(indexPath)) {
    if (cell->isSelected()) cell->setSelectedAnimated(false, animated);
  }
}

void UITableView::touchTrackingDidBegin(CGPoint point) {
  touchedRow_.reset();
  if (!allowsSelection_) return;
  touchedRow_ = indexPathForRowAtPoint(point);
  if (!touchedRow_) return;
  if (auto cell = cellForRowAtIndexPath(*touchedRow_)) applySelectionState(*cell, *touchedRow_);
}

void UITableView::touchTrackingDidStopBeingTap() {
  if (!touchedRow_) return;
  NSIndexPath row = *touchedRow_;
  // Cleared first, because applySelectionState() works out the highlight from touchedRow_; the
  // local copy still names the row to refresh.
  touchedRow_.reset();
  if (auto cell = cellForRowAtIndexPath(row)) applySelectionState(*cell, row);
}

void UITableView::touchTrackingDidEndAsTap(CGPoint) {
  if (!touchedRow_) return;
  auto keep = selfPtr<UITableView>();
  NSIndexPath row = *touchedRow_;
  touchedRow_.reset();
  // The data may have changed while the finger was down.
  if (!rowForIndexPath(row)) return;
  if (auto cell = cellForRowAtIndexPath(row)) applySelectionState(*cell, row);
  selectRow(row, false);
  // The delegate comes last, when the highlight and the selection are settled, since it may well
  // reload the table or change the selection. Only taps report here; selecting from code does not.
  if (auto tableDelegate = delegate()) tableDelegate->tableViewDidSelectRowAtIndexPath(*this, row);
}

std::string UITableView::stateDescription() const {
  // The first and last rows describe the whole set because displayed rows have no gaps.
  std::string rows = displayed_.empty() ? "none"
                                        : std::to_string(displayed_.front().row) + ".." +
                                              std::to_string(displayed_.back().row);
  return "rows=" + rows + " built=" + std::to_string(cellBuildCount_) +
         " reused=" + std::to_string(cellReuseCount_) +
         " offset=" + NSStringFromCGFloat(contentOffset().y);
}
