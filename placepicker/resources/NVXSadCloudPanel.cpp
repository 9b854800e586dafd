/*
 * Assembles the error panel from a style and returns its parts, so that the caller can add
 * constraints and keep hold of the button. The style's factories run while the panel is built,
 * before any view is attached to another.
 */
#include "placepicker/resources/NVXSadCloudPanel.h"

#include "placepicker/resources/NVXPlacePickerColors.h"
#include "platform/uikit/UIFont.h"

NVXSadCloudPanel NVXMakeSadCloudPanel(const NVXSadCloudPanelStyle& style,
                                      const std::shared_ptr<UIView>& superview) {
  NVXSadCloudPanel parts;
  parts.panel = UIView::initWithFrame(style.frame);
  parts.panel->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                   UIViewAutoresizingFlexibleHeight);
  parts.panel->setBackgroundColor(style.backgroundColor);
  parts.content = UIView::init();

  parts.message = UILabel::initWithFrame(CGRectZero);
  parts.message->setFont(UIFont::systemFontOfSize(style.messageFontSize));
  parts.message->setTextAlignment(NSTextAlignmentCenter);
  parts.message->setTextColor(NVXPlacePickerColors::messageColor());
  parts.message->setText(style.message);
  // Comes after the font and the text, since both decide the size.
  parts.message->sizeToFit();

  // Without a factory an image view with no image takes the cloud's place, so the caller's
  // constraints still have a view to refer to.
  parts.cloud = style.makeCloud ? style.makeCloud() : UIImageView::initWithImage(nullptr);
  if (style.makeButton) parts.button = style.makeButton();

  parts.content->addSubview(parts.cloud);
  parts.content->addSubview(parts.message);
  if (parts.button) parts.content->addSubview(parts.button);
  parts.panel->addSubview(parts.content);
  // Without a superview the panel is returned unattached, and the caller must add it.
  if (superview) superview->addSubview(parts.panel);

  // Otherwise the constraints made from the autoresizing masks would conflict with the caller's.
  // The panel itself is left out because it still follows its frame and mask.
  parts.cloud->setTranslatesAutoresizingMaskIntoConstraints(false);
  parts.message->setTranslatesAutoresizingMaskIntoConstraints(false);
  if (parts.button) parts.button->setTranslatesAutoresizingMaskIntoConstraints(false);
  parts.content->setTranslatesAutoresizingMaskIntoConstraints(false);
  return parts;
}
