#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIView.h"

#include "platform/uikit/UILayoutSupport.h"

enum NSLayoutAttribute : int {
  NSLayoutAttributeNotAnAttribute = 0,
  NSLayoutAttributeLeft = 1,
  NSLayoutAttributeRight = 2,
  NSLayoutAttributeTop = 3,
  NSLayoutAttributeBottom = 4,
  NSLayoutAttributeLeading = 5,
  NSLayoutAttributeTrailing = 6,
  NSLayoutAttributeWidth = 7,
  NSLayoutAttributeHeight = 8,
  NSLayoutAttributeCenterX = 9,
  NSLayoutAttributeCenterY = 10,
};

enum NSLayoutRelation : int {
  NSLayoutRelationLessThanOrEqual = -1,
  NSLayoutRelationEqual = 0,
  NSLayoutRelationGreaterThanOrEqual = 1,
};

// What a constraint relates: a view, a controller's layout guide, or nothing. Not owned: a
// constraint whose item is gone takes no part in layout.
class NSLayoutItem {
 public:
  NSLayoutItem() = default;
  NSLayoutItem(std::nullptr_t) {}  // NOLINT: nothing, as the platform's nil
  template <class T>
  requires std::is_base_of_v<UIView, T> NSLayoutItem(const std::shared_ptr<T>& view)
      : view_(view) {}                                          // NOLINT
  NSLayoutItem(const std::shared_ptr<UILayoutSupport>& guide);  // NOLINT

  std::shared_ptr<UIView> view() const { return view_.lock(); }
  std::shared_ptr<UILayoutSupport> guide() const { return guide_.lock(); }
  bool isEmpty() const { return view_.expired() && guide_.expired(); }
  // The view that holds the item: the view itself, or the guide's controller's view.
  std::shared_ptr<UIView> hostView() const;

 private:
  std::weak_ptr<UIView> view_;
  std::weak_ptr<UILayoutSupport> guide_;
};

// first.attribute1 <relation> multiplier * second.attribute2 + constant, at a priority.
// An active constraint is owned by the nearest common ancestor of its items' views and solved
// with the others of its window in each layout pass. A required constraint that cannot hold is
// reported once and left out; the layout still completes.
class NSLayoutConstraint final : public NSObject {
 public:
  static std::shared_ptr<NSLayoutConstraint>
  constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
      NSLayoutItem firstItem, NSLayoutAttribute firstAttribute, NSLayoutRelation relation,
      NSLayoutItem secondItem, NSLayoutAttribute secondAttribute, double multiplier,
      double constant);

  static void activateConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& list);
  static void deactivateConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& list);

  bool isActive() const { return !installedOn_.expired(); }
  // Activating installs the constraint on the nearest common ancestor of its items' views;
  // items in two different trees are an error, reported, and the constraint stays inactive.
  void setActive(bool active);
  UILayoutPriority priority() const { return priority_; }
  void setPriority(UILayoutPriority priority);
  double constant() const { return constant_; }
  void setConstant(double constant);

  const NSLayoutItem& firstItem() const { return firstItem_; }
  NSLayoutAttribute firstAttribute() const { return firstAttribute_; }
  NSLayoutRelation relation() const { return relation_; }
  const NSLayoutItem& secondItem() const { return secondItem_; }
  NSLayoutAttribute secondAttribute() const { return secondAttribute_; }
  double multiplier() const { return multiplier_; }
  // "<NSLayoutConstraint UILabel.top == UIImageView.bottom + 15 @750>"
  std::string description() const override;

 private:
  friend class NSLayoutEngine;
  NSLayoutConstraint() = default;
  void changed();

  NSLayoutItem firstItem_;
  NSLayoutAttribute firstAttribute_ = NSLayoutAttributeNotAnAttribute;
  NSLayoutRelation relation_ = NSLayoutRelationEqual;
  NSLayoutItem secondItem_;
  NSLayoutAttribute secondAttribute_ = NSLayoutAttributeNotAnAttribute;
  double multiplier_ = 1;
  double constant_ = 0;
  UILayoutPriority priority_ = UILayoutPriorityRequired;
  std::weak_ptr<UIView> installedOn_;
  bool reportedUnsatisfiable_ = false;
};
