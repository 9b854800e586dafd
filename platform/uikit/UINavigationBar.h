#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIView.h"

class UIButton;
class UILabel;
class UINavigationItem;

// The bar at the top of a navigation stack. It shows one navigation item: its title in the
// middle, its right bar button on the right, and on the left either the item's left bar button
// or, when there is a controller to go back to, the back control. It follows the item's
// changes as they happen.
class UINavigationBar final : public UIView {
 public:
  static std::shared_ptr<UINavigationBar> initWithFrame(CGRect frame);
  ~UINavigationBar() override;

  // The bar's height for every navigation controller (44 by default); tests set others.
  static double barHeight();
  static void setBarHeight(double height);

  // Shows the item; a back title means the back control is offered.
  void showItem(const std::shared_ptr<UINavigationItem>& item, std::optional<std::string> backTitle,
                std::function<void()> backAction);
  std::shared_ptr<UINavigationItem> item() const { return item_; }

  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  // The left control: the back control or the left item's button; hidden when neither.
  std::shared_ptr<UIButton> leftButton() const { return leftButton_; }
  std::shared_ptr<UIButton> rightButton() const { return rightButton_; }
  bool showsBackControl() const;

  void layoutSubviews() override;

 private:
  UINavigationBar() = default;
  void refresh();
  void leftTapped();
  void rightTapped();

  std::shared_ptr<UINavigationItem> item_;
  uint64_t itemListener_ = 0;
  std::optional<std::string> backTitle_;
  std::function<void()> backAction_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIButton> leftButton_;
  std::shared_ptr<UIButton> rightButton_;
};
