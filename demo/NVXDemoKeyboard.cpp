/*
 * Keeps a focus over the accessibility items of the session's window and turns keys into focus
 * moves, activations or requests. The focus is stored as a description (the map, a row's index
 * path or an item), which focusFor makes from an item and itemFor resolves again. press resolves
 * it before handling a key, so a focus whose target has left the screen is dropped first. Pans and
 * zooms are only returned in the action, for the caller to play.
 */
#include "demo/NVXDemoKeyboard.h"

#include "demo/NVXDemoPickerSession.h"
#include "placepicker/VorlenPlacePicker.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"
#include "sdk/places/NVXAutocompleteViewController.h"

namespace {

// How many rows a move may skip looking for one that reads as something (spacer rows do not).
constexpr int kMaxSkippedRows = 50;

// Climbs the superviews to the nearest table; nullptr when there is none.
std::shared_ptr<UITableView> tableOfCell(const UIView& cell) {
  for (auto view = cell.superview(); view; view = view->superview()) {
    if (auto table = std::dynamic_pointer_cast<UITableView>(view)) return table;
  }
  return nullptr;
}

// Describes a whole view: its frame converted to window coordinates (the null target view), that
// frame's centre as the point, and no element, which is how the rest of the code tells a view from
// an element inside one.
UIAccessibilityItem itemForView(const std::shared_ptr<UIView>& view, std::string label) {
  CGRect frame = view->convertRectToView(view->bounds(), nullptr);
  return {std::move(label),
          view->accessibilityValue(),
          view->accessibilityHint(),
          view->accessibilityTraits(),
          frame,
          CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)),
          view,
          nullptr};
}

// Accepts a null cell, since a table has no cell for a row that is not on screen.
bool readsAsSomething(const std::shared_ptr<UITableViewCell>& cell) {
  if (!cell || cell->isHidden() || !cell->isAccessibilityElement()) return false;
  auto label = cell->accessibilityLabel();
  return label && !label->empty();
}

// The next index path in reading order, across sections; none past either end.
std::optional<NSIndexPath> step(UITableView& table, NSIndexPath path, int direction) {
  int64_t sections = table.numberOfSections();
  int64_t section = path.section(), row = path.row() + direction;
  while (section >= 0 && section < sections) {
    int64_t rows = table.numberOfRowsInSection(section);
    if (row >= 0 && row < rows) return NSIndexPath::indexPathForRowInSection(row, section);
    section += direction;
    if (section < 0 || section >= sections) break;
    // Entering a section backwards starts at its last row. From row 0 of section 2, direction -1
    // gives row -1, so section 1 with 3 rows is entered at row 2. An empty section gives row -1
    // again, fails the range test and is passed over.
    row = direction > 0 ? 0 : table.numberOfRowsInSection(section) - 1;
  }
  return std::nullopt;
}

}  // namespace

bool NVXDemoKeyboard::mapShows() {
  auto map = session_.map();
  return map && session_.screenIsOnTop() && map->window() && !map->isHidden();
}

std::shared_ptr<UITableView> NVXDemoKeyboard::resultsTableOnTop() {
  auto navigation = session_.navigation();
  auto search = navigation ? std::dynamic_pointer_cast<NVXAutocompleteViewController>(
                                 navigation->topViewController())
                           : nullptr;
  return search ? search->resultsTable() : nullptr;
}

std::vector<UIAccessibilityItem> NVXDemoKeyboard::focusableItems() {
  std::vector<UIAccessibilityItem> items;
  auto window = session_.window();
  if (!window) return items;
  auto map = mapShows() ? session_.map() : nullptr;
  for (auto& item : UIAccessibilityItemsInView(window)) {
    // The map is a stop of its own (arrows pan it), before its markers.
    if (map && item.view && item.view->isDescendantOfView(map.get())) {
      items.push_back(itemForView(map, "map"));
      // Cleared so that the map is listed once, however many items lie in it. A map still set
      // after the loop had no item inside it and becomes the last stop.
      map.reset();
    }
    bool row = !item.element && std::dynamic_pointer_cast<UITableViewCell>(item.view);
    if (row || item.traits & (UIAccessibilityTraitButton | UIAccessibilityTraitSearchField))
      items.push_back(std::move(item));
  }
  if (map) items.push_back(itemForView(map, "map"));
  return items;
}

NVXDemoKeyboard::Focus NVXDemoKeyboard::focusFor(const UIAccessibilityItem& item) const {
  Focus focus;
  focus.view = item.view;
  if (item.view == session_.map() && !item.element) {
    focus.kind = Focus::Kind::Map;
    return focus;
  }
  if (!item.element) {
    if (auto table = tableOfCell(*item.view);
        table && std::dynamic_pointer_cast<UITableViewCell>(item.view)) {
      // The frame is in the superview's coordinates and the table is asked with it unconverted, so
      // this relies on cells being direct subviews of the table.
      CGRect frame = item.view->frame();
      if (auto path = table->indexPathForRowAtPoint(
              CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)))) {
        focus.kind = Focus::Kind::Row;
        focus.view = table;
        focus.row = *path;
        return focus;
      }
    }
  }
  // A cell for which no index path was found ends up here too and is followed by its view.
  focus.kind = Focus::Kind::Item;
  focus.label = item.label;
  focus.element = item.element != nullptr;
  return focus;
}

std::optional<UIAccessibilityItem> NVXDemoKeyboard::itemFor(const Focus& focus) {
  auto view = focus.view.lock();
  if (!view || !view->window()) return std::nullopt;
  switch (focus.kind) {
    case Focus::Kind::Map:
      if (!mapShows()) return std::nullopt;
      return itemForView(view, "map");
    case Focus::Kind::Row: {
      auto table = std::dynamic_pointer_cast<UITableView>(view);
      // Looked up afresh by index path, because a reused cell may by now show another row. A row
      // scrolled off screen has no cell and loses the focus.
      auto cell = table ? table->cellForRowAtIndexPath(focus.row) : nullptr;
      if (!readsAsSomething(cell) || !cell->window()) return std::nullopt;
      return itemForView(cell, *cell->accessibilityLabel());
    }
    case Focus::Kind::Item:
      for (auto& item : focusableItems()) {
        bool element = item.element != nullptr;
        // A view is matched by identity alone. Elements share their container view, so they need
        // the label as well; of two with the same label the first wins.
        if (item.view == view && element == focus.element &&
            (!element || item.label == focus.label))
          return item;
      }
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<UIAccessibilityItem> NVXDemoKeyboard::focusedItem() {
  if (!focus_) return std::nullopt;
  auto item = itemFor(*focus_);
  // After this a returned item implies that focus_ is set, which describeFocus and press rely on
  // when they read its kind.
  if (!item) focus_.reset();
  return item;
}

std::string NVXDemoKeyboard::describeFocus() {
  auto item = focusedItem();
  if (!item) return "none";
  if (focus_->kind == Focus::Kind::Map) return "map";
  return UIAccessibilityDescribeItems({*item});
}

bool NVXDemoKeyboard::moveAlongTab(int direction) {
  auto items = focusableItems();
  if (items.empty()) return false;
  auto current = focusedItem();
  auto count = static_cast<int64_t>(items.size());
  // The starting stop when nothing has the focus, or when the focused item is not in the list: the
  // first for Tab, the last for Shift-Tab.
  int64_t next = direction > 0 ? 0 : count - 1;
  if (current) {
    for (int64_t i = 0; i < count; ++i) {
      bool element = items[i].element != nullptr;
      bool same = items[i].view == current->view && element == (current->element != nullptr) &&
                  (!element || items[i].label == current->label);
      if (same) {
        // Wraps at both ends. The count is added because the remainder of a negative number is
        // negative: with 5 items, going back from 0 gives -1, then 4.
        next = ((i + direction) % count + count) % count;
        break;
      }
    }
  }
  focus_ = focusFor(items[static_cast<std::size_t>(next)]);
  return true;
}

bool NVXDemoKeyboard::moveToRow(int direction) {
  if (!focus_ || focus_->kind != Focus::Kind::Row) return false;
  auto table = std::dynamic_pointer_cast<UITableView>(focus_->view.lock());
  if (!table) return false;
  NSIndexPath path = focus_->row;
  for (int skipped = 0; skipped < kMaxSkippedRows; ++skipped) {
    auto next = step(*table, path, direction);
    if (!next) return false;
    path = *next;
    // The table has cells only for rows in view, so the row is scrolled in without animation and
    // laid out before its cell is read. When no readable row is found the focus stays where it
    // was, though the table may have scrolled.
    table->scrollToRowAtIndexPathAtScrollPositionAnimated(path, UITableViewScrollPositionNone,
                                                          false);
    table->layoutIfNeeded();
    if (readsAsSomething(table->cellForRowAtIndexPath(path))) {
      focus_->row = path;
      return true;
    }
  }
  return false;
}

bool NVXDemoKeyboard::focusFirstRowOf(const std::shared_ptr<UITableView>& table) {
  if (!table || table->numberOfSections() == 0) return false;
  Focus focus;
  focus.kind = Focus::Kind::Row;
  focus.view = table;
  // One before the first row, so that the first step lands on row 0, or in the next section when
  // this one is empty.
  focus.row = NSIndexPath::indexPathForRowInSection(-1, 0);
  focus_ = focus;
  if (moveToRow(+1)) return true;
  // Without this the focus would stay on the made-up row -1.
  focus_.reset();
  return false;
}

NVXDemoKeyAction NVXDemoKeyboard::press(NVXDemoKey key) {
  NVXDemoKeyAction action;
  auto current = focusedItem();
  bool onRow = current && focus_->kind == Focus::Kind::Row;
  // With no focus at all the arrows belong to the map.
  bool mapHasFocus = !current || focus_->kind == Focus::Kind::Map;
  auto pan = [&](double x, double y) {
    if (!mapShows() || !mapHasFocus) return;
    action.handled = true;
    action.pan = CGPointMake(x, y);
  };
  switch (key) {
    case NVXDemoKey::Tab:
    case NVXDemoKey::BackTab:
      action.handled = moveAlongTab(key == NVXDemoKey::Tab ? +1 : -1);
      break;
    case NVXDemoKey::Up:
    case NVXDemoKey::Down: {
      int direction = key == NVXDemoKey::Down ? +1 : -1;
      if (onRow) {
        moveToRow(direction);
        // Handled even at either end of the list, where the focus does not move.
        action.handled = true;
      } else if (auto results = resultsTableOnTop(); results && direction > 0) {
        action.handled = focusFirstRowOf(results);
      } else {
        // The view moves north for Up: the finger drags the map down.
        pan(0, -direction * kPanStep);
      }
      break;
    }
    // The offset is the finger's, not the view's: Left drags the map 80 points to the right,
    // bringing what lies left into view.
    case NVXDemoKey::Left:
      pan(kPanStep, 0);
      break;
    case NVXDemoKey::Right:
      pan(-kPanStep, 0);
      break;
    case NVXDemoKey::Return:
      // Return stays unhandled on the map, on a search field and without a focus.
      if (current && focus_->kind != Focus::Kind::Map &&
          !(current->traits & UIAccessibilityTraitSearchField)) {
        action.handled = UIAccessibilityActivateItem(*current);
      }
      break;
    case NVXDemoKey::ZoomIn:
    case NVXDemoKey::ZoomOut:
      if (mapShows()) {
        action.handled = true;
        action.zoomSteps = key == NVXDemoKey::ZoomIn ? 1 : -1;
      }
      break;
  }
  return action;
}
