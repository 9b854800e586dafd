// The full-screen error view for a picker session that cannot start: the sad cloud and its
// message over the whole screen, without a button, since the error cannot be retried there.
#include "placepicker/resources/NVXConstraintTable.h"
#include "placepicker/resources/NVXPlacePickerColors.h"
#include "placepicker/resources/NVXPlacePickerResources.h"
#include "placepicker/resources/NVXSadCloudPanel.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"

namespace {
constexpr double kMessageFontSize = 13;
constexpr double kMessageGap = 28;
}  // namespace

void NVXPlacePickerContentViewController::createNonRetryableError() {
  auto cloudImages = NVXPlacesResources::sharedResources();
  auto strings = NVXPlacePickerResources::sharedResources();
  NVXSadCloudPanelStyle style;
  style.frame = viewBoundsOrZero();
  style.backgroundColor = NVXPlacePickerColors::fullScreenErrorBackgroundColor();
  style.messageFontSize = kMessageFontSize;
  style.message = strings->stringForID(NVXPlacePickerStringCantLoadResults);
  style.makeCloud = [&] {
    // A grey cloud on the light grey, the darker cloud on the dark.
    auto image = UIImageView::initWithImage(UIImage::imageWithLightImageDarkImage(
        cloudImages->imageNamed("sad_cloud"), cloudImages->imageNamed("sad_cloud_dark")));
    image->setAccessibilityIdentifier("sad_cloud");
    return image;
  };
  // It lies on top of everything else on the screen.
  NVXSadCloudPanel parts = NVXMakeSadCloudPanel(style, view());
  fullScreenErrorView_ = parts.panel;

  constexpr NSLayoutRelation equal = NSLayoutRelationEqual;
  NVXActivateConstraintTable({
      {parts.content, NSLayoutAttributeRight, equal, parts.panel, NSLayoutAttributeRight},
      {parts.content, NSLayoutAttributeLeft, equal, parts.panel, NSLayoutAttributeLeft},
      {parts.content, NSLayoutAttributeTop, equal, topLayoutGuide(), NSLayoutAttributeBottom},
      {parts.content, NSLayoutAttributeBottom, equal, bottomLayoutGuide(), NSLayoutAttributeTop},
      {parts.cloud, NSLayoutAttributeCenterX, equal, parts.content, NSLayoutAttributeCenterX},
      {parts.cloud, NSLayoutAttributeBottom, equal, parts.content, NSLayoutAttributeCenterY},
      {parts.message, NSLayoutAttributeCenterX, equal, parts.content, NSLayoutAttributeCenterX},
      {parts.message, NSLayoutAttributeTop, equal, parts.cloud, NSLayoutAttributeBottom, 1,
       kMessageGap},
  });
}
