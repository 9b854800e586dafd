/*
 * Builds a table row around a content view that fills it, and describes the row to accessibility.
 * Creation makes the content view; the text label comes later, on first request, and gets its
 * frame in the layout pass requested then. Selection and highlight are plain flags, and reuse
 * clears them through the same virtual setters. The accessibility label is gathered from the
 * current view tree at each call, so it follows label changes without any update step.
 */
#include "platform/uikit/UITableViewCell.h"

#include <algorithm>

#include "platform/uikit/UIAccessibility.h"
#include "platform/uikit/UIControl.h"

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
  setBackgroundColor(UIColor::systemBackgroundColor());
  // Takes its size from bounds(), so the frame must be set first: 320 x 44 here.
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
  // Goes through the virtual setters, so a subclass that overrides them sees the reset too.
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
    // A width of 320 leaves 320 - 32 = 288 for the label; below 32 the difference turns negative
    // and is held at 0.
    textLabel_->setFrame(
        CGRectMake(kTextInset, 0, std::max(0.0, size.width - 2 * kTextInset), size.height));
  }
}

namespace {

bool holdsControl(const UIView& view) {
  for (const auto& child : view.subviews()) {
    // Skips the whole subtree, so a control inside a hidden view does not count.
    if (child->isHidden()) continue;
    if (dynamic_cast<const UIControl*>(child.get()) || holdsControl(*child)) return true;
  }
  return false;
}

// Walks depth first in subview order. One string is shared by all levels, so separators stay right
// across nesting: "Title", an empty label and a nested "Detail" give "Title, Detail". A label's
// own subviews are not visited.
void appendLabelTexts(const UIView& view, std::string& out) {
  for (const auto& child : view.subviews()) {
    if (child->isHidden() || child->alpha() < 0.01) continue;
    if (auto label = dynamic_cast<const UILabel*>(child.get())) {
      auto text = label->accessibilityLabel();
      if (!text || text->empty()) continue;
      if (!out.empty()) out += ", ";
      out += *text;
    } else {
      appendLabelTexts(*child, out);
    }
  }
}

}  // namespace

bool UITableViewCell::defaultIsAccessibilityElement() const {
  return !holdsControl(*this);
}

std::optional<std::string> UITableViewCell::defaultAccessibilityLabel() const {
  std::string text;
  appendLabelTexts(*this, text);
  if (text.empty()) return std::nullopt;
  return text;
}

uint64_t UITableViewCell::defaultAccessibilityTraits() const {
  return selected_ ? UIAccessibilityTraitSelected : UIAccessibilityTraitNone;
}
