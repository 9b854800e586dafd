/*
 * Builds a waiting message from a spinner, a title and a hint, and stacks them by hand as one
 * vertically centred block. The factory creates all three parts before returning, because layout
 * uses them without null checks. A changed bottom inset only requests a layout; the frames are
 * computed in the layout pass.
 */
#include "placepicker/list/NVXAwaitingLocationView.h"

#include <algorithm>
#include <cmath>

#include "placepicker/resources/NVXPlacePickerColors.h"
#include "platform/uikit/UIFont.h"

std::shared_ptr<NVXAwaitingLocationView> NVXAwaitingLocationView::initWithTitleHint(
    std::string title, std::string hint) {
  std::shared_ptr<NVXAwaitingLocationView> view(new NVXAwaitingLocationView());
  view->initWithFrameSteps(CGRectZero);
  view->setBackgroundColor(NVXPlacePickerColors::listBackgroundColor());
  view->setAccessibilityIdentifier("NVXAwaitingLocation");

  view->spinner_ = UIActivityIndicatorView::initWithActivityIndicatorStyle(
      UIActivityIndicatorViewStyleGray);
  view->spinner_->startAnimating();
  view->titleLabel_ = UILabel::init();
  view->titleLabel_->setFont(UIFont::systemFontOfSize(kTitleFontSize));
  view->titleLabel_->setTextColor(NVXPlacePickerColors::placeNameColor());
  view->titleLabel_->setTextAlignment(NSTextAlignmentCenter);
  // The string is moved into the label, so the accessibility text further down reads it back from
  // there.
  view->titleLabel_->setText(std::move(title));
  view->hintLabel_ = UILabel::init();
  view->hintLabel_->setFont(UIFont::systemFontOfSize(kHintFontSize));
  view->hintLabel_->setTextColor(NVXPlacePickerColors::messageColor());
  view->hintLabel_->setTextAlignment(NSTextAlignmentCenter);
  view->hintLabel_->setNumberOfLines(kHintLines);
  view->hintLabel_->setText(std::move(hint));
  // A screen reader reads the two lines as one message.
  view->setAccessibilityLabel(view->titleLabel_->text() + " " + view->hintLabel_->text());
  for (const auto& part : {std::static_pointer_cast<UIView>(view->spinner_),
                           std::static_pointer_cast<UIView>(view->titleLabel_),
                           std::static_pointer_cast<UIView>(view->hintLabel_)}) {
    view->addSubview(part);
  }
  return view;
}

void NVXAwaitingLocationView::setBottomInset(double inset) {
  // Negative, NaN and infinite insets become 0. A NaN let through would also never equal the
  // stored value, so each call would ask for another layout.
  double clean = std::isfinite(inset) ? std::max(inset, 0.0) : 0.0;
  if (clean == bottomInset_) return;
  bottomInset_ = clean;
  setNeedsLayout();
}

void NVXAwaitingLocationView::layoutSubviews() {
  UIView::layoutSubviews();
  CGRect b = bounds();
  // A view narrower than both margins gives 0 instead of a negative width: 30 - 48 becomes 0.
  double width = std::max(b.size.width - 2 * kSideMargin, 0.0);
  CGSize wheel = spinner_->intrinsicContentSize();
  double titleHeight = titleLabel_->font().lineHeight();
  // Room for both lines is reserved even when the hint fills one, so the block's height does not
  // depend on the text.
  double hintHeight = hintLabel_->font().lineHeight() * kHintLines;
  // For example, a wheel of 20, a title line of 18 and hint lines of 16 give 20 + 12 + 18 + 6 + 32
  // = 88. In a view 300 high with an inset of 44 the area is 256, so the block starts at (256 -
  // 88) / 2 = 84, the title at 116 and the hint at 140.
  double content = wheel.height + kSpinnerGap + titleHeight + kLineGap + hintHeight;
  double area = std::max(b.size.height - bottomInset_, 0.0);
  // Centred in the area, but never above its top.
  double y = b.origin.y + std::max((area - content) / 2, 0.0);
  double x = b.origin.x + kSideMargin;
  spinner_->setFrame(
      CGRectMake(b.origin.x + (b.size.width - wheel.width) / 2, y, wheel.width, wheel.height));
  y += wheel.height + kSpinnerGap;
  titleLabel_->setFrame(CGRectMake(x, y, width, titleHeight));
  y += titleHeight + kLineGap;
  hintLabel_->setFrame(CGRectMake(x, y, width, hintHeight));
}
