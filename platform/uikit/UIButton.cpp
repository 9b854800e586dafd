#include "platform/uikit/UIButton.h"

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
  std::shared_ptr<UIButton> button(new UIButton());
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
    titles_[state] = std::move(*title);
  } else {
    titles_.erase(state);
  }
  updateTitle();
}

std::optional<std::string> UIButton::titleForState(unsigned state) const {
  auto it = titles_.find(state);
  if (it == titles_.end()) it = titles_.find(UIControlStateNormal);
  if (it == titles_.end()) return std::nullopt;
  return it->second;
}

void UIButton::setTitleColorForState(UIColor color, unsigned state) {
  titleColors_[state] = color;
  updateTitle();
}

UIColor UIButton::titleColorForState(unsigned state) const {
  auto it = titleColors_.find(state);
  if (it == titleColors_.end()) it = titleColors_.find(UIControlStateNormal);
  return it == titleColors_.end() ? UIColor::blackColor() : it->second;
}

void UIButton::setHighlighted(bool highlighted) {
  UIControl::setHighlighted(highlighted);
  updateTitle();
}

void UIButton::updateTitle() {
  if (!titleLabel_) return;
  titleLabel_->setText(currentTitle().value_or(""));
  UIColor color = titleColorForState(state());
  if (type_ == UIButtonTypeSystem && isHighlighted()) color = color.colorWithAlphaComponent(0.2);
  titleLabel_->setTextColor(color);
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

CGSize UIButton::intrinsicContentSize() const {
  CGSize text = titleLabel_ ? titleLabel_->intrinsicContentSize() : CGSizeZero;
  return CGSizeMake(text.width, text.height + 2 * kVerticalPadding);
}

CGSize UIButton::sizeThatFits(CGSize) const {
  return intrinsicContentSize();
}

void UIButton::layoutSubviews() {
  UIControl::layoutSubviews();
  if (!titleLabel_) return;
  CGSize text = titleLabel_->intrinsicContentSize();
  CGRect b = bounds();
  titleLabel_->setFrame(CGRectMake((b.size.width - text.width) / 2,
                                   (b.size.height - text.height) / 2, text.width, text.height));
}
