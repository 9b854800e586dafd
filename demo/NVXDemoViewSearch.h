#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

// The first view of the class in the tree (the root included), depth first, back to front;
// hidden subtrees are skipped unless asked for.
template <class T>
std::shared_ptr<T> NVXDemoFindView(const std::shared_ptr<UIView>& root,
                                   bool includeHidden = false) {
  return UIViewFindViewOfClass<T>(root, includeHidden);
}
