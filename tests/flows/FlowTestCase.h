#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TouchGenerator.h"
#include "tests/support/picker/PickerTestCase.h"

// End-to-end flows: an application asks for a place and a user answers through the window's
// touches only, against the scripted places backend.
class FlowTestCase : public PickerTestCase {
 protected:
  template <class T>
  static std::shared_ptr<T> findView(const std::shared_ptr<UIView>& root) {
    return UIViewFindViewOfClass<T>(root);
  }
  // The first view, depth first, whose accessibility label is the text.
  static std::shared_ptr<UIView> viewWithAccessibilityLabel(const std::shared_ptr<UIView>& root,
                                                            const std::string& label) {
    if (root->accessibilityLabel() == std::optional<std::string>(label)) return root;
    for (const auto& child : root->subviews()) {
      if (auto found = viewWithAccessibilityLabel(child, label)) return found;
    }
    return nullptr;
  }
  static std::shared_ptr<UIWindow> keyWindow() {
    return UIApplication::sharedApplication()->keyWindow();
  }
  // The picker's result list: the table that lies over the map.
  static std::shared_ptr<UITableView> resultList(const std::shared_ptr<UIWindow>& window) {
    return findView<UITableView>(window);
  }
  // Taps a row of a table through the window, where the row is now on screen.
  static void tapRow(TouchGenerator& touches, UITableView& table, int64_t row, int64_t section) {
    NSRunLoop::mainRunLoop().runUntilIdle();
    CGRect rect = table.rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, section));
    CGPoint middle = CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));
    touches.tap(table.convertPointToView(middle, nullptr));
  }
  // A pan of the open map above the list, held before lifting.
  static void panMap(TouchGenerator& touches) {
    touches.drag(CGPointMake(195, 300), CGPointMake(150, 380), 0.3, 10, true);
  }
};
