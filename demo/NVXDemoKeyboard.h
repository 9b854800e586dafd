#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSIndexPath.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIAccessibility.h"

class NVXDemoPickerSession;
class UITableView;
class UIView;

// The keys the demo's window gives the picker.
enum class NVXDemoKey { Up, Down, Left, Right, Tab, BackTab, Return, ZoomIn, ZoomOut };

// What the window has to do for a key: the keyboard itself moves the focus and activates what
// it is on; panning and zooming the map take touches over time, which the window plays.
struct NVXDemoKeyAction {
  bool handled = false;
  CGPoint pan = CGPointZero;  // how far to drag the open map, in points
  int zoomSteps = 0;          // +1 zooms in one step, -1 out
};

// Keyboard focus for the demo's window, over what a screen reader finds on screen
// (UIAccessibility.h): Tab and Shift-Tab go through the navigation bar's buttons, the map, its
// markers and button, the search field and the list's rows in reading order; Up and Down go from
// row to row (scrolling the row into view), and from a search field to its first result; Return
// activates the focused row or button as a tap does. Arrows pan the map while it, or nothing, has
// the focus, and + and - zoom it while it shows. Main thread only.
class NVXDemoKeyboard {
 public:
  // How far one arrow press drags the map.
  static constexpr double kPanStep = 80;

  explicit NVXDemoKeyboard(NVXDemoPickerSession& session) : session_(session) {}

  NVXDemoKeyAction press(NVXDemoKey key);

  // What the focus is on, while it is on screen; none after the screen changed under it.
  std::optional<UIAccessibilityItem> focusedItem();
  // "Button 'Search'", "map", or "none", for progress lines and tests.
  std::string describeFocus();

 private:
  // The focus: the map, a view or element read by its label, or a row by its index path (cells
  // are reused as the table scrolls).
  struct Focus {
    enum class Kind { Map, Item, Row } kind = Kind::Item;
    std::weak_ptr<UIView> view;  // the map, the item's view or container, the row's table
    std::string label;           // an element's label
    bool element = false;        // an element of the view, not the view itself
    NSIndexPath row;
  };

  std::vector<UIAccessibilityItem> focusableItems();
  std::optional<UIAccessibilityItem> itemFor(const Focus& focus);
  Focus focusFor(const UIAccessibilityItem& item) const;
  bool mapShows();
  bool moveAlongTab(int direction);
  // Moves to the next (+1) or previous (-1) readable row of the focused row's table.
  bool moveToRow(int direction);
  bool focusFirstRowOf(const std::shared_ptr<UITableView>& table);
  std::shared_ptr<UITableView> resultsTableOnTop();

  NVXDemoPickerSession& session_;
  std::optional<Focus> focus_;
};
