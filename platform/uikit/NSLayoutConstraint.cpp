/*
 * Builds layout constraints, installs them on a view and removes them again. An active constraint
 * sits in the list of its owner view, while installedOn_ points back weakly; the two are changed
 * together in setActive. Each change to an active constraint raises the layout input generation
 * and marks the views concerned, and both are needed: the marks bring on a layout pass, and the
 * new generation makes NSLayoutEngine solve again in it.
 */
#include "platform/uikit/NSLayoutConstraint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/NSLog.h"
#include "platform/uikit/NSLayoutEngine.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UIViewController.h"

NSLayoutItem::NSLayoutItem(const std::shared_ptr<UILayoutSupport>& guide) : guide_(guide) {}

std::shared_ptr<UIView> NSLayoutItem::hostView() const {
  if (auto view = view_.lock()) return view;
  if (auto guide = guide_.lock()) {
    auto owner = guide->owner();
    // The loaded check comes first, so a guide whose controller has no view yet yields nullptr,
    // and a constraint with it as first item stays inactive.
    if (owner && owner->isViewLoaded()) return owner->view();
  }
  return nullptr;
}

std::shared_ptr<NSLayoutConstraint>
NSLayoutConstraint::constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
    NSLayoutItem firstItem, NSLayoutAttribute firstAttribute, NSLayoutRelation relation,
    NSLayoutItem secondItem, NSLayoutAttribute secondAttribute, double multiplier,
    double constant) {
  std::shared_ptr<NSLayoutConstraint> constraint(new NSLayoutConstraint());
  constraint->firstItem_ = std::move(firstItem);
  constraint->firstAttribute_ = firstAttribute;
  constraint->relation_ = relation;
  constraint->secondItem_ = std::move(secondItem);
  constraint->secondAttribute_ = secondAttribute;
  constraint->multiplier_ = multiplier;
  constraint->constant_ = constant;
  return constraint;
}

void NSLayoutConstraint::activateConstraints(
    const std::vector<std::shared_ptr<NSLayoutConstraint>>& list) {
  for (const auto& c : list) {
    if (c) c->setActive(true);
  }
}

void NSLayoutConstraint::deactivateConstraints(
    const std::vector<std::shared_ptr<NSLayoutConstraint>>& list) {
  for (const auto& c : list) {
    if (c) c->setActive(false);
  }
}

namespace {

// Climbs from a until it meets a view that also contains b. For two siblings a itself fails and
// their parent is returned; without b the answer is a, so a plain width constraint lives on its
// own view.
std::shared_ptr<UIView> commonAncestor(const std::shared_ptr<UIView>& a,
                                       const std::shared_ptr<UIView>& b) {
  if (!b) return a;
  for (auto v = a; v; v = v->superview()) {
    if (b->isDescendantOfView(v.get())) return v;
  }
  return nullptr;
}

void markForLayout(const std::shared_ptr<UIView>& view) {
  if (!view) return;
  view->setNeedsLayout();
  // The superview is marked too, because the engine solves only when asked by a view that has a
  // constraint-based child, and for a constrained view that is its parent.
  if (auto parent = view->superview()) parent->setNeedsLayout();
}

}  // namespace

void NSLayoutConstraint::setActive(bool active) {
  // Keeps a constraint from entering a list twice. Once the owner view is destroyed the constraint
  // counts as inactive and can be activated anew.
  if (active == isActive()) return;
  // This strong reference keeps the object alive below, where erasing it from the owner's list may
  // drop the last other one.
  auto self = selfPtr<NSLayoutConstraint>();
  if (!active) {
    if (auto owner = installedOn_.lock()) {
      auto& list = owner->constraints_;
      list.erase(std::remove(list.begin(), list.end(), self), list.end());
      markForLayout(owner);
    }
    installedOn_.reset();
    UIView::noteLayoutInputChanged();
    markForLayout(firstItem_.view());
    markForLayout(secondItem_.view());
    return;
  }
  // Activation is the moment the engine is first needed; later calls set the same function again.
  UIView::setConstraintLayoutHook(&NSLayoutEngine::layoutSubviewsOfView);
  auto first = firstItem_.hostView();
  auto second = secondItem_.hostView();
  auto owner = first ? commonAncestor(first, second) : nullptr;
  if (!owner) {
    NSLog("Unable to activate constraint " + description() +
          ": its items have no common ancestor (are they in the same view tree?).");
    return;
  }
  owner->constraints_.push_back(self);
  installedOn_ = owner;
  // Lets a constraint that was refused earlier be reported again after reactivation.
  reportedUnsatisfiable_ = false;
  UIView::noteLayoutInputChanged();
  markForLayout(owner);
  markForLayout(firstItem_.view());
  markForLayout(secondItem_.view());
}

void NSLayoutConstraint::changed() {
  // An inactive constraint just stores its new values; the engine reads them once it is installed.
  if (!isActive()) return;
  UIView::noteLayoutInputChanged();
  markForLayout(installedOn_.lock());
  markForLayout(firstItem_.view());
  markForLayout(secondItem_.view());
}

void NSLayoutConstraint::setPriority(UILayoutPriority priority) {
  // std::clamp would let NaN through, since its comparisons with NaN are all false. Other values
  // are pulled into range, so 0 becomes 1.
  if (std::isnan(priority)) return;
  priority_ = std::clamp(priority, 1.0f, UILayoutPriorityRequired);
  changed();
}

void NSLayoutConstraint::setConstant(double constant) {
  constant_ = constant;
  changed();
}

namespace {

const char* attributeName(NSLayoutAttribute a) {
  switch (a) {
    case NSLayoutAttributeNotAnAttribute:
      return "notAnAttribute";
    case NSLayoutAttributeLeft:
      return "left";
    case NSLayoutAttributeRight:
      return "right";
    case NSLayoutAttributeTop:
      return "top";
    case NSLayoutAttributeBottom:
      return "bottom";
    case NSLayoutAttributeLeading:
      return "leading";
    case NSLayoutAttributeTrailing:
      return "trailing";
    case NSLayoutAttributeWidth:
      return "width";
    case NSLayoutAttributeHeight:
      return "height";
    case NSLayoutAttributeCenterX:
      return "centerX";
    case NSLayoutAttributeCenterY:
      return "centerY";
  }
  return "?";
}

std::string itemName(const NSLayoutItem& item) {
  if (auto view = item.view()) {
    std::string name = view->className();
    if (!view->accessibilityIdentifier().empty())
      name += "(" + view->accessibilityIdentifier() + ")";
    return name;
  }
  if (auto guide = item.guide()) {
    return guide->edge() == UILayoutSupport::Edge::Top ? "topLayoutGuide" : "bottomLayoutGuide";
  }
  return "nothing";
}

}  // namespace

std::string NSLayoutConstraint::description() const {
  const char* relation = relation_ == NSLayoutRelationEqual             ? "=="
                         : relation_ == NSLayoutRelationLessThanOrEqual ? "<="
                                                                        : ">=";
  std::string text = "<NSLayoutConstraint " + itemName(firstItem_) + "." +
                     attributeName(firstAttribute_) + " " + relation + " ";
  // Without a second side only the constant is printed, as in "UIView.width == 44". With one, a
  // multiplier of 1 and a constant of 0 are left out, and a constant of -8 reads " - 8".
  bool hasSecond = !secondItem_.isEmpty() && secondAttribute_ != NSLayoutAttributeNotAnAttribute;
  if (hasSecond) {
    if (multiplier_ != 1) text += NSStringFromCGFloat(multiplier_) + "*";
    text += itemName(secondItem_) + "." + attributeName(secondAttribute_);
    if (constant_ != 0) {
      text +=
          std::string(constant_ < 0 ? " - " : " + ") + NSStringFromCGFloat(std::fabs(constant_));
    }
  } else {
    text += NSStringFromCGFloat(constant_);
  }
  if (priority_ < UILayoutPriorityRequired) {
    text += " @" + NSStringFromCGFloat(static_cast<double>(priority_));
  }
  return text + ">";
}
