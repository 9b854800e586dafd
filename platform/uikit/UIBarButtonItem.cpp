/*
 * Builds bar button items from either a system item or a title, and works out what each one shows,
 * how it is read aloud and what runs on a tap. Both public factories go through make(), wrapping
 * the target in a closure.
 */
#include "platform/uikit/UIBarButtonItem.h"

#include "platform/uikit/UIKitResources.h"

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::make(
    std::optional<UIBarButtonSystemItem> systemItem, std::optional<std::string> title,
    std::function<void()> action) {
  std::shared_ptr<UIBarButtonItem> item(new UIBarButtonItem());
  item->systemItem_ = systemItem;
  item->title_ = std::move(title);
  item->action_ = std::move(action);
  return item;
}

std::string UIBarButtonItem::title() const {
  // A given title wins even when it is empty; the system item is consulted only without one.
  if (title_) return *title_;
  if (!systemItem_) return "";
  switch (*systemItem_) {
    case UIBarButtonSystemItemDone:
      return UIKitResources::localizedString("Done");
    case UIBarButtonSystemItemCancel:
      return UIKitResources::localizedString("Cancel");
    case UIBarButtonSystemItemEdit:
      return UIKitResources::localizedString("Edit");
    case UIBarButtonSystemItemSave:
      return UIKitResources::localizedString("Save");
    case UIBarButtonSystemItemAdd:
      return "+";
    case UIBarButtonSystemItemSearch:
      return UIKitResources::localizedString("Search");
  }
  return "";
}

std::optional<std::string> UIBarButtonItem::accessibilityLabel() const {
  if (accessibilityLabel_) return accessibilityLabel_;
  // title() would give "+" here, so the add item gets a spoken word instead.
  if (!title_ && systemItem_ == UIBarButtonSystemItemAdd)
    return UIKitResources::localizedString("Add");
  std::string shown = title();
  return shown.empty() ? std::nullopt : std::optional<std::string>(shown);
}

void UIBarButtonItem::performAction() {
  if (!enabled_ || !action_) return;
  // The action may release the last other reference to this item, so the item and a copy of its
  // closure are held until the call returns.
  auto keep = shared_from_this();
  auto action = action_;
  action();
}
