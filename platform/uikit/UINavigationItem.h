#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"

class UIBarButtonItem;

// What a navigation bar shows for a controller: a title and the bar buttons. A bar that shows
// the item hears of every change.
class UINavigationItem final : public NSObject {
 public:
  static std::shared_ptr<UINavigationItem> initWithTitle(std::string title);

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const { return leftBarButtonItem_; }
  void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
  std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const { return rightBarButtonItem_; }
  void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool hides);

  // A change listener (the bar showing the item); returns a handle for removal.
  uint64_t addChangeListener(std::function<void()> listener);
  void removeChangeListener(uint64_t handle);

 private:
  UINavigationItem() = default;
  void changed();

  std::string title_;
  std::shared_ptr<UIBarButtonItem> leftBarButtonItem_;
  std::shared_ptr<UIBarButtonItem> rightBarButtonItem_;
  bool hidesBackButton_ = false;
  std::vector<std::pair<uint64_t, std::function<void()>>> listeners_;
  uint64_t nextHandle_ = 1;
};
