/*
 * Drives the place picker from a test through its accessibility items and synthetic touches. Each
 * tapping action takes the current window, collects the items in it, picks one by label, index or
 * position in the navigation bar, and hands it to one shared tap helper that first checks the item
 * can be reached. Failures come back as text rather than as exceptions, and an empty text means
 * the touch or the typing was sent. Nothing found is kept between calls, so a changed screen is
 * read afresh. After a tap, a test has to wait for the effect itself; only the opening of the text
 * search is awaited here.
 */
#include "placepicker/testing/NVXPlacePickerTestDriver.h"

#include <optional>

#include "placepicker/outside/Maps.h"
#include "placepicker/outside/Places.h"
#include "placepicker/resources/NVXPlacePickerResources.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UIAccessibility.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"

namespace {

// Screen-reader items of place rows and of result markers, in reading order.
std::vector<UIAccessibilityItem> rowItems(const std::shared_ptr<UIWindow>& window) {
  std::vector<UIAccessibilityItem> rows;
  if (!window) return rows;
  for (auto& item : UIAccessibilityItemsInView(window)) {
    // A row is an item that stands for the cell view itself. Items with an element of their own
    // are parts drawn inside a view, as the markers are in the map.
    if (!item.element && std::dynamic_pointer_cast<NVXPlaceTableViewCell>(item.view))
      rows.push_back(std::move(item));
  }
  return rows;
}

// The counterpart of rowItems: a marker is no view, so its item carries an element and names the
// map as its view.
std::vector<UIAccessibilityItem> markerItems(const std::shared_ptr<UIWindow>& window) {
  std::vector<UIAccessibilityItem> markers;
  if (!window) return markers;
  for (auto& item : UIAccessibilityItemsInView(window)) {
    if (item.element && std::dynamic_pointer_cast<NVXMapView>(item.view))
      markers.push_back(std::move(item));
  }
  return markers;
}

// A row reads as its place's name, then its address after a comma.
std::string rowName(const UIAccessibilityItem& row) {
  // Takes the name from the cell's primary label, since the item's own label holds the address as
  // well and would not equal the name a test passes in.
  auto cell = std::dynamic_pointer_cast<NVXPlaceTableViewCell>(row.view);
  return cell ? cell->primaryTextLabel()->text() : row.label;
}

// Lists names for a failure message: A and B become 'A', 'B', and an empty list reads as nothing.
std::string joined(const std::vector<std::string>& names) {
  if (names.empty()) return "nothing";
  std::string text;
  for (const auto& name : names)
    text += (text.empty() ? "'" : ", '") + name + "'";
  return text;
}

// A tap at the item's activation point, after checking that a finger there reaches it.
std::string tap(const std::shared_ptr<UIWindow>& window, const UIAccessibilityItem& item) {
  CGPoint point = item.activationPoint;
  auto hit = window->hitTestWithEvent(point, nullptr);
  // A hit on a subview, such as a label inside a row, counts as reaching the item. A hit
  // elsewhere, or none, means the touch would land on something else, so none is sent.
  if (!hit || !(hit == item.view || hit->isDescendantOfView(item.view.get())))
    return "'" + item.label + "' is covered by another view";
  window->sendTouchBegan(1, point);
  window->sendTouchEnded(1, point);
  return {};
}

}  // namespace

NVXPlacePickerTestDriver::NVXPlacePickerTestDriver(std::shared_ptr<UIWindow> window)
    : window_(std::move(window)) {}

std::shared_ptr<UIWindow> NVXPlacePickerTestDriver::window() const {
  // Looked up at each call, so a driver made before the picker appears still finds the window that
  // becomes key later.
  return window_ ? window_ : UIApplication::sharedApplication()->keyWindow();
}

std::vector<std::string> NVXPlacePickerTestDriver::rowNames() const {
  std::vector<std::string> names;
  for (const auto& row : rowItems(window()))
    names.push_back(rowName(row));
  return names;
}

std::vector<std::string> NVXPlacePickerTestDriver::markerNames() const {
  std::vector<std::string> names;
  for (const auto& marker : markerItems(window()))
    names.push_back(marker.label);
  return names;
}

bool NVXPlacePickerTestDriver::waitUntil(const std::function<bool()>& condition,
                                         double limitSeconds) {
  return NSRunLoop::mainRunLoop().runUntil(condition, limitSeconds);
}

bool NVXPlacePickerTestDriver::waitForPlaces(double limitSeconds) {
  // The items are collected again at each check, because rows that arrive during the wait are not
  // in an earlier list.
  return waitUntil([this] { return !rowItems(window()).empty(); }, limitSeconds);
}

std::string NVXPlacePickerTestDriver::tapRowNamed(const std::string& name) {
  auto shown = window();
  if (!shown) return "no window shows the picker";
  for (const auto& row : rowItems(shown)) {
    // The whole name must match, upper and lower case included. The first match ends the search
    // even if its tap fails, so a covered row is reported and a later one of the same name is not
    // tried.
    if (rowName(row) == name) return tap(shown, row);
  }
  return "no row shows '" + name + "'; the rows are " + joined(rowNames());
}

std::string NVXPlacePickerTestDriver::tapRowAtIndex(std::size_t index) {
  auto shown = window();
  if (!shown) return "no window shows the picker";
  auto rows = rowItems(shown);
  // With three rows, index 2 is the last one and index 3 gets the message.
  if (index >= rows.size())
    return "there is no row " + std::to_string(index) + "; the rows are " + joined(rowNames());
  return tap(shown, rows[index]);
}

std::string NVXPlacePickerTestDriver::tapMarkerNamed(const std::string& name) {
  auto shown = window();
  if (!shown) return "no window shows the picker";
  for (const auto& marker : markerItems(shown)) {
    if (marker.label == name) return tap(shown, marker);
  }
  return "no marker shows '" + name + "'; the markers are " + joined(markerNames());
}

std::string NVXPlacePickerTestDriver::tapBack() {
  auto shown = window();
  if (!shown) return "no window shows the picker";
  for (const auto& item : UIAccessibilityItemsInView(shown)) {
    auto button = std::dynamic_pointer_cast<UIButton>(item.view);
    if (!button) continue;
    // Climbs from the button through its superviews, since it may sit several levels below the
    // bar. Being inside the bar is not enough: only the bar's left button is tapped, and other
    // buttons there are passed over.
    for (auto bar = button->superview(); bar; bar = bar->superview()) {
      auto navigationBar = std::dynamic_pointer_cast<UINavigationBar>(bar);
      if (navigationBar && navigationBar->leftButton() == button) return tap(shown, item);
    }
  }
  return "the navigation bar offers nothing to go back to";
}

std::string NVXPlacePickerTestDriver::typeInSearch(const std::string& text) {
  auto shown = window();
  if (!shown) return "no window shows the picker";
  // Run again during the wait below, so it asks for the window anew and goes through the items on
  // screen at that moment.
  auto searchField = [&]() -> std::shared_ptr<UITextField> {
    for (const auto& item : UIAccessibilityItemsInView(window())) {
      if (item.traits & UIAccessibilityTraitSearchField) {
        if (auto field = std::dynamic_pointer_cast<UITextField>(item.view)) return field;
      }
    }
    return nullptr;
  };
  auto field = searchField();
  if (!field) {
    std::string label = NVXPlacePickerResources::sharedResources()->stringForID(
        NVXPlacePickerStringSearchButtonAccessibilityLabel);
    auto button = UIAccessibilityItemWithLabel(shown, label);
    if (!button) return "there is no Search button (the configuration's search type is 0)";
    // A Search button that cannot be reached ends the attempt here, without waiting for a field
    // that would not come.
    if (auto problem = tap(shown, *button); !problem.empty()) return problem;
    // The field takes text once the text search has been pushed and has made it the first
    // responder.
    waitUntil([&] {
      // Writes to the outer variable, so after the wait it holds the result of the last look,
      // whether the condition was met or the time ran out.
      field = searchField();
      return field && field->isEditing();
    });
    if (!field) return "the text search did not open";
  }
  // Covers a field that was already showing without focus, and one that appeared but was not
  // editing when the wait ended. A field that is editing is not asked again.
  if (!field->isEditing() && !field->becomeFirstResponder())
    return "the search field does not take text";
  field->simulateTypeText(text);
  return {};
}
