#include "placepicker/list/NVXPlaceListOverlayViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "placepicker/list/NVXPlaceListOverlayView.h"
#include "placepicker/resources/NVXConstraintTable.h"
#include "placepicker/resources/NVXPlacePickerColors.h"
#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UILayoutSupport.h"

// Construction, the header and backdrop geometry, the insets and the scrolling. The rows are
// in ...Rows.cpp, the error panel in ...RetryableErrorScreen.cpp.

namespace {

constexpr unsigned kFlexibleSize =
    UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;

double guideLength(const std::shared_ptr<UILayoutSupport>& guide) {
  return guide ? guide->length() : 0;
}

}  // namespace

std::shared_ptr<NVXPlaceListOverlayViewController> NVXPlaceListOverlayViewController::init() {
  std::shared_ptr<NVXPlaceListOverlayViewController> controller(
      new NVXPlaceListOverlayViewController());
  controller->initSteps();
  return controller;
}

void NVXPlaceListOverlayViewController::initSteps() {
  auto self = selfPtr<NVXPlaceListOverlayViewController>();
  // Asking for the root view loads it, so the table starts at the root view's bounds.
  auto root = view();

  resultListView_ = UITableView::initWithFrameStyle(root->bounds(), UITableViewStylePlain);
  resultListView_->setBackgroundColor(UIColor::clearColor());
  resultListView_->setDataSource(self);
  resultListView_->setDelegate(self);
  resultListView_->setSeparatorStyle(UITableViewCellSeparatorStyleNone);

  headerView_ = UIView::init();
  headerView_->setBackgroundColor(UIColor::clearColor());

  backgroundView_ = UIView::init();
  backgroundView_->setBackgroundColor(NVXPlacePickerColors::listBackgroundColor());
  backgroundView_->setAutoresizingMask(kFlexibleSize);
  root->addSubview(backgroundView_);

  resultListView_->setTableHeaderView(headerView_);
  resultListView_->setAutoresizingMask(kFlexibleSize);
  root->addSubview(resultListView_);

  makeFixedRows();

  createRetryableErrorScreen();
  retryableErrorScreen_->setHidden(true);

  if (auto overlayView = std::dynamic_pointer_cast<NVXPlaceListOverlayView>(root)) {
    overlayView->setHeaderView(headerView_);
  }

  makeLayoutConstraintMonitor();

  // The overlay sets its insets itself after every layout; automatic ones would add the bars
  // twice. Older platforms have no such behaviour to turn off.
  if (UIScrollView::respondsToSetContentInsetAdjustmentBehavior()) {
    resultListView_->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
  }
}

void NVXPlaceListOverlayViewController::makeLayoutConstraintMonitor() {
  auto root = view();
  layoutConstraintMonitor_ = UIView::init();
  layoutConstraintMonitor_->setHidden(true);
  layoutConstraintMonitor_->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->addSubview(layoutConstraintMonitor_);

  // A zero-width strip just outside the root view's left edge, between the layout guides:
  // it keeps both guides part of the root view's constraint layout.
  const auto& monitor = layoutConstraintMonitor_;
  constexpr NSLayoutRelation equal = NSLayoutRelationEqual;
  NVXActivateConstraintTable({
      {monitor, NSLayoutAttributeTop, equal, topLayoutGuide(), NSLayoutAttributeBottom, 1, 1},
      {monitor, NSLayoutAttributeBottom, equal, bottomLayoutGuide(), NSLayoutAttributeTop, 1, 1},
      {monitor, NSLayoutAttributeRight, equal, root, NSLayoutAttributeLeft},
      {monitor, NSLayoutAttributeWidth, equal, nullptr, NSLayoutAttributeNotAnAttribute},
  });
}

void NVXPlaceListOverlayViewController::loadView() {
  setView(NVXPlaceListOverlayView::init());
}

CGRect NVXPlaceListOverlayViewController::rootBounds() {
  // Never loads the view: without one every length reads as 0.
  return isViewLoaded() ? view()->bounds() : CGRectZero;
}

// ---- Header and backdrop

void NVXPlaceListOverlayViewController::setHeaderHeight(double headerHeight) {
  if (!std::isfinite(headerHeight) || headerHeight < 0) {
    NSLog("NVXPlaceListOverlayViewController: ignoring a header height that is not a length: " +
          NSStringFromCGFloat(headerHeight));
    return;
  }
  headerHeight_ = headerHeight;
  CGSize size = rootBounds().size;
  headerView_->setFrame(CGRectMake(0, 0, size.width, headerHeight));
  // A header taller than the root view leaves an empty backdrop, not one turned upside down.
  backgroundView_->setFrame(
      CGRectMake(0, headerHeight, size.width, std::max(size.height - headerHeight, 0.0)));
  // The table takes a header's height only when the header is set.
  resultListView_->setTableHeaderView(headerView_);
  resultListView_->reloadData();
  retryableErrorScreen_->setFrame(backgroundView_->frame());
}

void NVXPlaceListOverlayViewController::viewDidLayoutSubviews() {
  UIViewController::viewDidLayoutSubviews();
  double top = guideLength(topLayoutGuide());
  double bottom = guideLength(bottomLayoutGuide());
  // The content starts under the top bars; only the scroll indicator keeps clear of them.
  resultListView_->setContentInset(UIEdgeInsets{0, 0, bottom, 0});
  resultListView_->setScrollIndicatorInsets(UIEdgeInsets{top, 0, bottom, 0});
}

// ---- Scrolling

void NVXPlaceListOverlayViewController::scrollViewDidScroll(UIScrollView& scrollView) {
  // Runs on every frame of a scroll: one frame set, nothing built.
  if (!backgroundView_) return;
  CGSize size = rootBounds().size;
  double y = std::max(headerHeight_ - scrollView.contentOffset().y, 0.0);
  backgroundView_->setFrame(CGRectMake(0, y, size.width, size.height));
}

void NVXPlaceListOverlayViewController::scrollViewDidEndDraggingWillDecelerate(UIScrollView&,
                                                                               bool decelerate) {
  // With momentum the rule waits for the fling to come to rest.
  if (!decelerate) autoscrollHeaderView();
}

void NVXPlaceListOverlayViewController::scrollViewDidEndDecelerating(UIScrollView&) {
  autoscrollHeaderView();
}

void NVXPlaceListOverlayViewController::autoscrollHeaderView() {
  if (!resultListView_) return;
  double indicatorTop = resultListView_->scrollIndicatorInsets().top;
  // The content position at the lower edge of the top bars.
  double v = resultListView_->contentOffset().y + indicatorTop;
  // Strict comparisons, false for NaN: only a header more than 60 % but not wholly gone.
  if (!(headerHeight_ > v)) return;
  if (!(v > kSnapFraction * headerHeight_)) return;
  double target = headerHeight_ - indicatorTop;
  double scrollable = resultListView_->contentSize().height - resultListView_->frame().size.height;
  if (scrollable >= target) resultListView_->setContentOffsetAnimated(CGPointMake(0, target), true);
}

void NVXPlaceListOverlayViewController::scrollToTop() {
  // The table clamps the offset to its range, so this is the topmost position whenever the
  // header and the first row fit on screen.
  resultListView_->scrollToRowAtIndexPathAtScrollPositionAnimated(
      NSIndexPath::indexPathForRowInSection(0, kFocusSection), UITableViewScrollPositionBottom,
      false);
}

void NVXPlaceListOverlayViewController::prepareForReuse() {
  scrollToTop();
}

// ---- Lifecycle

void NVXPlaceListOverlayViewController::viewDidDisappear(bool animated) {
  UIViewController::viewDidDisappear(animated);
  for (const NSIndexPath& indexPath : resultListView_->indexPathsForSelectedRows()) {
    resultListView_->deselectRowAtIndexPathAnimated(indexPath, false);
  }
}
