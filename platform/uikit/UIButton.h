#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImageView.h"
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
  // Resolved for the button's traits.
  UIColor titleColorForState(unsigned state) const;
  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  // An image before the title (or alone, centred); nullptr for none.
  void setImageForState(std::shared_ptr<UIImage> image, unsigned state);
  // The image for the state, falling back to the normal state's.
  std::shared_ptr<UIImage> imageForState(unsigned state) const;
  std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }
  // Made on first use of an image.
  std::shared_ptr<UIImageView> imageView() const { return imageView_; }

  CGSize intrinsicContentSize() const override;
  CGSize sizeThatFits(CGSize size) const override;
  void layoutSubviews() override;

  // Space around the title, as the platform's system buttons keep it.
  static constexpr double kVerticalPadding = 6;

 protected:
  UIButton() = default;
  void setHighlighted(bool highlighted) override;
  bool defaultIsAccessibilityElement() const override { return true; }
  std::optional<std::string> defaultAccessibilityLabel() const override;
  uint64_t defaultAccessibilityTraits() const override;

 private:
  void updateTitle();
  // The colour as set, dynamic or not, falling back to the normal state's.
  UIColor storedTitleColorForState(unsigned state) const;

  UIButtonType type_ = UIButtonTypeCustom;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIImageView> imageView_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, std::shared_ptr<UIImage>> images_;
  std::map<unsigned, UIColor> titleColors_;
};
