/*
 * Keeps a tree of views with their geometry, finds the view under a point, converts coordinates
 * and runs layout and animation blocks. Geometry changes go through setBounds and setCenter, which
 * record them for a running animation, move the layout input counter and, when the size changes,
 * autoresize the subviews and mark layout. Marks climb to the root, so layoutIfNeeded can descend
 * from there only into branches that have work. Tree changes call the hooks in a fixed order
 * around the actual move. Views must be owned by a shared_ptr before they are put in a tree, since
 * the code takes strong references to itself.
 */
#include "platform/uikit/UIView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace {
UIView::ConstraintLayoutHook gConstraintLayoutHook = nullptr;
// Starts at 1 while a root view's solvedLayoutGeneration_ starts at 0, so a root that was never
// solved differs from the counter.
uint64_t gLayoutInputGeneration = 1;
}  // namespace

uint64_t UIView::layoutInputGeneration() {
  return gLayoutInputGeneration;
}
void UIView::noteLayoutInputChanged() {
  ++gLayoutInputGeneration;
}

void UIView::setConstraintLayoutHook(ConstraintLayoutHook hook) {
  gConstraintLayoutHook = hook;
}

UIView::UIView() = default;

UIView::~UIView() {
  // Subviews that outlive this view (held elsewhere) lose their superview.
  for (auto& view : subviews_)
    view->superview_.reset();
}

std::shared_ptr<UIView> UIView::init() {
  return initWithFrame(CGRectZero);
}

std::shared_ptr<UIView> UIView::initWithFrame(CGRect frame) {
  std::shared_ptr<UIView> view(new UIView());
  view->initWithFrameSteps(frame);
  return view;
}

// Kept out of the constructor so that the virtual setFrame reaches a subclass's override, and so
// that a shared_ptr already owns the view when it runs.
void UIView::initWithFrameSteps(CGRect frame) {
  setFrame(frame);
}

// ---- Geometry

CGRect UIView::frame() const {
  return CGRectMake(center_.x - anchorPoint_.x * bounds_.size.width,
                    center_.y - anchorPoint_.y * bounds_.size.height, bounds_.size.width,
                    bounds_.size.height);
}

void UIView::setFrame(CGRect frame) {
  // A negative size is turned into a positive one with the origin moved: x 10 with width -4
  // becomes x 6 with width 4.
  frame = CGRectStandardize(frame);
  CGRect bounds = bounds_;
  // Only the size is replaced; the bounds origin, which shifts the subviews, survives a new frame.
  bounds.size = frame.size;
  setBounds(bounds);
  // The inverse of frame(): x 10, width 100 and anchor 0.5 give a center of 60, from which frame()
  // gets back 60 - 50 = 10.
  setCenter(CGPointMake(frame.origin.x + anchorPoint_.x * frame.size.width,
                        frame.origin.y + anchorPoint_.y * frame.size.height));
}

void UIView::setBounds(CGRect bounds) {
  if (bounds == bounds_) return;
  CGRect old = bounds_;
  auto& log = UIViewAnimationLog::shared();
  if (log.isRecording()) log.recordBounds(*this, old, bounds);
  // Must be stored before the subviews are resized below, because they read the new size from
  // their superview's bounds.
  bounds_ = bounds;
  // Frames set by constraints are the engine's output, not its input.
  if (translatesAutoresizingMaskIntoConstraints_) noteLayoutInputChanged();
  // A change of the origin alone moves the content without a new layout; only a new size resizes
  // subviews and marks this view.
  if (old.size != bounds.size) {
    if (autoresizesSubviews_) resizeSubviewsWithOldSize(old.size);
    setNeedsLayout();
    if (auto parent = superview()) {
      // A view with constraints may need its neighbours placed again.
      if (!translatesAutoresizingMaskIntoConstraints_) parent->setNeedsLayout();
    }
  }
}

void UIView::setCenter(CGPoint center) {
  if (center == center_) return;
  auto& log = UIViewAnimationLog::shared();
  if (log.isRecording()) log.recordCenter(*this, center_, center);
  center_ = center;
  // As with the bounds, a center set by constraints must not move the counter, or each solve would
  // call for another.
  if (translatesAutoresizingMaskIntoConstraints_) noteLayoutInputChanged();
}

void UIView::setAnchorPoint(CGPoint anchorPoint) {
  anchorPoint_ = anchorPoint;
}

void UIView::setHidden(bool hidden) {
  hidden_ = hidden;
}

void UIView::setAlpha(double alpha) {
  // NaN would pass through the clamp, since its comparisons are all false, and would then be
  // stored.
  if (std::isnan(alpha)) return;
  alpha = std::clamp(alpha, 0.0, 1.0);
  // Compared after clamping, so setting 1.5 on a view that is at 1 counts as no change and is not
  // recorded.
  if (alpha == alpha_) return;
  auto& log = UIViewAnimationLog::shared();
  if (log.isRecording()) log.recordAlpha(*this, alpha_, alpha);
  alpha_ = alpha;
}

std::optional<UIColor> UIView::backgroundColor() const {
  if (!backgroundColor_) return std::nullopt;
  // Resolved on each read, so a changed appearance shows without the colour being set again.
  return resolvedColor(*backgroundColor_);
}

void UIView::setBackgroundColor(std::optional<UIColor> color) {
  backgroundColor_ = color;
}

// ---- The appearance

UITraitCollection UIView::traitCollection() const {
  // Up the tree without taking ownership of this view: it may be asked while being built.
  std::shared_ptr<UIView> ancestor;
  // The nearest override wins, this view's own first. The ancestor variable lives outside the loop
  // because it keeps the view under inspection alive during the next round.
  for (const UIView* view = this; view; view = ancestor.get()) {
    if (view->overrideUserInterfaceStyle_ != UIUserInterfaceStyleUnspecified) {
      return UITraitCollection::traitCollectionWithUserInterfaceStyle(
          view->overrideUserInterfaceStyle_);
    }
    ancestor = view->superview_.lock();
  }
  return UIScreen::mainScreen()->traitCollection();
}

// ---- The view tree

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
  insertSubview(view, subviews_.size());
}

void UIView::insertSubviewAtIndex(const std::shared_ptr<UIView>& view, std::size_t index) {
  insertSubview(view, index);
}

void UIView::insertSubviewAboveSubview(const std::shared_ptr<UIView>& view,
                                       const std::shared_ptr<UIView>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  // A sibling that is not among the subviews puts the view in front of all others;
  // insertSubviewBelowSubview falls back the same way.
  insertSubview(view, it == subviews_.end() ? subviews_.size() : (it - subviews_.begin()) + 1);
}

void UIView::insertSubviewBelowSubview(const std::shared_ptr<UIView>& view,
                                       const std::shared_ptr<UIView>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  insertSubview(view, it == subviews_.end() ? subviews_.size() : (it - subviews_.begin()));
}

// All ways of adding a view end here. A null view, this view itself or one of its ancestors is
// refused, as the latter two would close a loop in the tree. Hooks run in the order: will move to
// superview, will move to window, the move, did move to superview, did move to window.
void UIView::insertSubview(const std::shared_ptr<UIView>& view, std::size_t index) {
  if (!view || view.get() == this || isDescendantOfView(view.get())) return;
  auto self = std::static_pointer_cast<UIView>(shared_from_this());
  auto keep = view;
  // Read before the move, because the old window can't be reached from the view once it is
  // detached.
  UIWindow* oldWindow = view->window().get();
  UIWindow* newWindow = window().get();
  if (view->superview().get() == this) {
    // Moving within the same superview only reorders.
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    std::size_t from = it - subviews_.begin();
    subviews_.erase(it);
    // The index counts positions before the removal. Moving A to index 2 in [A, B, C] leaves [B,
    // C], the index drops to 1 and the result is [B, A, C].
    if (index > from) --index;
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    return;
  }
  view->willMoveToSuperview(this);
  if (oldWindow != newWindow) view->willMoveToWindow(newWindow);
  view->detachFromSuperview();
  // Clamped at the moment of insertion, so an index past the end appends, even if a hook has
  // shortened the list meanwhile.
  subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
  view->superview_ = self;
  noteLayoutInputChanged();
  // The view may carry marks from before the move that its new ancestors know nothing of; this
  // passes them up the new path.
  view->markSubtreeNeedsLayout();
  setNeedsLayout();
  view->didMoveToSuperview();
  if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow);
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
  auto it = std::find(subviews_.begin(), subviews_.end(), view);
  if (it == subviews_.end()) return;
  // Shifts one view to the end and keeps the order of the rest: B in [A, B, C, D] gives [A, C, D,
  // B]. No hook runs and no layout is marked.
  std::rotate(it, it + 1, subviews_.end());
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
  auto it = std::find(subviews_.begin(), subviews_.end(), view);
  if (it == subviews_.end()) return;
  // The mirror image: C in [A, B, C, D] gives [C, A, B, D].
  std::rotate(subviews_.begin(), it, it + 1);
}

// Only unlinks the two sides and marks the old superview for layout. Calling the hooks is left to
// insertSubview and removeFromSuperview.
void UIView::detachFromSuperview() {
  auto parent = superview();
  if (!parent) return;
  auto& siblings = parent->subviews_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [this](const std::shared_ptr<UIView>& v) { return v.get() == this; });
  superview_.reset();
  noteLayoutInputChanged();
  if (it != siblings.end()) {
    // Keep this view alive until the caller is done with it.
    auto keep = *it;
    siblings.erase(it);
    parent->setNeedsLayout();
  }
}

void UIView::removeFromSuperview() {
  auto parent = superview();
  if (!parent) return;
  // The superview may hold the last strong reference, and the hooks below still run on this view
  // after it has let go.
  auto keep = std::static_pointer_cast<UIView>(shared_from_this());
  UIWindow* oldWindow = window().get();
  willMoveToSuperview(nullptr);
  if (oldWindow) willMoveToWindow(nullptr);
  detachFromSuperview();
  didMoveToSuperview();
  if (oldWindow) notifyWindowChange(oldWindow, nullptr);
}

// A view counts as its own descendant; a null view has none.
bool UIView::isDescendantOfView(const UIView* view) const {
  if (!view) return false;
  for (const UIView* v = this; v; v = v->superview_.lock().get()) {
    if (v == view) return true;
  }
  return false;
}

const UIView* UIView::rootView() const {
  const UIView* v = this;
  while (auto parent = v->superview_.lock())
    v = parent.get();
  return v;
}

std::shared_ptr<UIWindow> UIView::window() const {
  const UIView* root = rootView();
  if (!dynamic_cast<const UIWindow*>(root)) return nullptr;
  // Gives null when no shared_ptr owns the root, where shared_from_this would throw.
  return std::dynamic_pointer_cast<UIWindow>(
      std::const_pointer_cast<NSObject>(root->weak_from_this().lock()));
}

std::shared_ptr<UIView> UIView::viewWithAccessibilityIdentifier(const std::string& identifier) {
  if (accessibilityIdentifier_ == identifier) {
    return std::static_pointer_cast<UIView>(shared_from_this());
  }
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    if (auto found = (*it)->viewWithAccessibilityIdentifier(identifier)) return found;
  }
  return nullptr;
}

bool UIView::isAccessibilityElement() const {
  return isAccessibilityElement_.value_or(defaultIsAccessibilityElement());
}

std::optional<std::string> UIView::accessibilityLabel() const {
  // The optional is tested, not its text, so an empty label that was set still wins over the
  // default. Setting nullopt brings the default back.
  return accessibilityLabel_ ? accessibilityLabel_ : defaultAccessibilityLabel();
}

std::optional<std::string> UIView::accessibilityValue() const {
  return accessibilityValue_ ? accessibilityValue_ : defaultAccessibilityValue();
}

uint64_t UIView::accessibilityTraits() const {
  return accessibilityTraits_.value_or(defaultAccessibilityTraits());
}

std::vector<std::shared_ptr<UIAccessibilityElement>> UIView::accessibilityElements() {
  return {};
}

// Tells the view, then its controller, then each child's subtree. The caller has already sent
// willMoveToWindow to the top view; the children get theirs here, when the tree has already moved,
// so their window() answers the new one.
void UIView::notifyWindowChange(UIWindow* oldWindow, UIWindow* newWindow) {
  (void)oldWindow;
  // Children first hear it from their parents, as the platform tells them.
  auto keep = std::static_pointer_cast<UIView>(shared_from_this());
  didMoveToWindow();
  if (auto controller = viewController_.lock()) controller->viewDidMoveToWindow(newWindow);
  // A copy, because the hooks may add or remove subviews while the loop runs.
  auto children = subviews_;
  for (auto& child : children) {
    child->willMoveToWindow(newWindow);
    child->notifyWindowChange(oldWindow, newWindow);
  }
}

void UIView::willMoveToSuperview(UIView*) {}
void UIView::didMoveToSuperview() {}
void UIView::willMoveToWindow(UIWindow*) {}
void UIView::didMoveToWindow() {}

std::shared_ptr<UIResponder> UIView::nextResponder() const {
  // A controller's root view passes events to its controller first; only other views go straight
  // to their superview.
  if (auto controller = viewController_.lock()) return controller;
  return superview();
}

// ---- Autoresizing

namespace {

// Distributes a change of the superview's length among the flexible parts of one axis (margin
// before, length, margin after) in proportion to their current sizes, as the platform does.
void resizeAxis(double& origin, double& length, double oldSuper, double newSuper, bool flexBefore,
                bool flexLength, bool flexAfter) {
  double delta = newSuper - oldSuper;
  // Past this check at least one part is flexible, so the division by count below is sound.
  if (delta == 0 || !(flexBefore || flexLength || flexAfter)) return;
  double before = origin;
  // The margin after is not stored but follows from the other two, which is why its share is never
  // added below. With origin 20, length 60 and a superview going from 100 to 200, flexible length
  // and after sum to 80: the length gains 75 and the margin is left with the other 25.
  double after = oldSuper - (origin + length);
  double sum = (flexBefore ? before : 0) + (flexLength ? length : 0) + (flexAfter ? after : 0);
  int count = flexBefore + flexLength + flexAfter;
  auto share = [&](bool flexible, double part) {
    if (!flexible) return 0.0;
    // When the flexible parts sum to nothing there is no proportion to follow and they share
    // equally: two zero margins around a length of 100 get 20 each when the superview grows from
    // 100 to 140.
    return sum > 0 ? delta * part / sum : delta / count;
  };
  origin += share(flexBefore, before);
  length += share(flexLength, length);
  // A length of 30 that alone absorbs a shrink of 50 would end at -20, which setFrame would flip
  // into a positive length with a moved origin.
  if (length < 0) length = 0;
}

}  // namespace

void UIView::resizeSubviewsWithOldSize(CGSize oldSize) {
  for (auto& view : subviews_)
    view->autoresizeWithOldSuperviewSize(oldSize);
}

void UIView::autoresizeWithOldSuperviewSize(CGSize oldSize) {
  // Views placed by constraints are left out, since the layout engine sets their frames.
  if (autoresizingMask_ == UIViewAutoresizingNone || !translatesAutoresizingMaskIntoConstraints_) {
    return;
  }
  auto parent = superview();
  if (!parent) return;
  CGSize newSize = parent->bounds_.size;
  CGRect f = frame();
  unsigned m = autoresizingMask_;
  resizeAxis(f.origin.x, f.size.width, oldSize.width, newSize.width,
             m & UIViewAutoresizingFlexibleLeftMargin, m & UIViewAutoresizingFlexibleWidth,
             m & UIViewAutoresizingFlexibleRightMargin);
  resizeAxis(f.origin.y, f.size.height, oldSize.height, newSize.height,
             m & UIViewAutoresizingFlexibleTopMargin, m & UIViewAutoresizingFlexibleHeight,
             m & UIViewAutoresizingFlexibleBottomMargin);
  // Going through setFrame carries the change down the tree: a new size makes setBounds autoresize
  // this view's own subviews in turn.
  setFrame(f);
}

// ---- Hit testing and coordinates

std::shared_ptr<UIView> UIView::hitTestWithEvent(CGPoint point, const UIEvent* event) {
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  // A point outside the bounds ends the search here, so a subview that sticks out of its superview
  // is not hit on the part outside.
  if (!pointInsideWithEvent(point, event)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const auto& child = *it;
    CGPoint local = child->convertPointFromView(point, this);
    // A child that yields nothing lets the search go on to the siblings behind it; this view is
    // the answer only when none of them is hit.
    if (auto hit = child->hitTestWithEvent(local, event)) return hit;
  }
  return std::static_pointer_cast<UIView>(shared_from_this());
}

bool UIView::pointInsideWithEvent(CGPoint point, const UIEvent*) {
  return CGRectContainsPoint(bounds_, point);
}

CGPoint UIView::convertPointToRoot(CGPoint p) const {
  for (const UIView* v = this;;) {
    auto parent = v->superview_.lock();
    if (!parent) return p;
    CGRect f = v->frame();
    // Removes the view's bounds origin and adds its frame origin: 30 with a bounds origin of 20
    // and a frame origin of 5 becomes 15. The root's own frame is not applied.
    p = CGPointMake(p.x - v->bounds_.origin.x + f.origin.x, p.y - v->bounds_.origin.y + f.origin.y);
    v = parent.get();
  }
}

CGPoint UIView::convertPointFromRoot(CGPoint p) const {
  auto parent = superview_.lock();
  if (!parent) return p;
  // The recursion converts from the root downwards, undoing convertPointToRoot: 15 - 5 + 20 gives
  // back 30.
  p = parent->convertPointFromRoot(p);
  CGRect f = frame();
  return CGPointMake(p.x - f.origin.x + bounds_.origin.x, p.y - f.origin.y + bounds_.origin.y);
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
  if (view == this) return point;
  if (view && view->superview_.lock().get() == this) {
    // The common case of a direct subview, without walking the tree.
    CGRect f = view->frame();
    return CGPointMake(point.x - view->bounds_.origin.x + f.origin.x,
                       point.y - view->bounds_.origin.y + f.origin.y);
  }
  if (!view) return convertPointFromRoot(point);
  CGPoint inRoot = view->convertPointToRoot(point);
  const UIView* theirRoot = view->rootView();
  const UIView* myRoot = rootView();
  if (theirRoot != myRoot) {
    // Two trees (two windows) meet in the screen's space, where each root has its frame.
    CGRect theirs = theirRoot->frame();
    CGRect mine = myRoot->frame();
    // Goes out through their root's frame and in through this one's: with zero bounds origins and
    // frames at 100 and 40, a point at 10 becomes 70.
    inRoot = CGPointMake(inRoot.x - theirRoot->bounds_.origin.x + theirs.origin.x - mine.origin.x +
                             myRoot->bounds_.origin.x,
                         inRoot.y - theirRoot->bounds_.origin.y + theirs.origin.y - mine.origin.y +
                             myRoot->bounds_.origin.y);
  }
  return convertPointFromRoot(inRoot);
}

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
  if (view) return view->convertPointFromView(point, this);
  return convertPointToRoot(point);
}

CGRect UIView::convertRectFromView(CGRect rect, const UIView* view) const {
  // Conversions only shift points and never scale them, so the size carries over unchanged.
  CGPoint origin = convertPointFromView(rect.origin, view);
  return {origin, rect.size};
}

CGRect UIView::convertRectToView(CGRect rect, const UIView* view) const {
  CGPoint origin = convertPointToView(rect.origin, view);
  return {origin, rect.size};
}

// ---- Sizing

CGSize UIView::intrinsicContentSize() const {
  return CGSizeMake(UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric);
}

void UIView::invalidateIntrinsicContentSize() {
  // Without moving the counter the layout engine would take its last solution as current. The
  // superview is marked too, because it places this view and its neighbours.
  noteLayoutInputChanged();
  setNeedsLayout();
  if (auto parent = superview()) parent->setNeedsLayout();
}

CGSize UIView::sizeThatFits(CGSize) const {
  return bounds_.size;
}

void UIView::sizeToFit() {
  CGRect f = frame();
  CGSize size = sizeThatFits(bounds_.size);
  // Setting only the bounds would keep the center and shift the origin, so the whole frame is set.
  setFrame(CGRectMake(f.origin.x, f.origin.y, size.width, size.height));
}

// ---- Layout

void UIView::markSubtreeNeedsLayout() {
  for (UIView* v = this; v;) {
    // The starting view may be marked while its ancestors are not, as after a move to another
    // superview, so its own mark must not stop the walk. A marked ancestor may, since the path
    // above was marked along with it.
    if (v->subtreeNeedsLayout_ && v != this) break;
    v->subtreeNeedsLayout_ = true;
    auto parent = v->superview_.lock();
    v = parent.get();
  }
}

void UIView::setNeedsLayout() {
  needsLayout_ = true;
  markSubtreeNeedsLayout();
}

void UIView::layoutIfNeeded() {
  // A pass may mark views again (a layout that changes a neighbour's size); a bound keeps a
  // layout that never settles from hanging the run loop.
  for (int round = 0; round < 8 && (needsLayout_ || subtreeNeedsLayout_); ++round)
    layoutPass();
}

void UIView::layoutPass() {
  auto keep = std::static_pointer_cast<UIView>(shared_from_this());
  // Both flags are cleared before the work they stand for, so a mark set during the layout
  // survives and gives layoutIfNeeded another round.
  subtreeNeedsLayout_ = false;
  if (needsLayout_) {
    needsLayout_ = false;
    ++layoutPassCount_;
    auto controller = viewController_.lock();
    if (controller) controller->viewWillLayoutSubviews();
    layoutSubviews();
    if (controller) controller->viewDidLayoutSubviews();
  }
  // Runs after this view's own layout, which may resize the children. The size is read anew each
  // time and the child held by a copy, because a layout may change the list.
  for (std::size_t i = 0; i < subviews_.size(); ++i) {
    auto child = subviews_[i];
    if (child->needsLayout_ || child->subtreeNeedsLayout_) child->layoutPass();
  }
}

void UIView::layoutSubviews() {
  // A subclass that overrides this has to call it for the hook to run in its pass; without a hook
  // the base does nothing.
  if (gConstraintLayoutHook) gConstraintLayoutHook(*this);
}

void UIView::setTranslatesAutoresizingMaskIntoConstraints(bool value) {
  if (value == translatesAutoresizingMaskIntoConstraints_) return;
  translatesAutoresizingMaskIntoConstraints_ = value;
  noteLayoutInputChanged();
  // The superview's layout is where this view's constraint-based frame is applied.
  if (auto parent = superview()) parent->setNeedsLayout();
}

UILayoutPriority UIView::contentHuggingPriorityForAxis(UILayoutConstraintAxis axis) const {
  // Slot 0 is horizontal and slot 1 vertical, for both priority arrays.
  return huggingPriority_[axis == UILayoutConstraintAxisVertical];
}

void UIView::setContentHuggingPriorityForAxis(UILayoutPriority priority,
                                              UILayoutConstraintAxis axis) {
  huggingPriority_[axis == UILayoutConstraintAxisVertical] = priority;
  // The size itself is unchanged, but this moves the counter and marks the views that the new
  // priority can affect.
  invalidateIntrinsicContentSize();
}

UILayoutPriority UIView::contentCompressionResistancePriorityForAxis(
    UILayoutConstraintAxis axis) const {
  return compressionPriority_[axis == UILayoutConstraintAxisVertical];
}

void UIView::setContentCompressionResistancePriorityForAxis(UILayoutPriority priority,
                                                            UILayoutConstraintAxis axis) {
  compressionPriority_[axis == UILayoutConstraintAxisVertical] = priority;
  invalidateIntrinsicContentSize();
}

// ---- Gestures

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recognizer belongs to one view at a time. Adding it again to the same view moves it to the
  // end of the list.
  if (auto old = recognizer->view()) old->removeGestureRecognizer(recognizer.get());
  gestureRecognizers_.push_back(recognizer);
  recognizer->setView(std::static_pointer_cast<UIView>(shared_from_this()));
}

void UIView::removeGestureRecognizer(const UIGestureRecognizer* recognizer) {
  auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                         [recognizer](const auto& r) { return r.get() == recognizer; });
  if (it == gestureRecognizers_.end()) return;
  (*it)->setView(nullptr);
  // Erased last, since this may destroy the recognizer whose view was just cleared.
  gestureRecognizers_.erase(it);
}

// ---- Animation

void UIView::animateWithDurationAnimations(double duration,
                                           const std::function<void()>& animations) {
  animateWithDurationAnimationsCompletion(duration, animations, nullptr);
}

void UIView::animateWithDurationAnimationsCompletion(double duration,
                                                     const std::function<void()>& animations,
                                                     std::function<void(bool)> completion) {
  auto& log = UIViewAnimationLog::shared();
  // The block runs between begin and end, while the setters find the log recording. The identifier
  // ties the timer below to this animation.
  uint64_t identifier = log.begin(duration);
  if (animations) animations();
  log.end();
  // The length comes from the log's record, not from the argument; with no record the timer gets
  // 0.
  double length =
      log.recordWithIdentifier(identifier) ? log.recordWithIdentifier(identifier)->duration : 0.0;
  // Scheduled even when there is no completion, because the record still has to be marked as
  // completed.
  NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(
      length, false, [identifier, completion = std::move(completion)](NSTimer&) mutable {
        UIViewAnimationLog::shared().markCompleted(identifier);
        if (completion) {
          // Moved out before the call, so the completion can't run twice and what it captured is
          // released once it returns, even if the timer lives on.
          auto run = std::move(completion);
          completion = nullptr;
          run(true);
        }
      });
}
