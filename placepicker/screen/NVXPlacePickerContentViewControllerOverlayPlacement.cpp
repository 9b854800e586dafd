// The division of the screen's height between the open map and the list, the map padding that
// keeps the camera target under the pin, the pin's place, the map controls' insets, and the
// list sliding on and off the screen.
#include "placepicker/screen/NVXPlacePickerContentViewController.h"

#include "platform/uikit/UILayoutSupport.h"

double NVXPlacePickerContentViewController::topLayoutLength() {
  return topLayoutGuide()->length();
}

double NVXPlacePickerContentViewController::bottomLayoutLength() {
  return bottomLayoutGuide()->length();
}

// What is left of the map's height between the two layout guides. Without a map it is zero or
// less, never a usable height.
double NVXPlacePickerContentViewController::usableUIHeight() {
  double mapHeight = map_ ? map_->frame().size.height : 0;
  return mapHeight - bottomLayoutLength() - topLayoutLength();
}

// Half-way down the open map, counted from the lower edge of the top layout guide: to place
// something in the view's own coordinates, add topLayoutLength().
double NVXPlacePickerContentViewController::pinYPosition() {
  return usableUIHeight() * static_cast<double>(kOpenMapFraction) * 0.5;
}

void NVXPlacePickerContentViewController::viewWillLayoutSubviews() {
  UIViewController::viewWillLayoutSubviews();
  double top = topLayoutLength();
  double openMap = usableUIHeight() * static_cast<double>(kOpenMapFraction);
  double pinY = pinYPosition();
  // Exact comparison: any change of the geometry, however small, lays the screen out again
  // (and a NaN never equals anything).
  if (!(openMap == headerHeight_ && pinY == lastPinY_)) {
    headerHeight_ = openMap;
    lastPinY_ = pinY;
    if (map_) {
      // The bottom padding leaves an unpadded strip 2 * pinY high whose middle is the pin. With a
      // map 700 high, guides of 60 and 40 and pinY 100, usable height is 600 and the bottom
      // padding 440: the strip runs from 60 to 260, its centre at 160, which is top + pinY.
      map_->setPadding(
          UIEdgeInsetsMake(top, 0, (usableUIHeight() - 2 * pinY) + bottomLayoutLength(), 0));
    }
    if (resultOverlayViewController_) resultOverlayViewController_->setHeaderHeight(top + openMap);
    // Comes after setPadding, because the insets are worked out from the map's current padding.
    updateObscuredMapPadding();
  }
  if (mapCenterMarkerView_ && map_) {
    mapCenterMarkerView_->setCenter(CGPointMake(map_->center().x, pinY + top));
  }
}

void NVXPlacePickerContentViewController::updateObscuredMapPadding() {
  double covered =
      isResultOverlayVisible_ ? usableUIHeight() * static_cast<double>(kCoveredFraction) : 0.0;
  setBottomPadding(covered + bottomLayoutLength());
}

void NVXPlacePickerContentViewController::setBottomPadding(double bottomPadding) {
  UIEdgeInsets padding = map_ ? map_->padding() : UIEdgeInsetsZero;
  // The inset is only the difference from the padding already set, so that the two add up to
  // bottomPadding. It is negative while the padding is larger: 40 wanted over a padding of 440
  // gives -400.
  if (map_) map_->setUiInsets(UIEdgeInsetsMake(0, 0, bottomPadding - padding.bottom, 0));
}

void NVXPlacePickerContentViewController::showResultOverlay() {
  if (isResultOverlayVisible_) return;
  resultOverlayViewController_->view()->setHidden(false);
  // Set before the animation block runs, since updateObscuredMapPadding reads it to decide how
  // much of the map counts as covered.
  isResultOverlayVisible_ = true;
  UIView::animateWithDurationAnimationsCompletion(
      kShowOverlayDuration,
      [this] {
        updateObscuredMapPadding();
        moveResultOverlayOnscreen();
      },
      nullptr);
}

void NVXPlacePickerContentViewController::hideResultOverlay() {
  if (!isResultOverlayVisible_) return;
  isResultOverlayVisible_ = false;
  UIView::animateWithDurationAnimations(kHideOverlayDuration, [this] {
    updateObscuredMapPadding();
    moveResultOverlayOffscreen();
  });
}

void NVXPlacePickerContentViewController::moveResultOverlayOnscreen() {
  auto overlayView = resultOverlayViewController_->view();
  CGRect frame = overlayView->frame();
  overlayView->setFrame(CGRectMake(frame.origin.x, 0, frame.size.width, frame.size.height));
}

void NVXPlacePickerContentViewController::moveResultOverlayOffscreen() {
  auto overlayView = resultOverlayViewController_->view();
  CGRect frame = overlayView->frame();
  double screenHeight = view()->frame().size.height;
  // The top edge goes to the screen's bottom edge, so a list on a screen 800 high starts at y =
  // 800, just out of sight. The size stays, and moveResultOverlayOnscreen has only to set y back
  // to 0.
  overlayView->setFrame(
      CGRectMake(frame.origin.x, screenHeight, frame.size.width, frame.size.height));
}
