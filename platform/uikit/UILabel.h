#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSAttributedString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIView.h"

enum NSTextAlignment : int {
  NSTextAlignmentLeft = 0,
  NSTextAlignmentCenter = 1,
  NSTextAlignmentRight = 2,
};

// A read-only text. Its natural size is the measured size of its text in its font.
class UILabel : public UIView {
 public:
  static std::shared_ptr<UILabel> init();
  static std::shared_ptr<UILabel> initWithFrame(CGRect frame);

  const std::string& text() const { return text_; }
  // Replaces an attributed text.
  void setText(std::string text);
  // The text with runs in other fonts or colours (a search match in bold); its plain text
  // becomes the label's text. Null after setText.
  const std::shared_ptr<const NSAttributedString>& attributedText() const {
    return attributedText_;
  }
  void setAttributedText(std::shared_ptr<const NSAttributedString> text);
  UIFont font() const { return font_; }
  void setFont(UIFont font);
  // Resolved for the label's traits; the default is the label colour, black in the light.
  UIColor textColor() const { return resolvedColor(textColor_); }
  void setTextColor(UIColor color) { textColor_ = color; }
  NSTextAlignment textAlignment() const { return textAlignment_; }
  void setTextAlignment(NSTextAlignment alignment) { textAlignment_ = alignment; }
  // 0 means as many lines as the text has.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);

  CGSize intrinsicContentSize() const override;
  CGSize sizeThatFits(CGSize size) const override;

 protected:
  UILabel();
  bool defaultIsAccessibilityElement() const override { return !text_.empty(); }
  std::optional<std::string> defaultAccessibilityLabel() const override;
  uint64_t defaultAccessibilityTraits() const override;

 private:
  std::string text_;
  std::shared_ptr<const NSAttributedString> attributedText_;
  UIFont font_ = UIFont::systemFontOfSize(17);
  UIColor textColor_ = UIColor::labelColor();
  NSTextAlignment textAlignment_ = NSTextAlignmentLeft;
  int numberOfLines_ = 1;
};
