// The text search hand-off (a place found there comes back as the focused result, still to be
// confirmed in the list) and the full-screen error view for a session that cannot start.
#include "placepicker/api/NVXPlacePickerReports.h"
#include "placepicker/resources/NVXPlacePickerResources.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

void NVXPlacePickerContentViewController::beginSearch() {
  auto nav = navigationController();
  // The search screen is pushed onto the screen's own stack; without one it has nowhere to go.
  if (!nav) return;
  NVXVisibleRegion region{};
  if (map_) region = map_->projection().visibleRegion();
  auto bounds = NVXCoordinateBounds::initWithRegion(region);
  auto search = NVXAutocompleteViewController::initForPlacePicker();
  search->setDelegate(selfPtr<NVXPlacePickerContentViewController>());
  search->setAutocompleteBounds(bounds);
  autocompleteDisplayed_ = true;
  nav->pushViewControllerAnimated(search, true);
}

void NVXPlacePickerContentViewController::popTextSearch() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void NVXPlacePickerContentViewController::viewControllerDidAutocompleteWithPlace(
    NVXAutocompleteViewController& controller, std::shared_ptr<NVXPlace> place) {
  auto result = NVXPlacePickerResult::init();
  result->setPlace(std::move(place));
  result->setPlaceFrom(NVXPlacePickerResultSourceTextSearch);
  result->setPlaceIndex(controller.selectedIndex());
  didPickPlaceResult(result);
}

void NVXPlacePickerContentViewController::viewControllerDidFailAutocompleteWithError(
    NVXAutocompleteViewController&, std::shared_ptr<const NSError> error) {
  if (error) NVXLogAPIError(*error);
  popTextSearch();
}

void NVXPlacePickerContentViewController::wasCancelled(NVXAutocompleteViewController&) {
  popTextSearch();
}

void NVXPlacePickerContentViewController::createNonRetryableError() {
  auto cloudImages = NVXPlacesResources::sharedResources();
  auto strings = NVXPlacePickerResources::sharedResources();

  fullScreenErrorView_ = UIView::initWithFrame(viewBoundsOrZero());
  fullScreenErrorView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                            UIViewAutoresizingFlexibleHeight);
  fullScreenErrorView_->setBackgroundColor(UIColor::colorWithWhiteAlpha(0.95, 1.0));
  auto content = UIView::init();

  auto label = UILabel::initWithFrame(CGRectZero);
  label->setFont(UIFont::systemFontOfSize(13));
  label->setTextAlignment(NSTextAlignmentCenter);
  label->setTextColor(UIColor::colorWithWhiteAlpha(0, 0.54));
  label->setText(strings->stringForID(14));  // PlacePickerCantLoadResults
  label->sizeToFit();

  auto image = UIImageView::initWithImage(cloudImages->imageNamed("sad_cloud"));
  image->setAccessibilityIdentifier("sad_cloud");

  content->addSubview(image);
  content->addSubview(label);
  fullScreenErrorView_->addSubview(content);
  view()->addSubview(fullScreenErrorView_);

  image->setTranslatesAutoresizingMaskIntoConstraints(false);
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  content->setTranslatesAutoresizingMaskIntoConstraints(false);

  auto constrain = [](NSLayoutItem first, NSLayoutAttribute a, NSLayoutItem second,
                      NSLayoutAttribute b, double constant) {
    NSLayoutConstraint::constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
        std::move(first), a, NSLayoutRelationEqual, std::move(second), b, 1, constant)
        ->setActive(true);
  };
  constrain(content, NSLayoutAttributeRight, fullScreenErrorView_, NSLayoutAttributeRight, 0);
  constrain(content, NSLayoutAttributeLeft, fullScreenErrorView_, NSLayoutAttributeLeft, 0);
  constrain(content, NSLayoutAttributeTop, topLayoutGuide(), NSLayoutAttributeBottom, 0);
  constrain(content, NSLayoutAttributeBottom, bottomLayoutGuide(), NSLayoutAttributeTop, 0);
  constrain(image, NSLayoutAttributeCenterX, content, NSLayoutAttributeCenterX, 0);
  constrain(image, NSLayoutAttributeBottom, content, NSLayoutAttributeCenterY, 0);
  constrain(label, NSLayoutAttributeCenterX, content, NSLayoutAttributeCenterX, 0);
  constrain(label, NSLayoutAttributeTop, image, NSLayoutAttributeBottom, 28);
}
