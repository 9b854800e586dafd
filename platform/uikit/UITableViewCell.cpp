#include "platform/uikit/UITableViewCell.h"

#include <algorithm>

std::shared_ptr<UITableViewCell> UITableViewCell::initWithStyleReuseIdentifier(
    UITableViewCellStyle style, std::string reuseIdentifier) {
  std::shared_ptr<UITableViewCell> cell(new UITableViewCell());
  cell->initWithStyleReuseIdentifierSteps(style, std::move(reuseIdentifier));
  return cell;
}

void UITableViewCell::initWithStyleReuseIdentifierSteps(UITableViewCellStyle style,
                                                        std::string reuseIdentifier) {
  initWithFrameSteps(CGRectMake(0, 0, kDefaultWidth, kDefaultHeight));
  style_ = style;
  reuseIdentifier_ = std::move(reuseIdentifier);
  setBackgroundColor(UIColor::whiteColor());
  contentView_ = UIView::initWithFrame(bounds());
  contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                    UIViewAutoresizingFlexibleHeight);
  addSubview(contentView_);
}

std::shared_ptr<UILabel> UITableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = UILabel::init();
    if (contentView_) contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

void UITableViewCell::setSelectedAnimated(bool selected, bool) {
  selected_ = selected;
}

void UITableViewCell::setHighlightedAnimated(bool highlighted, bool) {
  highlighted_ = highlighted;
}

void UITableViewCell::prepareForReuse() {
  setHighlightedAnimated(false, false);
  setSelectedAnimated(false, false);
}

void UITableViewCell::layoutSubviews() {
  UIView::layoutSubviews();
  // A subclass that skipped the initialiser's steps has no content view to lay out.
  if (!contentView_) return;
  contentView_->setFrame(CGRectMake(0, 0, bounds().size.width, bounds().size.height));
  if (textLabel_) {
    CGSize size = contentView_->bounds().size;
    textLabel_->setFrame(
        CGRectMake(kTextInset, 0, std::max(0.0, size.width - 2 * kTextInset), size.height));
  }
}
