#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/CGGeometry.h"

class UIView;

// What an accessibility element is and does, as a screen reader announces it; the platform's
// bits.
using UIAccessibilityTraits = uint64_t;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitNone = 0;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitButton = 1ull << 0;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitLink = 1ull << 1;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitImage = 1ull << 2;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitSelected = 1ull << 3;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitStaticText = 1ull << 6;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitNotEnabled = 1ull << 8;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitUpdatesFrequently = 1ull << 9;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitSearchField = 1ull << 10;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitHeader = 1ull << 16;

// An accessible part of a view that is not a view of its own, such as a marker drawn on a map.
// Its frame is in its container's coordinates; activating it runs its action if it has one,
// else a screen reader taps its activation point (the middle of its frame).
class UIAccessibilityElement final : public NSObject {
 public:
  static std::shared_ptr<UIAccessibilityElement> initWithAccessibilityContainer(
      const std::shared_ptr<UIView>& container);

  std::shared_ptr<UIView> accessibilityContainer() const { return container_.lock(); }
  const std::string& accessibilityLabel() const { return label_; }
  void setAccessibilityLabel(std::string label) { label_ = std::move(label); }
  const std::optional<std::string>& accessibilityHint() const { return hint_; }
  void setAccessibilityHint(std::optional<std::string> hint) { hint_ = std::move(hint); }
  const std::optional<std::string>& accessibilityValue() const { return value_; }
  void setAccessibilityValue(std::optional<std::string> value) { value_ = std::move(value); }
  UIAccessibilityTraits accessibilityTraits() const { return traits_; }
  void setAccessibilityTraits(UIAccessibilityTraits traits) { traits_ = traits; }
  CGRect accessibilityFrameInContainerSpace() const { return frame_; }
  void setAccessibilityFrameInContainerSpace(CGRect frame) { frame_ = frame; }
  // Returns whether the element handled its activation; empty: it did not.
  void setActivationHandler(std::function<bool()> handler) { activate_ = std::move(handler); }
  bool accessibilityActivate() const { return activate_ ? activate_() : false; }

  std::string description() const override;

 private:
  UIAccessibilityElement() = default;

  std::weak_ptr<UIView> container_;
  std::string label_;
  std::optional<std::string> hint_;
  std::optional<std::string> value_;
  UIAccessibilityTraits traits_ = UIAccessibilityTraitNone;
  CGRect frame_;
  std::function<bool()> activate_;
};

// One element a screen reader visits: an accessible view or an element of a container view,
// with its frame in window coordinates.
struct UIAccessibilityItem {
  std::string label;
  std::optional<std::string> value;
  std::optional<std::string> hint;
  UIAccessibilityTraits traits = UIAccessibilityTraitNone;
  CGRect frame;
  CGPoint activationPoint;
  std::shared_ptr<UIView> view;                     // the view itself, or the element's container
  std::shared_ptr<UIAccessibilityElement> element;  // null for a view

  // "Button 'Search' (330,50 52x33)": what a test failure should show.
  std::string description() const;
};

// The elements a screen reader visits in the tree below `root`, in reading order: navigation
// bars first, then the tree back to front in subview order (a scroll view's subviews top to
// bottom), where an accessible view stands for its whole subtree and a view's
// accessibilityElements() come before its subviews. Hidden and transparent views are skipped
// with their subtrees, and so is whatever lies wholly outside the window.
std::vector<UIAccessibilityItem> UIAccessibilityItemsInView(const std::shared_ptr<UIView>& root);

// The first item whose label is the text, or none.
std::optional<UIAccessibilityItem> UIAccessibilityItemWithLabel(const std::shared_ptr<UIView>& root,
                                                                const std::string& label);

// Activates the item as a screen reader's double tap does: the element's or view's own
// activation, else a tap at the activation point through the window. Returns false when the
// item is in no window and did not handle its activation.
bool UIAccessibilityActivateItem(const UIAccessibilityItem& item);

// The items one a line, for tests to compare: "Button 'Search'\nStaticText 'Pick a Place'".
std::string UIAccessibilityDescribeItems(const std::vector<UIAccessibilityItem>& items);
