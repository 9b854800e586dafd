#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

enum UITableViewCellStyle : int {
  UITableViewCellStyleDefault = 0,
  UITableViewCellStyleValue1 = 1,
  UITableViewCellStyleValue2 = 2,
  UITableViewCellStyleSubtitle = 3,
};

enum UITableViewCellSelectionStyle : int {
  UITableViewCellSelectionStyleNone = 0,
  UITableViewCellSelectionStyleBlue = 1,
  UITableViewCellSelectionStyleGray = 2,
  UITableViewCellSelectionStyleDefault = 3,
};

// One row of a table. Its subviews go into the content view, which always covers the cell.
// A new cell is 320 x 44 points, the platform's default row, with a white background.
class UITableViewCell : public UIView {
 public:
  static constexpr double kDefaultHeight = 44;
  static constexpr double kDefaultWidth = 320;
  // The text label's distance from the content view's sides.
  static constexpr double kTextInset = 16;

  static std::shared_ptr<UITableViewCell> initWithStyleReuseIdentifier(UITableViewCellStyle style,
                                                                       std::string reuseIdentifier);

  UITableViewCellStyle style() const { return style_; }
  // The identifier of the reuse queue the cell goes to when it leaves a table; a cell without
  // one is not reused.
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  std::shared_ptr<UIView> contentView() const { return contentView_; }
  // Made on first use, in the content view.
  std::shared_ptr<UILabel> textLabel();

  // How the cell shows that it is touched or selected; a table highlights and marks as
  // selected only cells whose style is not none.
  UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(UITableViewCellSelectionStyle style) { selectionStyle_ = style; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { setSelectedAnimated(selected, false); }
  virtual void setSelectedAnimated(bool selected, bool animated);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { setHighlightedAnimated(highlighted, false); }
  virtual void setHighlightedAnimated(bool highlighted, bool animated);

  // Called when the cell leaves its table for the reuse queue: the base clears the selection
  // and the highlight. Subclasses reset their own state and call the base.
  virtual void prepareForReuse();

  void layoutSubviews() override;

 protected:
  UITableViewCell() = default;
  // The initialiser's steps: subclasses' factories call this first.
  void initWithStyleReuseIdentifierSteps(UITableViewCellStyle style, std::string reuseIdentifier);
  // A row reads as the texts of its shown labels, joined by ", ", unless it holds a control
  // (a button, a field): then the reader visits its parts instead.
  bool defaultIsAccessibilityElement() const override;
  std::optional<std::string> defaultAccessibilityLabel() const override;
  uint64_t defaultAccessibilityTraits() const override;

 private:
  UITableViewCellStyle style_ = UITableViewCellStyleDefault;
  std::string reuseIdentifier_;
  std::shared_ptr<UIView> contentView_;
  std::shared_ptr<UILabel> textLabel_;
  UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyleDefault;
  bool selected_ = false;
  bool highlighted_ = false;
};
