#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "placepicker/list/NVXPlaceListAttributionCell.h"
#include "placepicker/list/NVXPlaceSelectorDelegate.h"
#include "placepicker/outside/Places.h"
#include "platform/foundation/NSAttributedString.h"
#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

class NVXPlaceListOverlayTestAccess;

// The list of nearby places that lies over the lower part of the picker screen's map.
//
// The root view covers the whole picker screen. The table starts with a transparent header,
// headerHeight points tall, through which the map stays visible and keeps its touches; the
// rows lie on a white backdrop whose top follows the header's lower edge as the list scrolls.
// A release that leaves the header more than 60 % but not wholly scrolled away finishes the
// movement, so that the header is gone.
//
// Sections: 0 holds the focused place (or the fixed "updating" row while there is none),
// 1 the other places (or the fixed activity row while there are none at all), 2, present only
// while the places carry attributions, the attribution row.
//
// The list shows one of three states, each set with one reload: searching (the updating and
// activity rows), results (the places with the focused place on top), or the error panel over
// whatever it showed before. The setters of places, focus and error panel are single steps of
// those, each reloading the whole table at once.
//
// Reports go to the delegate: a picked row and a tap on the error panel's try-again button.
class NVXPlaceListOverlayViewController final : public UIViewController,
                                                public UITableViewDataSource,
                                                public UITableViewDelegate {
 public:
  using PlaceList = std::vector<std::shared_ptr<NVXPlace>>;

  // Height of the focus row, of each place row and of the activity row once places are known.
  static constexpr double kRowHeight = 72;
  // The snap completes the opening once more than this part of the header has scrolled away.
  static constexpr double kSnapFraction = 0.6;
  static constexpr double kAttributionFontSize = 12;

  static std::shared_ptr<NVXPlaceListOverlayViewController> init();

  // A search is running: no places and no focused place yet.
  void showSearching();
  // An answer: its places (the list keeps its own copy) and the focused place; the error panel
  // goes away and the list is back at its top.
  void showResults(PlaceList places, std::shared_ptr<NVXPlacePickerResult> focusedPlaceResult);
  // A failed search: the error panel covers the list, which keeps what it showed.
  void showRetryableError() { setShowsRetryableErrorScreen(true); }

  // The nearby places as last given (the setter keeps its own copy of the list), or nothing
  // while they are being searched. A null entry stands for an empty place.
  const std::optional<PlaceList>& places() const { return places_; }
  void setPlaces(std::optional<PlaceList> places);

  // The place of the top row, kept as the very object given; or nothing.
  const std::shared_ptr<NVXPlacePickerResult>& focusedPlaceResult() const {
    return focusedPlaceResult_;
  }
  void setFocusedPlaceResult(std::shared_ptr<NVXPlacePickerResult> focusedPlaceResult);

  std::shared_ptr<NVXPlaceSelectorDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::weak_ptr<NVXPlaceSelectorDelegate>& delegate) {
    delegate_ = delegate;
  }

  // Covers the area below the header with the error panel (its try-again button reports to
  // the delegate). Each call first scrolls the list to its top, changed or not.
  bool showsRetryableErrorScreen() const { return showsRetryableErrorScreen_; }
  void setShowsRetryableErrorScreen(bool showsRetryableErrorScreen);

  // The transparent header's height in points; 0 until set. Sets the header's, the
  // backdrop's and the error panel's frames and reloads the table. A value that is not a
  // finite length (negative, NaN, infinite) is refused with a log line.
  double headerHeight() const { return headerHeight_; }
  void setHeaderHeight(double headerHeight);

  // Before the picker screen appears again: back to the top.
  void prepareForReuse();
  // Shows the header and the first row under it: the list's topmost position in the overlay's
  // geometry.
  void scrollToTop();

  // UIViewController.
  void loadView() override;
  void viewDidLayoutSubviews() override;
  void viewDidDisappear(bool animated) override;

  // UITableViewDataSource.
  int64_t numberOfSectionsInTableView(UITableView& tableView) override;
  int64_t tableViewNumberOfRowsInSection(UITableView& tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(
      UITableView& tableView, const NSIndexPath& indexPath) override;

  // UITableViewDelegate.
  std::optional<double> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                         const NSIndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;
  void tableViewWillDisplayCellForRowAtIndexPath(UITableView& tableView, UITableViewCell& cell,
                                                 const NSIndexPath& indexPath) override;

  // UIScrollViewDelegate.
  void scrollViewDidScroll(UIScrollView& scrollView) override;
  void scrollViewDidEndDraggingWillDecelerate(UIScrollView& scrollView, bool decelerate) override;
  void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

 private:
  friend class NVXPlaceListOverlayTestAccess;

  enum Section : int64_t { kFocusSection = 0, kResultsSection = 1, kAttributionSection = 2 };

  NVXPlaceListOverlayViewController() = default;
  void initSteps();

  // Construction pieces.
  void makeFixedRows();
  void createRetryableErrorScreen();
  void makeLayoutConstraintMonitor();

  // The root view's bounds, zero while there is none.
  CGRect rootBounds();
  // Called when a drag ends at rest or a fling comes to rest.
  void autoscrollHeaderView();
  void didTapTryAgainButton();

  // The displayed places from the places and the focus, then one reload of the table.
  void reloadRows();
  void updateDisplayedPlaces();
  void updateAttributions();
  bool hasDisplayedPlaces() const { return displayedPlaces_ && !displayedPlaces_->empty(); }
  std::shared_ptr<UITableViewCell> focusedPlaceCell(UITableView& tableView,
                                                    const std::string& identifier);
  std::shared_ptr<UITableViewCell> placeCell(UITableView& tableView, const std::string& identifier,
                                             const std::shared_ptr<NVXPlace>& place);
  // A reusable place row view for the identifier, or a new one showing the generic icon.
  std::shared_ptr<NVXPlaceTableViewCell> tableViewCellForTableViewIdentifier(
      UITableView& tableView, const std::string& identifier);
  std::shared_ptr<NVXPlaceListAttributionCell> attributionsCellForTableViewIdentifier(
      UITableView& tableView, const std::string& identifier);
  void reportPick(const std::shared_ptr<NVXPlacePickerResult>& result);

  std::shared_ptr<UITableView> resultListView_;
  std::shared_ptr<UIView> headerView_;
  std::shared_ptr<UITableViewCell> updatingFocusedPlaceCell_;
  std::shared_ptr<UITableViewCell> activityIndicatorCell_;
  std::shared_ptr<UIView> backgroundView_;
  std::shared_ptr<NSAttributedString> attributions_;
  std::optional<PlaceList> displayedPlaces_;
  std::shared_ptr<UIView> retryableErrorScreen_;
  std::shared_ptr<UIView> layoutConstraintMonitor_;
  bool showsRetryableErrorScreen_ = false;
  double headerHeight_ = 0;
  std::optional<PlaceList> places_;
  std::shared_ptr<NVXPlacePickerResult> focusedPlaceResult_;
  std::weak_ptr<NVXPlaceSelectorDelegate> delegate_;
};
