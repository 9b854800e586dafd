/*
 * Places the result list over the map, either as a sheet from below or as a panel at the left, and
 * keeps the map's padding and the pin in step with it. layOut picks the placement from the screen
 * size and redoes the geometry only when it differs from the last pass. Showing and hiding change
 * the visibility flag first, since the padding and placement code read it. The map's padding must
 * be set before its control insets, which in the bottom placement are computed from it.
 */
#include "placepicker/screen/NVXPickerOverlayPresenter.h"

#include <algorithm>
#include <limits>

#include "platform/uikit/UILayoutSupport.h"

namespace {
// Marks geometry not yet computed. NaN is unequal even to itself, so the next comparison fails and
// forces a full layout.
constexpr double kNotYet = std::numeric_limits<double>::quiet_NaN();
}  // namespace

NVXPickerListPlacement NVXPickerOverlayPresenter::placementForSize(CGSize size) {
  // Comparisons are false for NaN: a size that is not one keeps the list below.
  bool wideEnough = size.width > size.height && size.width >= kSidePlacementWidthWhenWide;
  // Either limit is enough, but the one for wide sizes counts only when the width exceeds the
  // height; a square size has to meet the other.
  return wideEnough || size.width >= kSidePlacementWidth ? NVXPickerListPlacement::Side
                                                         : NVXPickerListPlacement::Bottom;
}

double NVXPickerOverlayPresenter::sidePanelWidthForWidth(double width) {
  // Rounded to a whole number before the limits apply.
  return std::clamp(std::round(width * kSidePanelFraction), kSidePanelMinimumWidth,
                    kSidePanelMaximumWidth);
}

void NVXPickerOverlayPresenter::attach(std::shared_ptr<NVXMapView> map,
                                       std::shared_ptr<NVXMapCenterMarkerView> pin,
                                       std::shared_ptr<NVXPlaceListOverlayViewController> overlay) {
  map_ = std::move(map);
  pin_ = std::move(pin);
  overlay_ = std::move(overlay);
  isResultOverlayVisible_ = false;
}

double NVXPickerOverlayPresenter::topLength() const {
  return screen_.topLayoutGuide()->length();
}

double NVXPickerOverlayPresenter::bottomLength() const {
  return screen_.bottomLayoutGuide()->length();
}

CGSize NVXPickerOverlayPresenter::screenSize() const {
  return screen_.isViewLoaded() ? screen_.view()->bounds().size : CGSizeZero;
}

double NVXPickerOverlayPresenter::usableUIHeight() const {
  // Without a map the height is 0, so the result can be negative by the height of the bars.
  double mapHeight = map_ ? map_->frame().size.height : 0;
  return mapHeight - bottomLength() - topLength();
}

double NVXPickerOverlayPresenter::pinYPosition() const {
  // Measured from below the top bar, so callers add the top length. With a map 800 high and bars
  // of 88 and 34, 678 is usable and the pin lies at 339.
  if (placement_ == NVXPickerListPlacement::Side) return usableUIHeight() * 0.5;
  return usableUIHeight() * static_cast<double>(kOpenMapFraction) * 0.5;
}

void NVXPickerOverlayPresenter::layOut() {
  NVXPickerListPlacement placement = placementForSize(screenSize());
  bool placementChanged = placement != placement_;
  if (placementChanged) {
    // Must precede placeOverlay, which reads the placement to choose the frame.
    placement_ = placement;
    // Everything is set anew for the other placement.
    headerHeight_ = lastPinY_ = kNotYet;
    side_ = {kNotYet, kNotYet, kNotYet, kNotYet, kNotYet};
    placeOverlay();
  }
  hasLaidOut_ = true;
  if (placement_ == NVXPickerListPlacement::Side) {
    layOutBeside();
  } else {
    layOutBelow();
  }
}

void NVXPickerOverlayPresenter::layOutBelow() {
  double top = topLength();
  double openMap = usableUIHeight() * static_cast<double>(kOpenMapFraction);
  double pinY = pinYPosition();
  // Exact comparison: any change of the geometry, however small, lays the screen out again
  // (and a NaN never equals anything).
  if (!(openMap == headerHeight_ && pinY == lastPinY_)) {
    headerHeight_ = openMap;
    lastPinY_ = pinY;
    if (map_) {
      // The bottom padding is chosen so that the padded map's middle falls on the pin. With a map
      // 800 high, bars of 88 and 34 and an open fraction of 0.5, pinY is 169.5 and the bottom
      // padding 339 + 34 = 373; the middle of 88 to 427 is 257.5, which is 88 + 169.5.
      map_->setPadding(UIEdgeInsetsMake(top, 0, (usableUIHeight() - 2 * pinY) + bottomLength(), 0));
    }
    // The bar is included because the list's view starts at the screen's top edge when shown, not
    // below the bar.
    if (overlay_) overlay_->setHeaderHeight(top + openMap);
    updateObscuredMapPadding();
    // A screen that grew would show the top of a list left below its old bottom edge.
    if (!isResultOverlayVisible_) moveOffscreen();
  }
  // Done on each pass, even with unchanged geometry, so the pin follows a map that has moved.
  if (pin_ && map_) pin_->setCenter(CGPointMake(map_->center().x, pinY + top));
}

void NVXPickerOverlayPresenter::layOutBeside() {
  CGSize size = screenSize();
  SideGeometry now{sidePanelWidthForWidth(size.width), size.height, topLength(), bottomLength(),
                   usableUIHeight()};
  double pinY = pinYPosition();
  if (!(now == side_)) {
    side_ = now;
    // The list's header is only the bars: its rows start right below them.
    headerHeight_ = 0;
    lastPinY_ = pinY;
    if (map_) map_->setPadding(UIEdgeInsetsMake(now.top, now.panelWidth, now.bottom, 0));
    // Sets size and origin together, so a hidden panel whose width changed is again put fully
    // outside the left edge.
    placeOverlay();
    if (overlay_) overlay_->setHeaderHeight(now.top);
    updateObscuredMapPadding();
  }
  // The middle of the map to the right of the panel, where the padding puts the camera target.
  if (pin_ && map_) {
    CGRect bounds = map_->bounds();
    double width = bounds.size.width - now.panelWidth;
    // With bounds 1000 wide from 0 and a panel of 320, the free width is 680 and the pin's x is
    // 320 + 340 = 660.
    pin_->setCenter(CGPointMake(bounds.origin.x + now.panelWidth + width / 2, now.top + pinY));
  }
}

void NVXPickerOverlayPresenter::updateObscuredMapPadding() {
  if (placement_ == NVXPickerListPlacement::Side) {
    // The controls stand at the right: only a list gone from the left gives them more room.
    double left = isResultOverlayVisible_ ? 0.0 : -side_.panelWidth;
    // The width is NaN while the side geometry is unset, and such an inset must not reach the map.
    if (map_ && std::isfinite(left)) map_->setUiInsets(UIEdgeInsetsMake(0, left, 0, 0));
    return;
  }
  // A hidden list covers nothing, which leaves only the bottom bar to keep clear.
  double covered =
      isResultOverlayVisible_ ? usableUIHeight() * static_cast<double>(kCoveredFraction) : 0.0;
  setBottomPadding(covered + bottomLength());
}

void NVXPickerOverlayPresenter::setBottomPadding(double bottomPadding) {
  UIEdgeInsets padding = map_ ? map_->padding() : UIEdgeInsetsZero;
  // The inset is the difference from the padding already on the map: for a wanted 34 and a padding
  // of 373 it is -339, which lets the controls move down while the camera target stays.
  if (map_) map_->setUiInsets(UIEdgeInsetsMake(0, 0, bottomPadding - padding.bottom, 0));
}

void NVXPickerOverlayPresenter::show() {
  // A repeated call does nothing, so the slide is not started twice.
  if (isResultOverlayVisible_ || !overlay_) return;
  // Unhidden before the slide, or the movement would not be seen.
  overlay_->view()->setHidden(false);
  isResultOverlayVisible_ = true;
  // The changes take effect at once; the slide is recorded with its length.
  UIView::animateWithDurationAnimationsCompletion(
      kShowDuration,
      [this] {
        updateObscuredMapPadding();
        moveOnscreen();
      },
      nullptr);
}

void NVXPickerOverlayPresenter::hide() {
  if (!isResultOverlayVisible_ || !overlay_) return;
  // Cleared before the block runs, because updateObscuredMapPadding reads it to give the controls
  // their room back. The view is only moved out and not marked hidden.
  isResultOverlayVisible_ = false;
  UIView::animateWithDurationAnimations(kHideDuration, [this] {
    updateObscuredMapPadding();
    moveOffscreen();
  });
}

void NVXPickerOverlayPresenter::showAtOnce() {
  if (!overlay_) return;
  // Unlike show, this also runs when the list already counts as visible, and so puts it back in
  // place.
  moveOnscreen();
  overlay_->view()->setHidden(false);
  isResultOverlayVisible_ = true;
  updateObscuredMapPadding();
}

void NVXPickerOverlayPresenter::moveOnscreen() {
  if (!overlay_) return;
  if (placement_ == NVXPickerListPlacement::Side) {
    moveOverlayTo(CGPointMake(0, 0));
  } else {
    // Only the vertical position changes in the bottom placement; the x the view already has is
    // kept.
    moveOverlayTo(CGPointMake(overlay_->view()->frame().origin.x, 0));
  }
}

void NVXPickerOverlayPresenter::moveOffscreen() {
  if (!overlay_) return;
  CGRect frame = overlay_->view()->frame();
  if (placement_ == NVXPickerListPlacement::Side) {
    // Out past the left edge.
    moveOverlayTo(CGPointMake(-frame.size.width, 0));
  } else {
    // The list's top edge on the screen's bottom edge.
    auto root = screen_.isViewLoaded() ? screen_.view() : nullptr;
    // Without a loaded view there is no height to move by, and the list goes to y 0.
    moveOverlayTo(CGPointMake(frame.origin.x, root ? root->frame().size.height : 0));
  }
}

void NVXPickerOverlayPresenter::placeOverlay() {
  if (!overlay_) return;
  CGSize size = screenSize();
  CGRect frame;
  if (placement_ == NVXPickerListPlacement::Side) {
    double width = sidePanelWidthForWidth(size.width);
    // A hidden list gets its full size too, just outside the edge it slides in from, so showing it
    // needs only a change of origin.
    frame = CGRectMake(isResultOverlayVisible_ ? 0 : -width, 0, width, size.height);
  } else {
    frame = CGRectMake(0, isResultOverlayVisible_ ? 0 : size.height, size.width, size.height);
  }
  overlay_->view()->setFrame(frame);
}

void NVXPickerOverlayPresenter::moveOverlayTo(CGPoint origin) {
  // The overlay must be set: both callers test it first. The size is carried over unchanged.
  auto overlayView = overlay_->view();
  CGRect frame = overlayView->frame();
  overlayView->setFrame(CGRectMake(origin.x, origin.y, frame.size.width, frame.size.height));
}

CGRect NVXPickerOverlayPresenter::listArea() const {
  // Until the first layout there is no geometry to report.
  if (!hasLaidOut_) return CGRectZero;
  CGSize size = screenSize();
  if (placement_ == NVXPickerListPlacement::Side) {
    double top = topLength();
    return CGRectMake(0, top, side_.panelWidth, std::max(size.height - top, 0.0));
  }
  // The area of the rows when the list is shown, whether or not it is now. With a top bar of 88
  // and a header of 339 the rows start at 427, leaving 373 of a screen 800 high; a screen too
  // short gives height 0, not a negative one.
  double rowsTop = topLength() + headerHeight_;
  return CGRectMake(0, rowsTop, size.width, std::max(size.height - rowsTop, 0.0));
}
