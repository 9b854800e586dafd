#include "platform/uikit/UIBarButtonItem.h"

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
  if (title_) return *title_;
  if (!systemItem_) return "";
  switch (*systemItem_) {
    case UIBarButtonSystemItemDone:
      return "Done";
    case UIBarButtonSystemItemCancel:
      return "Cancel";
    case UIBarButtonSystemItemEdit:
      return "Edit";
    case UIBarButtonSystemItemSave:
      return "Save";
    case UIBarButtonSystemItemAdd:
      return "+";
    case UIBarButtonSystemItemSearch:
      return "Search";
  }
  return "";
}

void UIBarButtonItem::performAction() {
  if (!enabled_ || !action_) return;
  auto keep = shared_from_this();
  auto action = action_;
  action();
}
