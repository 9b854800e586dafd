/*
 * Stores a label's plain text, optional attributed text, font and line limit, and derives its
 * natural size and accessibility from them. Measuring happens on each request and nothing is
 * cached here; setters that alter a measured value invalidate the intrinsic size. The attributed
 * text takes no part in measuring.
 */
#include "platform/uikit/UILabel.h"

#include "platform/uikit/UIAccessibility.h"
#include "platform/uikit/UITextMeasure.h"

UILabel::UILabel() {
  setUserInteractionEnabled(false);
}

std::shared_ptr<UILabel> UILabel::init() {
  return initWithFrame(CGRectZero);
}

std::shared_ptr<UILabel> UILabel::initWithFrame(CGRect frame) {
  std::shared_ptr<UILabel> label(new UILabel());
  label->initWithFrameSteps(frame);
  return label;
}

void UILabel::setText(std::string text) {
  // Dropped before the equality test, so that setting the same plain text still removes the runs.
  attributedText_.reset();
  if (text == text_) return;
  text_ = std::move(text);
  invalidateIntrinsicContentSize();
}

void UILabel::setAttributedText(std::shared_ptr<const NSAttributedString> text) {
  std::string plain = text ? text->string() : std::string();
  attributedText_ = std::move(text);
  // New runs over the same characters leave the measured size as it was.
  if (plain == text_) return;
  text_ = std::move(plain);
  invalidateIntrinsicContentSize();
}

void UILabel::setFont(UIFont font) {
  if (font == font_) return;
  font_ = font;
  invalidateIntrinsicContentSize();
}

void UILabel::setNumberOfLines(int lines) {
  numberOfLines_ = lines < 0 ? 0 : lines;
  invalidateIntrinsicContentSize();
}

CGSize UILabel::intrinsicContentSize() const {
  std::string shown = text_;
  // A single line cannot break, so "a\nb" is measured as "a b".
  if (numberOfLines_ == 1) {
    for (auto& c : shown) {
      if (c == '\n') c = ' ';
    }
  }
  return UITextMeasure(shown, font_);
}

CGSize UILabel::sizeThatFits(CGSize) const {
  return intrinsicContentSize();
}

std::optional<std::string> UILabel::defaultAccessibilityLabel() const {
  if (text_.empty()) return std::nullopt;
  return text_;
}

uint64_t UILabel::defaultAccessibilityTraits() const {
  return UIAccessibilityTraitStaticText;
}
