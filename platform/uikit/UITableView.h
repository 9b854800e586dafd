#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableViewCell.h"

class UITableView;

enum UITableViewStyle : int {
  UITableViewStylePlain = 0,
  UITableViewStyleGrouped = 1,
};

enum UITableViewCellSeparatorStyle : int {
  UITableViewCellSeparatorStyleNone = 0,
  UITableViewCellSeparatorStyleSingleLine = 1,
};

enum UITableViewScrollPosition : int {
  UITableViewScrollPositionNone = 0,
  UITableViewScrollPositionTop = 1,
  UITableViewScrollPositionMiddle = 2,
  UITableViewScrollPositionBottom = 3,
};

// Where a table's rows come from. Not owned by the table.
class UITableViewDataSource {
 public:
  virtual ~UITableViewDataSource() = default;
  // How many rows a section has.
  virtual int64_t tableViewNumberOfRowsInSection(UITableView& tableView, int64_t section) = 0;
  // The cell of a row that is about to be shown: a dequeued one, a new one, or one the data
  // source keeps for a fixed row.
  virtual std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(
      UITableView& tableView, const NSIndexPath& indexPath) = 0;
  // How many sections; one unless told.
  virtual int64_t numberOfSectionsInTableView(UITableView&) { return 1; }
};

// What a table tells about its rows, besides its scrolling. Every operation is optional. Not
// owned by the table.
class UITableViewDelegate : public UIScrollViewDelegate {
 public:
  // A row's height when the table (re)loads; nothing means the table's rowHeight.
  virtual std::optional<double> tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return std::nullopt;
  }
  // After a tap selected a row.
  virtual void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath&) {}
  // When a row's cell is about to be shown, after it was built and placed.
  virtual void tableViewWillDisplayCellForRowAtIndexPath(UITableView&, UITableViewCell&,
                                                         const NSIndexPath&) {}
  // When a row's cell has left the table (scrolled away or reloaded).
  virtual void tableViewDidEndDisplayingCellForRowAtIndexPath(UITableView&, UITableViewCell&,
                                                              const NSIndexPath&) {}
};

// A vertical list of rows in sections, under an optional header view.
//
// Loading: reloadData() (and the first layout) asks the counts and every row's height, so the
// content size is exact, and takes every displayed cell off; the next layout pass builds cells
// for the visible rows only. Scrolling: on every change of the content offset the rows that
// left go to the reuse queue of their identifier (removed from the view, then
// prepareForReuse()) and the rows that came into view are built (cellForRow, placed at
// (0, y, width, height), willDisplay), before scrollViewDidScroll: reaches the delegate. Size
// changes take effect in the next layout pass. A cell the data source keeps for itself may be
// returned again and again: it is taken out of the reuse queue; a cell that is already shown
// in another row, or no cell at all, is logged and replaced by an empty row.
//
// Selection: a tap on a row highlights it while the finger is down and then selects it
// (single selection); the cell shows the highlight and the selection only when its selection
// style is not none, but the row is selected and reported either way. Selection survives
// scrolling; reloadData() clears it, as on the platform. Tables bounce vertically even when
// their content fits.
class UITableView : public UIScrollView {
 public:
  static constexpr double kDefaultRowHeight = 44;
  // A data source that claims more rows than this is logged and cut short.
  static constexpr int64_t kMaximumRowCount = 10'000'000;

  static std::shared_ptr<UITableView> initWithFrameStyle(CGRect frame, UITableViewStyle style);

  UITableViewStyle style() const { return style_; }
  std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::weak_ptr<UITableViewDataSource>& dataSource);
  // The table delegate is also the scroll view delegate.
  std::shared_ptr<UITableViewDelegate> delegate() const;
  void setDelegate(const std::weak_ptr<UITableViewDelegate>& delegate);

  // The height of rows whose delegate gives none; a change reloads the table.
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  UITableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(UITableViewCellSeparatorStyle style) { separatorStyle_ = style; }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows);

  // Shown above the first row, as wide as the table, as tall as its frame was when it was set;
  // set it again (even the same view) to take a new height.
  std::shared_ptr<UIView> tableHeaderView() const { return headerView_; }
  void setTableHeaderView(const std::shared_ptr<UIView>& view);

  void reloadData();
  // These answer from the data, loading it first if a load is due.
  int64_t numberOfSections();
  int64_t numberOfRowsInSection(int64_t section);
  // In the table's content coordinates; the zero rectangle for a row that does not exist.
  CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath);
  std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point);

  // A cell from the reuse queue of the identifier, or nothing.
  std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // The displayed cell of a row, or nothing.
  std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& indexPath) const;
  std::vector<std::shared_ptr<UITableViewCell>> visibleCells() const;
  std::vector<NSIndexPath> indexPathsForVisibleRows() const;

  // Scrolls so the row sits at the position (none: the least movement that shows it, none if
  // it is visible) within the area the insets leave, clamped to the scroll range. A row that
  // does not exist is logged and nothing moves.
  void scrollToRowAtIndexPathAtScrollPositionAnimated(const NSIndexPath& indexPath,
                                                      UITableViewScrollPosition position,
                                                      bool animated);

  // The selected rows in order, empty when none.
  std::vector<NSIndexPath> indexPathsForSelectedRows() const { return selectedRows_; }
  // Selects without telling the delegate, then scrolls unless the position is none.
  void selectRowAtIndexPathAnimatedScrollPosition(const NSIndexPath& indexPath, bool animated,
                                                  UITableViewScrollPosition position);
  void deselectRowAtIndexPathAnimated(const NSIndexPath& indexPath, bool animated);

  // For tests that catch redundant work (layout passes: UIView::layoutPassCount()): how many
  // cells the data source was asked for, how many dequeues gave a cell, how many row heights
  // the delegate was asked for.
  uint64_t cellBuildCount() const { return cellBuildCount_; }
  uint64_t cellReuseCount() const { return cellReuseCount_; }
  uint64_t heightQueryCount() const { return heightQueryCount_; }
  // "rows=0..9 built=10 reused=0 offset=0": the displayed rows, counted across sections
  // ("rows=none" when there are none), the counters and the vertical content offset.
  std::string stateDescription() const;

  void layoutSubviews() override;

 protected:
  explicit UITableView(UITableViewStyle style);
  void contentOffsetDidChange() override;
  void touchTrackingDidBegin(CGPoint point) override;
  void touchTrackingDidStopBeingTap() override;
  void touchTrackingDidEndAsTap(CGPoint point) override;

 private:
  // A displayed row: its place in the whole list, its index path and its cell.
  struct DisplayedRow {
    int64_t row = 0;
    NSIndexPath indexPath;
    std::shared_ptr<UITableViewCell> cell;
  };

  void loadDataIfNeeded();
  void loadData();
  void updateContentSize();
  void updateVisibleRows(bool reposition);
  void updateVisibleRowsOnce(bool reposition);
  DisplayedRow buildRow(int64_t row);
  void recycleRow(DisplayedRow& displayed);
  void recycleAllRows();
  bool isDisplayed(const UITableViewCell* cell) const;
  void takeOutOfReuseQueue(const std::shared_ptr<UITableViewCell>& cell);
  void applySelectionState(UITableViewCell& cell, const NSIndexPath& indexPath) const;
  void selectRow(const NSIndexPath& indexPath, bool animated);
  bool isRowSelected(const NSIndexPath& indexPath) const;

  int64_t totalRowCount() const;
  std::optional<int64_t> rowForIndexPath(const NSIndexPath& indexPath) const;
  NSIndexPath indexPathForRow(int64_t row) const;
  CGRect rectForRow(int64_t row) const;
  // The rows meeting the visible area, as [first, last]; first > last when none.
  std::pair<int64_t, int64_t> visibleRowRange() const;

  UITableViewStyle style_;
  std::weak_ptr<UITableViewDataSource> dataSource_;
  double rowHeight_ = kDefaultRowHeight;
  UITableViewCellSeparatorStyle separatorStyle_ = UITableViewCellSeparatorStyleSingleLine;
  bool allowsSelection_ = true;
  std::shared_ptr<UIView> headerView_;
  double headerHeight_ = 0;

  // The loaded data: the first row of each section in the whole list (one entry more than
  // sections, the last being the row count) and each row's top below the header (one entry
  // more than rows, the last being the height of all rows).
  std::vector<int64_t> sectionStarts_;
  std::vector<double> rowTops_;
  bool needsReload_ = true;
  bool loadingData_ = false;

  // The displayed rows, consecutive, in order.
  std::vector<DisplayedRow> displayed_;
  std::vector<DisplayedRow> nextDisplayed_;
  bool updatingRows_ = false;
  bool rowsNeedUpdate_ = false;
  std::unordered_map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> reuseQueues_;

  std::vector<NSIndexPath> selectedRows_;
  std::optional<NSIndexPath> touchedRow_;

  uint64_t cellBuildCount_ = 0;
  uint64_t cellReuseCount_ = 0;
  uint64_t heightQueryCount_ = 0;
};
