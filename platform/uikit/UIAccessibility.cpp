/*
 * Flattens a view tree into the items a screen reader visits, and finds, activates or prints them.
 * collect() walks the tree depth first and appends to one vector, then
 * UIAccessibilityItemsInView() moves navigation bar items to the front; the search by label reads
 * that finished list. An item holds its view and element strongly, but its frame and activation
 * point are a snapshot in window coordinates. Gather the items again after a layout or scroll
 * before activating one, or the tap may land where the view used to be.
 */
#include "platform/uikit/UIAccessibility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

namespace {

// The finger a screen reader's activation taps with, apart from any a person or test uses.
constexpr int kActivationFinger = 7001;

// Names are joined in table order, not bit order: header and selected give "Header+Selected",
// though selected is the lower bit. A bit without a row adds nothing, and if no row matches the
// result is "Element".
std::string traitNames(UIAccessibilityTraits traits) {
  static const std::pair<UIAccessibilityTraits, const char*> kNames[] = {
      {UIAccessibilityTraitButton, "Button"},
      {UIAccessibilityTraitLink, "Link"},
      {UIAccessibilityTraitSearchField, "SearchField"},
      {UIAccessibilityTraitImage, "Image"},
      {UIAccessibilityTraitStaticText, "StaticText"},
      {UIAccessibilityTraitHeader, "Header"},
      {UIAccessibilityTraitSelected, "Selected"},
      {UIAccessibilityTraitNotEnabled, "NotEnabled"},
      {UIAccessibilityTraitUpdatesFrequently, "UpdatesFrequently"},
  };
  std::string names;
  for (const auto& [bit, name] : kNames) {
    if (!(traits & bit)) continue;
    if (!names.empty()) names += '+';
    names += name;
  }
  return names.empty() ? "Element" : names;
}

CGPoint middle(CGRect rect) {
  return CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));
}

// A frame that overlaps the window only partly still counts as on screen.
bool isOnScreen(CGRect frame, const UIView& view) {
  auto window = view.window();
  if (!window) return true;  // a tree outside a window is read as it is
  return CGRectIntersectsRect(frame, window->bounds());
}

void collect(const std::shared_ptr<UIView>& view, std::vector<UIAccessibilityItem>& items) {
  // Returning here drops the whole subtree. The alpha tested is the view's own, not multiplied by
  // its ancestors': 0.1 inside 0.1 is still read.
  if (view->isHidden() || view->alpha() < 0.01) return;
  if (view->isAccessibilityElement()) {
    auto label = view->accessibilityLabel();
    // A null target converts to window coordinates, which both the on-screen test and the
    // activation tap work in.
    CGRect frame = view->convertRectToView(view->bounds(), nullptr);
    if (isOnScreen(frame, *view)) {
      items.push_back({label.value_or(""), view->accessibilityValue(), view->accessibilityHint(),
                       view->accessibilityTraits(), frame, middle(frame), view, nullptr});
    }
    // Returns even if the view was off screen, so nothing inside an accessible view is listed
    // separately.
    return;
  }
  for (const auto& element : view->accessibilityElements()) {
    if (!element) continue;
    CGRect frame = view->convertRectToView(element->accessibilityFrameInContainerSpace(), nullptr);
    // Skips this element alone; the other elements and the subviews are still visited.
    if (!isOnScreen(frame, *view)) continue;
    items.push_back({element->accessibilityLabel(), element->accessibilityValue(),
                     element->accessibilityHint(), element->accessibilityTraits(), frame,
                     middle(frame), view, element});
  }
  // A scroll view's subviews come in the order they were made or reused (a table's rows), not
  // where they are: read them top to bottom.
  std::vector<std::shared_ptr<UIView>> children = view->subviews();
  // Only the local copy is sorted, so the drawing order of the subviews is untouched. Rows at y
  // 88, 0 and 44 are read as 0, 44, 88; equal y falls back to x, and equal origins keep subview
  // order.
  if (dynamic_cast<const UIScrollView*>(view.get())) {
    std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
      CGRect fa = a->frame(), fb = b->frame();
      return fa.origin.y != fb.origin.y ? fa.origin.y < fb.origin.y : fa.origin.x < fb.origin.x;
    });
  }
  for (const auto& child : children)
    collect(child, items);
}

}  // namespace

std::shared_ptr<UIAccessibilityElement> UIAccessibilityElement::initWithAccessibilityContainer(
    const std::shared_ptr<UIView>& container) {
  std::shared_ptr<UIAccessibilityElement> element(new UIAccessibilityElement());
  element->container_ = container;
  return element;
}

std::string UIAccessibilityElement::description() const {
  return "UIAccessibilityElement '" + label_ + "'";
}

std::string UIAccessibilityItem::description() const {
  char geometry[96];
  // Rounding first lets %g print whole points: a width of 51.6 shows as 52.
  std::snprintf(geometry, sizeof geometry, " (%g,%g %gx%g)", std::round(frame.origin.x),
                std::round(frame.origin.y), std::round(frame.size.width),
                std::round(frame.size.height));
  std::string text = traitNames(traits) + " '" + label + "'";
  if (value) text += " value '" + *value + "'";
  return text + geometry;
}

std::vector<UIAccessibilityItem> UIAccessibilityItemsInView(const std::shared_ptr<UIView>& root) {
  std::vector<UIAccessibilityItem> items;
  if (root) collect(root, items);
  // A navigation bar is read first, as it is seen first, though it lies over the content.
  std::stable_partition(items.begin(), items.end(), [](const UIAccessibilityItem& item) {
    // Climbs from the item's view through its superviews, so a button nested deep in a bar still
    // counts. The partition is stable: both groups keep their reading order.
    for (auto view = item.view; view; view = view->superview()) {
      if (std::dynamic_pointer_cast<UINavigationBar>(view)) return true;
    }
    return false;
  });
  return items;
}

std::optional<UIAccessibilityItem> UIAccessibilityItemWithLabel(const std::shared_ptr<UIView>& root,
                                                                const std::string& label) {
  for (auto& item : UIAccessibilityItemsInView(root)) {
    if (item.label == label) return std::move(item);
  }
  return std::nullopt;
}

bool UIAccessibilityActivateItem(const UIAccessibilityItem& item) {
  // An item with an element asks only that element; the container view's own activation is not
  // tried.
  if (item.element ? item.element->accessibilityActivate()
                   : item.view && item.view->accessibilityActivate()) {
    return true;
  }
  auto window = item.view ? item.view->window() : nullptr;
  if (!window) return false;
  // Both touches use the same finger and point, so they form one tap. The result is true once they
  // are sent, whatever they hit.
  window->sendTouchBegan(kActivationFinger, item.activationPoint);
  window->sendTouchEnded(kActivationFinger, item.activationPoint);
  return true;
}

// Leaves out values and frames, so the text stays the same when only the layout moves.
std::string UIAccessibilityDescribeItems(const std::vector<UIAccessibilityItem>& items) {
  std::string text;
  for (const auto& item : items) {
    if (!text.empty()) text += '\n';
    text += traitNames(item.traits) + " '" + item.label + "'";
  }
  return text;
}
