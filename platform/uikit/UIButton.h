#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UILabel.h"

enum UIButtonType : int {
  UIButtonTypeCustom = 0,
  UIButtonTypeSystem = 1,
};

// A control with a title label; fires its touch-up-inside actions when tapped.
class UIButton : public UIControl {
 public:
  static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);

  UIButtonType buttonType() const { return type_; }
  void setTitleForState(std::optional<std::string> title, unsigned state);
  // The title for the state, falling back to the normal state's.
  std::optional<std::string> titleForState(unsigned state) const;
  std::optional<std::string> currentTitle() const { return titleForState(state()); }
  void setTitleColorForState(UIColor color, unsigned state);
  UIColor titleColorForState(unsigned state) const;
  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }

  CGSize intrinsicContentSize() const override;
  CGSize sizeThatFits(CGSize size) const override;
  void layoutSubviews() override;

  // Space around the title, as the platform's system buttons keep it.
  static constexpr double kVerticalPadding = 6;

 protected:
  UIButton() = default;
  void setHighlighted(bool highlighted) override;

 private:
  void updateTitle();

  UIButtonType type_ = UIButtonTypeCustom;
  std::shared_ptr<UILabel> titleLabel_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, UIColor> titleColors_;
};
