#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

// The first view of the class in the tree (the root included), depth first, back to front;
// hidden subtrees are skipped unless asked for.
template <class T>
std::shared_ptr<T> NVXDemoFindView(const std::shared_ptr<UIView>& root,
                                   bool includeHidden = false) {
  if (!root || (!includeHidden && root->isHidden())) return nullptr;
  if (auto match = std::dynamic_pointer_cast<T>(root)) return match;
  for (const auto& child : root->subviews()) {
    if (auto found = NVXDemoFindView<T>(child, includeHidden)) return found;
  }
  return nullptr;
}
