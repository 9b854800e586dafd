/*
 * Holds what a navigation bar shows for one controller and reports changes to listeners. Each
 * setter stores its value and then calls changed(), without comparing, so setting an equal value
 * notifies too.
 */
#include "platform/uikit/UINavigationItem.h"

#include <algorithm>

#include "platform/uikit/UIBarButtonItem.h"

std::shared_ptr<UINavigationItem> UINavigationItem::initWithTitle(std::string title) {
  std::shared_ptr<UINavigationItem> item(new UINavigationItem());
  item->title_ = std::move(title);
  return item;
}

void UINavigationItem::setTitle(std::string title) {
  title_ = std::move(title);
  changed();
}

void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
  leftBarButtonItem_ = std::move(item);
  changed();
}

void UINavigationItem::setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
  rightBarButtonItem_ = std::move(item);
  changed();
}

void UINavigationItem::setHidesBackButton(bool hides) {
  hidesBackButton_ = hides;
  changed();
}

uint64_t UINavigationItem::addChangeListener(std::function<void()> listener) {
  // Handles count up, so one that was removed does not come to name a later listener.
  uint64_t handle = nextHandle_++;
  listeners_.emplace_back(handle, std::move(listener));
  return handle;
}

void UINavigationItem::removeChangeListener(uint64_t handle) {
  std::erase_if(listeners_, [handle](const auto& entry) { return entry.first == handle; });
}

void UINavigationItem::changed() {
  // Runs over a copy, as a listener may add or remove entries; one removed during the round is
  // still called in it.
  auto listeners = listeners_;
  for (auto& [handle, listener] : listeners)
    listener();
}
