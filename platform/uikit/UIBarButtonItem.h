#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSObject.h"

enum UIBarButtonSystemItem : int {
  UIBarButtonSystemItemDone = 0,
  UIBarButtonSystemItemCancel = 1,
  UIBarButtonSystemItemEdit = 2,
  UIBarButtonSystemItemSave = 3,
  UIBarButtonSystemItemAdd = 4,
  UIBarButtonSystemItemSearch = 12,
};

// A button of a navigation bar. The target is not owned: its action runs while it lives.
class UIBarButtonItem final : public NSObject {
 public:
  template <class T>
  static std::shared_ptr<UIBarButtonItem> initWithBarButtonSystemItemTargetAction(
      UIBarButtonSystemItem systemItem, const std::shared_ptr<T>& target, void (T::*action)()) {
    std::weak_ptr<T> weakTarget = target;
    return make(systemItem, std::nullopt, [weakTarget, action] {
      if (auto strong = weakTarget.lock()) ((*strong).*action)();
    });
  }
  template <class T>
  static std::shared_ptr<UIBarButtonItem> initWithTitleTargetAction(
      std::string title, const std::shared_ptr<T>& target, void (T::*action)()) {
    std::weak_ptr<T> weakTarget = target;
    return make(std::nullopt, std::move(title), [weakTarget, action] {
      if (auto strong = weakTarget.lock()) ((*strong).*action)();
    });
  }

  std::optional<UIBarButtonSystemItem> systemItem() const { return systemItem_; }
  // The title shown: the given one, or the system item's ("Cancel", "Search", ...) in the
  // user's language.
  std::string title() const;
  // The label set, else what the item shows (the add item's is "Add"); none for an empty title.
  std::optional<std::string> accessibilityLabel() const;
  void setAccessibilityLabel(std::optional<std::string> label) {
    accessibilityLabel_ = std::move(label);
  }
  const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
  void setAccessibilityIdentifier(std::string identifier) {
    accessibilityIdentifier_ = std::move(identifier);
  }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  // Runs the action, as a tap on the item's button does.
  void performAction();

 private:
  static std::shared_ptr<UIBarButtonItem> make(std::optional<UIBarButtonSystemItem> systemItem,
                                               std::optional<std::string> title,
                                               std::function<void()> action);
  UIBarButtonItem() = default;

  std::optional<UIBarButtonSystemItem> systemItem_;
  std::optional<std::string> title_;
  std::function<void()> action_;
  std::optional<std::string> accessibilityLabel_;
  std::string accessibilityIdentifier_;
  bool enabled_ = true;
};
