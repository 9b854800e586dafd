/*
 * Implements a button that shows a title, an image or both, chosen by control state. Titles,
 * images and colors sit in maps keyed by state, and a lookup falls back to the normal state's
 * entry. The setters shown end in updateTitle(), which copies the current choice into the subviews
 * and requests layout; layoutSubviews() then centers image and title as one group.
 */
#include "platform/uikit/UIButton.h"

#include <algorithm>

#include "platform/uikit/UIAccessibility.h"

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
  std::shared_ptr<UIButton> button(new UIButton());
  // Runs before the label exists, which is why updateTitle() and layoutSubviews() check
  // titleLabel_ for null.
  button->initWithFrameSteps(CGRectZero);
  button->type_ = type;
  button->titleLabel_ = UILabel::init();
  button->titleLabel_->setFont(UIFont::systemFontOfSize(type == UIButtonTypeSystem ? 15 : 17));
  button->titleLabel_->setTextAlignment(NSTextAlignmentCenter);
  button->titleColors_[UIControlStateNormal] =
      type == UIButtonTypeSystem ? UIColor::systemBlueColor() : UIColor::whiteColor();
  button->addSubview(button->titleLabel_);
  button->updateTitle();
  return button;
}

void UIButton::setTitleForState(std::optional<std::string> title, unsigned state) {
  if (title) {
    // An empty string is stored and hides the normal title for this state; passing no title erases
    // the entry and brings the fallback back.
    titles_[state] = std::move(*title);
  } else {
    titles_.erase(state);
  }
  updateTitle();
}

std::optional<std::string> UIButton::titleForState(unsigned state) const {
  auto it = titles_.find(state);
  // The state is looked up as a whole: highlighted and selected together fall back to normal, not
  // to the highlighted entry.
  if (it == titles_.end()) it = titles_.find(UIControlStateNormal);
  if (it == titles_.end()) return std::nullopt;
  return it->second;
}

void UIButton::setImageForState(std::shared_ptr<UIImage> image, unsigned state) {
  if (image) {
    images_[state] = std::move(image);
  } else {
    images_.erase(state);
  }
  // Made on the first image only, and kept from then on even if the images are removed.
  if (!imageView_ && !images_.empty()) {
    imageView_ = UIImageView::init();
    imageView_->setContentMode(UIViewContentModeScaleAspectFit);
    addSubview(imageView_);
  }
  updateTitle();
}

std::shared_ptr<UIImage> UIButton::imageForState(unsigned state) const {
  auto it = images_.find(state);
  if (it == images_.end()) it = images_.find(UIControlStateNormal);
  return it == images_.end() ? nullptr : it->second;
}

void UIButton::setTitleColorForState(UIColor color, unsigned state) {
  titleColors_[state] = color;
  updateTitle();
}

UIColor UIButton::titleColorForState(unsigned state) const {
  return resolvedColor(storedTitleColorForState(state));
}

// Returns the color unresolved, so a dynamic color can still follow the appearance;
// titleColorForState() resolves it for callers.
UIColor UIButton::storedTitleColorForState(unsigned state) const {
  auto it = titleColors_.find(state);
  if (it == titleColors_.end()) it = titleColors_.find(UIControlStateNormal);
  return it == titleColors_.end() ? UIColor::labelColor() : it->second;
}

void UIButton::setHighlighted(bool highlighted) {
  // The base class goes first, because updateTitle() reads the highlighted state.
  UIControl::setHighlighted(highlighted);
  updateTitle();
}

void UIButton::updateTitle() {
  if (!titleLabel_) return;
  if (imageView_) imageView_->setImage(currentImage());
  titleLabel_->setText(currentTitle().value_or(""));
  // The label resolves a dynamic colour itself, for whatever appearance it shows in.
  UIColor color = storedTitleColorForState(state());
  // Only system buttons dim while pressed, and this applies to a color set for the highlighted
  // state too.
  if (type_ == UIButtonTypeSystem && isHighlighted()) color = color.colorWithAlphaComponent(0.2);
  titleLabel_->setTextColor(color);
  invalidateIntrinsicContentSize();
  // Needed besides the size invalidation: a new title must be centered again even if the button's
  // own frame stays the same.
  setNeedsLayout();
}

CGSize UIButton::intrinsicContentSize() const {
  CGSize text = titleLabel_ ? titleLabel_->intrinsicContentSize() : CGSizeZero;
  auto image = currentImage();
  if (!image) return CGSizeMake(text.width, text.height + 2 * kVerticalPadding);
  // An image button is as tall as its image, or as its title where that is taller.
  double textHeight = text.height > 0 ? text.height + 2 * kVerticalPadding : 0;
  // Widths add up with no gap. A zero text height gets no padding, so with zero text width a 24 x
  // 24 image gives exactly 24 x 24.
  return CGSizeMake(text.width + image->size().width, std::max(textHeight, image->size().height));
}

CGSize UIButton::sizeThatFits(CGSize) const {
  return intrinsicContentSize();
}

void UIButton::layoutSubviews() {
  UIControl::layoutSubviews();
  if (!titleLabel_) return;
  CGSize text = titleLabel_->intrinsicContentSize();
  auto image = currentImage();
  CGSize picture = image ? image->size() : CGSizeZero;
  CGRect b = bounds();
  // With 100 points of width, a 20 wide image and a 40 wide title, left is 20: the image spans 20
  // to 40 and the title 40 to 80. Content wider than the button makes left negative and overhangs
  // both sides equally.
  double left = (b.size.width - text.width - picture.width) / 2;
  if (imageView_) {
    imageView_->setFrame(
        CGRectMake(left, (b.size.height - picture.height) / 2, picture.width, picture.height));
  }
  titleLabel_->setFrame(
      CGRectMake(left + picture.width, (b.size.height - text.height) / 2, text.width, text.height));
}

std::optional<std::string> UIButton::defaultAccessibilityLabel() const {
  auto title = currentTitle();
  // An empty title counts as no label, so an image-only button needs a label set explicitly to be
  // announced by name.
  if (!title || title->empty()) return std::nullopt;
  return title;
}

uint64_t UIButton::defaultAccessibilityTraits() const {
  // Built from isEnabled() on each call, so no stored trait has to be kept up to date.
  return UIAccessibilityTraitButton | (isEnabled() ? 0 : UIAccessibilityTraitNotEnabled);
}
