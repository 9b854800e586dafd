#pragma once

#include <memory>
#include <string>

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
  void setText(std::string text);
  UIFont font() const { return font_; }
  void setFont(UIFont font);
  UIColor textColor() const { return textColor_; }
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

 private:
  std::string text_;
  UIFont font_ = UIFont::systemFontOfSize(17);
  UIColor textColor_ = UIColor::blackColor();
  NSTextAlignment textAlignment_ = NSTextAlignmentLeft;
  int numberOfLines_ = 1;
};
