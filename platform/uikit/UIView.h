#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIResponder.h"

class UIAccessibilityElement;
class UIViewController;
class UIWindow;
class UIGestureRecognizer;
class NSLayoutConstraint;

enum UIViewAutoresizing : unsigned {
  UIViewAutoresizingNone = 0,
  UIViewAutoresizingFlexibleLeftMargin = 1,
  UIViewAutoresizingFlexibleWidth = 2,
  UIViewAutoresizingFlexibleRightMargin = 4,
  UIViewAutoresizingFlexibleTopMargin = 8,
  UIViewAutoresizingFlexibleHeight = 16,
  UIViewAutoresizingFlexibleBottomMargin = 32,
};

enum UILayoutConstraintAxis : int {
  UILayoutConstraintAxisHorizontal = 0,
  UILayoutConstraintAxisVertical = 1,
};

using UILayoutPriority = float;
inline constexpr UILayoutPriority UILayoutPriorityRequired = 1000;
inline constexpr UILayoutPriority UILayoutPriorityDefaultHigh = 750;
inline constexpr UILayoutPriority UILayoutPriorityDefaultLow = 250;
inline constexpr UILayoutPriority UILayoutPriorityFittingSizeLevel = 50;

// The value of an intrinsic size dimension that a view does not have.
inline constexpr double UIViewNoIntrinsicMetric = -1;

enum UIViewContentMode : int {
  UIViewContentModeScaleToFill = 0,
  UIViewContentModeScaleAspectFit = 1,
  UIViewContentModeScaleAspectFill = 2,
  UIViewContentModeCenter = 4,
};

// A rectangular area of the screen and the base of every visible element.
//
// Geometry is stored as the platform's layer stores it: the bounds (origin and size in the
// view's own coordinates), the center (the anchor point's position in the superview) and the
// anchor point (in the unit square of the bounds). The frame is derived from these.
// setFrame: goes through setBounds: and setCenter:, so a subclass that overrides either hears
// every change, whoever makes it.
class UIView : public UIResponder {
 public:
  static std::shared_ptr<UIView> init();
  static std::shared_ptr<UIView> initWithFrame(CGRect frame);
  ~UIView() override;

  // Geometry.
  CGRect frame() const;
  virtual void setFrame(CGRect frame);
  CGRect bounds() const { return bounds_; }
  virtual void setBounds(CGRect bounds);
  CGPoint center() const { return center_; }
  virtual void setCenter(CGPoint center);
  // The layer's anchor point; changing it keeps the center and moves the frame.
  CGPoint anchorPoint() const { return anchorPoint_; }
  void setAnchorPoint(CGPoint anchorPoint);

  // Appearance.
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  // Resolved for the view's traits: a dynamic colour answers the colour it shows in.
  std::optional<UIColor> backgroundColor() const;
  void setBackgroundColor(std::optional<UIColor> color);
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
  // The layer's corner radius: the background is drawn with round corners, and so is the
  // clip of a view that clips to its bounds. Negative or NaN counts as 0.
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) { cornerRadius_ = radius > 0 ? radius : 0; }
  UIViewContentMode contentMode() const { return contentMode_; }
  void setContentMode(UIViewContentMode mode) { contentMode_ = mode; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // The appearance. A view shows its own override when it has one, else its superview's
  // appearance, and at the root of the tree the screen's.
  UIUserInterfaceStyle overrideUserInterfaceStyle() const { return overrideUserInterfaceStyle_; }
  void setOverrideUserInterfaceStyle(UIUserInterfaceStyle style) {
    overrideUserInterfaceStyle_ = style;
  }
  UITraitCollection traitCollection() const;
  // The colour as this view shows it: a dynamic colour resolved for its traits.
  UIColor resolvedColor(const UIColor& color) const {
    return color.isDynamic() ? color.resolvedColorWithTraitCollection(traitCollection()) : color;
  }

  // The view tree. Subviews are owned by their superview, back to front.
  std::shared_ptr<UIView> superview() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
  void addSubview(const std::shared_ptr<UIView>& view);
  void insertSubviewAtIndex(const std::shared_ptr<UIView>& view, std::size_t index);
  void insertSubviewAboveSubview(const std::shared_ptr<UIView>& view,
                                 const std::shared_ptr<UIView>& sibling);
  void insertSubviewBelowSubview(const std::shared_ptr<UIView>& view,
                                 const std::shared_ptr<UIView>& sibling);
  void bringSubviewToFront(const std::shared_ptr<UIView>& view);
  void sendSubviewToBack(const std::shared_ptr<UIView>& view);
  void removeFromSuperview();
  bool isDescendantOfView(const UIView* view) const;
  // The window at the root of this view's tree, or empty.
  std::shared_ptr<UIWindow> window() const;
  // The view with the accessibility identifier in this view's tree (this view included),
  // searching front to back.
  std::shared_ptr<UIView> viewWithAccessibilityIdentifier(const std::string& identifier);

  // Autoresizing: how the frame follows a change of the superview's bounds size.
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool value) { autoresizesSubviews_ = value; }

  // Hit testing: the deepest visible, interactive view under the point (in this view's
  // coordinates), subviews front to back; hidden, transparent (alpha below 0.01) and
  // non-interactive views and their subtrees are skipped.
  virtual std::shared_ptr<UIView> hitTestWithEvent(CGPoint point, const UIEvent* event);
  virtual bool pointInsideWithEvent(CGPoint point, const UIEvent* event);

  // Coordinate conversion. A null view stands for the window (the root of the tree).
  CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
  CGPoint convertPointToView(CGPoint point, const UIView* view) const;
  CGRect convertRectFromView(CGRect rect, const UIView* view) const;
  CGRect convertRectToView(CGRect rect, const UIView* view) const;

  // Accessibility. The identifier is for tests only; the rest is what a screen reader reads
  // (see UIAccessibility.h). Each property is the value set, else the kind of view's own
  // default: labels, buttons, text fields and table rows are elements; a label reads its
  // text, a button its title, a row the texts of its labels.
  const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
  void setAccessibilityIdentifier(std::string identifier) {
    accessibilityIdentifier_ = std::move(identifier);
  }
  bool isAccessibilityElement() const;
  void setIsAccessibilityElement(std::optional<bool> value) { isAccessibilityElement_ = value; }
  std::optional<std::string> accessibilityLabel() const;
  void setAccessibilityLabel(std::optional<std::string> label) {
    accessibilityLabel_ = std::move(label);
  }
  std::optional<std::string> accessibilityValue() const;
  void setAccessibilityValue(std::optional<std::string> value) {
    accessibilityValue_ = std::move(value);
  }
  const std::optional<std::string>& accessibilityHint() const { return accessibilityHint_; }
  void setAccessibilityHint(std::optional<std::string> hint) {
    accessibilityHint_ = std::move(hint);
  }
  uint64_t accessibilityTraits() const;
  void setAccessibilityTraits(std::optional<uint64_t> traits) { accessibilityTraits_ = traits; }
  // Parts of the view that are no views (a map's markers), read before its subviews.
  virtual std::vector<std::shared_ptr<UIAccessibilityElement>> accessibilityElements();
  // What a screen reader's activation does first; true when the view handled it (the default
  // does not, and the reader taps the view's middle instead).
  virtual bool accessibilityActivate() { return false; }

  // Sizing.
  virtual CGSize intrinsicContentSize() const;
  void invalidateIntrinsicContentSize();
  virtual CGSize sizeThatFits(CGSize size) const;
  // Resizes the bounds to sizeThatFits: of the current size, keeping the frame's origin.
  void sizeToFit();

  // Layout. A view marked as needing layout is laid out in the next layout pass of its
  // window, at the end of the current run-loop turn.
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Lays out this view and every view below it that needs it, now.
  void layoutIfNeeded();
  // Lays out the subviews; the base applies constraint-based frames, if any.
  virtual void layoutSubviews();
  // How many layout passes this view has had, for tests that catch redundant work.
  uint64_t layoutPassCount() const { return layoutPassCount_; }

  // Constraint-based layout.
  bool translatesAutoresizingMaskIntoConstraints() const {
    return translatesAutoresizingMaskIntoConstraints_;
  }
  void setTranslatesAutoresizingMaskIntoConstraints(bool value);
  UILayoutPriority contentHuggingPriorityForAxis(UILayoutConstraintAxis axis) const;
  void setContentHuggingPriorityForAxis(UILayoutPriority priority, UILayoutConstraintAxis axis);
  UILayoutPriority contentCompressionResistancePriorityForAxis(UILayoutConstraintAxis axis) const;
  void setContentCompressionResistancePriorityForAxis(UILayoutPriority priority,
                                                      UILayoutConstraintAxis axis);

  // The active constraints installed on this view: those whose items meet here.
  const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints() const {
    return constraints_;
  }
  // A counter that moves whenever an input of constraint-based layout changes (a frame that
  // constraints read, an intrinsic size, a constraint, the bars); the layout engine re-solves
  // only when it has moved.
  static uint64_t layoutInputGeneration();
  static void noteLayoutInputChanged();

  // Gesture recognizers see the touches of this view and its subviews first.
  void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  void removeGestureRecognizer(const UIGestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const {
    return gestureRecognizers_;
  }

  // The controller whose root view this is, if any.
  std::shared_ptr<UIViewController> viewController() const { return viewController_.lock(); }
  std::shared_ptr<UIResponder> nextResponder() const override;

  // Hooks for subclasses, as the platform calls them.
  virtual void willMoveToSuperview(UIView* newSuperview);
  virtual void didMoveToSuperview();
  virtual void willMoveToWindow(UIWindow* newWindow);
  virtual void didMoveToWindow();

  // Animation: see UIViewAnimation.h. Inside the block, geometry and alpha changes take effect
  // at once and are recorded as one animation of the duration; the completion runs when the
  // duration has passed on the main run loop's clock.
  static void animateWithDurationAnimations(double duration,
                                            const std::function<void()>& animations);
  static void animateWithDurationAnimationsCompletion(double duration,
                                                      const std::function<void()>& animations,
                                                      std::function<void(bool)> completion);

  // Installed by the constraint layout engine: solves and applies the constraint-based frames
  // of the subviews of a view during its layout.
  using ConstraintLayoutHook = void (*)(UIView& view);
  static void setConstraintLayoutHook(ConstraintLayoutHook hook);

 protected:
  UIView();
  // The initialiser's steps: subclasses' factories call this first.
  void initWithFrameSteps(CGRect frame);
  // The kind of view's accessibility, where nothing was set.
  virtual bool defaultIsAccessibilityElement() const { return false; }
  virtual std::optional<std::string> defaultAccessibilityLabel() const { return std::nullopt; }
  virtual std::optional<std::string> defaultAccessibilityValue() const { return std::nullopt; }
  virtual uint64_t defaultAccessibilityTraits() const { return 0; }

 private:
  friend class UIViewController;
  friend class UIWindow;
  friend class NSLayoutConstraint;
  friend class NSLayoutEngine;

  void insertSubview(const std::shared_ptr<UIView>& view, std::size_t index);
  void detachFromSuperview();
  void resizeSubviewsWithOldSize(CGSize oldSize);
  void autoresizeWithOldSuperviewSize(CGSize oldSize);
  void markSubtreeNeedsLayout();
  void notifyWindowChange(UIWindow* oldWindow, UIWindow* newWindow);
  void layoutPass();
  CGPoint convertPointToRoot(CGPoint point) const;
  CGPoint convertPointFromRoot(CGPoint point) const;
  const UIView* rootView() const;

  CGRect bounds_;
  CGPoint center_;
  CGPoint anchorPoint_{0.5, 0.5};
  bool hidden_ = false;
  double alpha_ = 1;
  std::optional<UIColor> backgroundColor_;
  UIUserInterfaceStyle overrideUserInterfaceStyle_ = UIUserInterfaceStyleUnspecified;
  bool clipsToBounds_ = false;
  double cornerRadius_ = 0;
  UIViewContentMode contentMode_ = UIViewContentModeScaleToFill;
  bool userInteractionEnabled_ = true;
  int tag_ = 0;

  std::weak_ptr<UIView> superview_;
  std::vector<std::shared_ptr<UIView>> subviews_;
  std::weak_ptr<UIViewController> viewController_;
  std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers_;
  std::vector<std::shared_ptr<NSLayoutConstraint>> constraints_;
  uint64_t solvedLayoutGeneration_ = 0;  // on a root view: the inputs its last solve saw

  unsigned autoresizingMask_ = UIViewAutoresizingNone;
  bool autoresizesSubviews_ = true;

  std::string accessibilityIdentifier_;
  std::optional<bool> isAccessibilityElement_;
  std::optional<std::string> accessibilityLabel_;
  std::optional<std::string> accessibilityValue_;
  std::optional<std::string> accessibilityHint_;
  std::optional<uint64_t> accessibilityTraits_;

  bool needsLayout_ = true;
  bool subtreeNeedsLayout_ = true;
  uint64_t layoutPassCount_ = 0;

  bool translatesAutoresizingMaskIntoConstraints_ = true;
  UILayoutPriority huggingPriority_[2] = {UILayoutPriorityDefaultLow, UILayoutPriorityDefaultLow};
  UILayoutPriority compressionPriority_[2] = {UILayoutPriorityDefaultHigh,
                                              UILayoutPriorityDefaultHigh};
};

// The first view of the class in the tree (the root included), depth first, back to front;
// hidden subtrees are skipped unless asked for.
template <class T>
std::shared_ptr<T> UIViewFindViewOfClass(const std::shared_ptr<UIView>& root,
                                         bool includeHidden = true) {
  if (!root || (!includeHidden && root->isHidden())) return nullptr;
  if (auto match = std::dynamic_pointer_cast<T>(root)) return match;
  for (const auto& child : root->subviews()) {
    if (auto found = UIViewFindViewOfClass<T>(child, includeHidden)) return found;
  }
  return nullptr;
}
