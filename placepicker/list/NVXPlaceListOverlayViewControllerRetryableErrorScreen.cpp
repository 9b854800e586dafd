#include "placepicker/list/NVXPlaceListOverlayViewController.h"
#include "placepicker/list/NVXSadCloudImageView.h"
#include "placepicker/resources/NVXPlacePickerResources.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayoutSupport.h"

// The white panel that covers the list below the header when a search has failed: a faint
// cloud, a message and a try-again button. Built once, then only shown and hidden.

namespace {

constexpr int32_t kTryAgainStringID = 2;          // "PlacePickerTryAgainButtonLabel"
constexpr int32_t kCantLoadResultsStringID = 14;  // "PlacePickerCantLoadResults"

constexpr double kMessageFontSize = 12;
constexpr double kButtonFontSize = 15;
constexpr double kMessageAlpha = 0.54;
constexpr double kCloudMinimumTop = 25;
constexpr double kCloudAspect = 0.67;
constexpr double kMessageGap = 15;
constexpr double kButtonGap = 8;
// The container ends at the bottom bar unless its content needs more.
constexpr UILayoutPriority kContainerBottomPriority = 999;

}  // namespace

void NVXPlaceListOverlayViewController::createRetryableErrorScreen() {
  auto placesResources = NVXPlacesResources::sharedResources();
  auto pickerResources = NVXPlacePickerResources::sharedResources();

  retryableErrorScreen_ = UIView::init();
  retryableErrorScreen_->setBackgroundColor(UIColor::whiteColor());
  retryableErrorScreen_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                             UIViewAutoresizingFlexibleHeight);

  auto container = UIView::init();

  auto message = UILabel::initWithFrame(CGRectZero);
  message->setFont(UIFont::systemFontOfSize(kMessageFontSize));
  message->setTextAlignment(NSTextAlignmentCenter);
  message->setTextColor(UIColor::colorWithWhiteAlpha(0, kMessageAlpha));
  message->setText(pickerResources->stringForID(kCantLoadResultsStringID));
  message->sizeToFit();

  auto cloud = NVXSadCloudImageView::initWithImage(placesResources->imageNamed("sad_cloud_dark"));
  cloud->setAccessibilityIdentifier("sad_cloud_dark");
  cloud->setAlpha(NVXSadCloudImageView::kVisibleAlpha);
  // The cloud is what gives way when the panel is short.
  cloud->setContentCompressionResistancePriorityForAxis(UILayoutPriorityDefaultLow,
                                                        UILayoutConstraintAxisVertical);
  cloud->setContentCompressionResistancePriorityForAxis(UILayoutPriorityDefaultLow,
                                                        UILayoutConstraintAxisHorizontal);

  auto button = UIButton::buttonWithType(UIButtonTypeSystem);
  button->setTitleForState(pickerResources->stringForID(kTryAgainStringID), UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(kButtonFontSize));
  button->sizeToFit();
  button->addTargetActionForControlEvents(selfPtr<NVXPlaceListOverlayViewController>(),
                                          &NVXPlaceListOverlayViewController::didTapTryAgainButton,
                                          UIControlEventTouchUpInside);

  container->addSubview(cloud);
  container->addSubview(message);
  container->addSubview(button);
  retryableErrorScreen_->addSubview(container);
  view()->addSubview(retryableErrorScreen_);

  cloud->setTranslatesAutoresizingMaskIntoConstraints(false);
  message->setTranslatesAutoresizingMaskIntoConstraints(false);
  button->setTranslatesAutoresizingMaskIntoConstraints(false);
  container->setTranslatesAutoresizingMaskIntoConstraints(false);

  auto activate = [](NSLayoutItem first, NSLayoutAttribute firstAttribute,
                     NSLayoutRelation relation, NSLayoutItem second,
                     NSLayoutAttribute secondAttribute, double multiplier, double constant,
                     UILayoutPriority priority = UILayoutPriorityRequired) {
    auto constraint =
        NSLayoutConstraint::constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
            std::move(first), firstAttribute, relation, std::move(second), secondAttribute,
            multiplier, constant);
    if (priority != UILayoutPriorityRequired) constraint->setPriority(priority);
    constraint->setActive(true);
  };
  constexpr NSLayoutRelation equal = NSLayoutRelationEqual;
  constexpr NSLayoutRelation atLeast = NSLayoutRelationGreaterThanOrEqual;

  // The container fills the panel down to the bottom bar.
  activate(container, NSLayoutAttributeRight, equal, retryableErrorScreen_, NSLayoutAttributeRight,
           1, 0);
  activate(container, NSLayoutAttributeLeft, equal, retryableErrorScreen_, NSLayoutAttributeLeft, 1,
           0);
  activate(container, NSLayoutAttributeTop, equal, retryableErrorScreen_, NSLayoutAttributeTop, 1,
           0);
  activate(container, NSLayoutAttributeBottom, equal, bottomLayoutGuide(), NSLayoutAttributeTop, 1,
           0, kContainerBottomPriority);
  // The cloud: centred, ending at the middle if it can, never closer than 25 to the top, in
  // proportion.
  activate(cloud, NSLayoutAttributeCenterX, equal, container, NSLayoutAttributeCenterX, 1, 0);
  activate(cloud, NSLayoutAttributeBottom, equal, container, NSLayoutAttributeCenterY, 1, 0,
           UILayoutPriorityDefaultLow);
  activate(cloud, NSLayoutAttributeTop, atLeast, container, NSLayoutAttributeTop, 1,
           kCloudMinimumTop);
  activate(cloud, NSLayoutAttributeHeight, equal, cloud, NSLayoutAttributeWidth, kCloudAspect, 0);
  // The message and the button, centred, hanging under the cloud.
  activate(message, NSLayoutAttributeCenterX, equal, container, NSLayoutAttributeCenterX, 1, 0);
  activate(button, NSLayoutAttributeCenterX, equal, container, NSLayoutAttributeCenterX, 1, 0);
  activate(message, NSLayoutAttributeTop, equal, cloud, NSLayoutAttributeBottom, 1, kMessageGap,
           UILayoutPriorityDefaultHigh);
  activate(button, NSLayoutAttributeTop, equal, message, NSLayoutAttributeBottom, 1, kButtonGap);
  activate(container, NSLayoutAttributeBottom, atLeast, button, NSLayoutAttributeBottom, 1,
           kButtonGap);
}

void NVXPlaceListOverlayViewController::setShowsRetryableErrorScreen(
    bool showsRetryableErrorScreen) {
  showsRetryableErrorScreen_ = showsRetryableErrorScreen;
  // Whether or not the flag changed: the panel's area lies right under the header.
  scrollToTop();
  retryableErrorScreen_->setHidden(!showsRetryableErrorScreen);
}

void NVXPlaceListOverlayViewController::didTapTryAgainButton() {
  // The flag and the panel are the picker screen's to change.
  if (auto receiver = delegate_.lock()) receiver->placeSelectorDidTapTryAgainButton();
}
