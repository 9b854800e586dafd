#include "placepicker/list/NVXPlaceListOverlayViewController.h"
#include "placepicker/list/NVXSadCloudImageView.h"
#include "placepicker/resources/NVXConstraintTable.h"
#include "placepicker/resources/NVXPlacePickerColors.h"
#include "placepicker/resources/NVXPlacePickerResources.h"
#include "placepicker/resources/NVXSadCloudPanel.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayoutSupport.h"

// The panel (white, black in the dark) that covers the list below the header when a search has failed: a faint
// cloud, a message and a try-again button. Built once, then only shown and hidden.

namespace {

constexpr double kMessageFontSize = 12;
constexpr double kButtonFontSize = 15;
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
  NVXSadCloudPanelStyle style;
  style.backgroundColor = NVXPlacePickerColors::listBackgroundColor();
  style.messageFontSize = kMessageFontSize;
  style.message = pickerResources->stringForID(NVXPlacePickerStringCantLoadResults);
  style.makeCloud = [&] {
    // Faint on the panel: the dark cloud on white, the light one on black.
    auto cloud = NVXSadCloudImageView::initWithImage(
        UIImage::imageWithLightImageDarkImage(placesResources->imageNamed("sad_cloud_dark"),
                                              placesResources->imageNamed("sad_cloud")));
    cloud->setAccessibilityIdentifier("sad_cloud_dark");
    cloud->setAlpha(NVXSadCloudImageView::kVisibleAlpha);
    // The cloud is what gives way when the panel is short.
    cloud->setContentCompressionResistancePriorityForAxis(UILayoutPriorityDefaultLow,
                                                          UILayoutConstraintAxisVertical);
    cloud->setContentCompressionResistancePriorityForAxis(UILayoutPriorityDefaultLow,
                                                          UILayoutConstraintAxisHorizontal);
    return std::shared_ptr<UIImageView>(cloud);
  };
  style.makeButton = [&] {
    auto button = UIButton::buttonWithType(UIButtonTypeSystem);
    button->setTitleForState(pickerResources->stringForID(NVXPlacePickerStringTryAgainButtonLabel),
                             UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(kButtonFontSize));
    button->sizeToFit();
    button->addTargetActionForControlEvents(
        selfPtr<NVXPlaceListOverlayViewController>(),
        &NVXPlaceListOverlayViewController::didTapTryAgainButton, UIControlEventTouchUpInside);
    return button;
  };
  NVXSadCloudPanel parts = NVXMakeSadCloudPanel(style, view());
  retryableErrorScreen_ = parts.panel;
  const auto& container = parts.content;
  const auto& cloud = parts.cloud;
  const auto& message = parts.message;
  const auto& button = parts.button;

  constexpr NSLayoutRelation equal = NSLayoutRelationEqual;
  constexpr NSLayoutRelation atLeast = NSLayoutRelationGreaterThanOrEqual;
  constexpr UILayoutPriority required = UILayoutPriorityRequired;
  NVXActivateConstraintTable({
      // The container fills the panel down to the bottom bar.
      {container, NSLayoutAttributeRight, equal, parts.panel, NSLayoutAttributeRight},
      {container, NSLayoutAttributeLeft, equal, parts.panel, NSLayoutAttributeLeft},
      {container, NSLayoutAttributeTop, equal, parts.panel, NSLayoutAttributeTop},
      {container, NSLayoutAttributeBottom, equal, bottomLayoutGuide(), NSLayoutAttributeTop, 1, 0,
       kContainerBottomPriority},
      // The cloud: centred, ending at the middle if it can, never closer than 25 to the top, in
      // proportion.
      {cloud, NSLayoutAttributeCenterX, equal, container, NSLayoutAttributeCenterX},
      {cloud, NSLayoutAttributeBottom, equal, container, NSLayoutAttributeCenterY, 1, 0,
       UILayoutPriorityDefaultLow},
      {cloud, NSLayoutAttributeTop, atLeast, container, NSLayoutAttributeTop, 1, kCloudMinimumTop},
      {cloud, NSLayoutAttributeHeight, equal, cloud, NSLayoutAttributeWidth, kCloudAspect, 0},
      // The message and the button, centred, hanging under the cloud.
      {message, NSLayoutAttributeCenterX, equal, container, NSLayoutAttributeCenterX},
      {button, NSLayoutAttributeCenterX, equal, container, NSLayoutAttributeCenterX},
      {message, NSLayoutAttributeTop, equal, cloud, NSLayoutAttributeBottom, 1, kMessageGap,
       UILayoutPriorityDefaultHigh},
      {button, NSLayoutAttributeTop, equal, message, NSLayoutAttributeBottom, 1, kButtonGap,
       required},
      {container, NSLayoutAttributeBottom, atLeast, button, NSLayoutAttributeBottom, 1, kButtonGap,
       required},
  });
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
