/*
 * Assembles the pin in one pass: the image view, a wrapper of the same size, the anchor, then
 * accessibility.
 */
#include "placepicker/resources/NVXMapCenterMarkerView.h"

#include "placepicker/outside/Maps.h"
#include "placepicker/resources/NVXPlacePickerAccessibility.h"
#include "platform/uikit/UIAccessibility.h"

std::shared_ptr<NVXMapCenterMarkerView> NVXMapCenterMarkerView::init() {
  std::shared_ptr<NVXMapCenterMarkerView> view(new NVXMapCenterMarkerView());
  view->initWithFrameSteps(CGRectZero);
  auto image = NVXMarker::markerImageWithColor(std::nullopt);
  view->markerView_ = UIImageView::initWithImage(image);
  // Without an image the pin gets zero size.
  CGSize size = image ? image->size() : CGSizeZero;
  view->markerView_->setFrame(CGRectMake(0, 0, size.width, size.height));
  view->setFrame(view->markerView_->frame());
  view->addSubview(view->markerView_);
  // Moving the anchor leaves the center where it was and shifts the frame instead, so position the
  // pin by its center.
  view->setAnchorPoint(kNVXMarkerDefaultGroundAnchor);
  NVXMakePlacePickerAccessibilityElement(*view, kNVXPinAccessibilityLabelKey,
                                         UIAccessibilityTraitImage);
  return view;
}
