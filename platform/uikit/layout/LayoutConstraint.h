#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/layout/LayoutExpression.h"

// How a constraint's expression compares with zero.
enum class LayoutRelation { LessOrEqual, Equal, GreaterOrEqual };

// A priority of 1000 makes a constraint required (hard); anything in (0, 1000) is a preference,
// and a higher one always wins over any number of lower ones (see LayoutSolver.h).
inline constexpr double kLayoutPriorityRequired = 1000;

// `lhs <relation> rhs` at a priority, kept as `lhs - rhs <relation> 0`:
// `LayoutConstraint(right, LayoutRelation::LessOrEqual, 100, 750)` is right <= 100 at 750.
// An immutable, cheap shared handle: copies are the same constraint, and two constraints are
// equal only when one is a copy of the other, never because they read alike. The solver checks
// the values when the constraint is added: a priority outside (0, 1000] or a non-finite
// coefficient or constant is refused there.
class LayoutConstraint {
 public:
  LayoutConstraint(const LayoutExpression& lhs, LayoutRelation relation,
                   const LayoutExpression& rhs, double priority = kLayoutPriorityRequired);

  // lhs - rhs, reduced: one term per variable (LayoutExpression::reduced()).
  const LayoutExpression& expression() const { return data_->expression; }
  LayoutRelation relation() const { return data_->relation; }
  double priority() const { return data_->priority; }
  bool isRequired() const { return data_->priority >= kLayoutPriorityRequired; }
  // "x - y + 10 >= 0 @250" (no "@" part when required).
  std::string description() const;

  friend bool operator==(const LayoutConstraint& a, const LayoutConstraint& b) {
    return a.data_ == b.data_;
  }

 private:
  friend struct std::hash<LayoutConstraint>;

  struct Data {
    LayoutExpression expression;
    LayoutRelation relation;
    double priority;
  };

  std::shared_ptr<const Data> data_;
};

template <>
struct std::hash<LayoutConstraint> {
  std::size_t operator()(const LayoutConstraint& constraint) const noexcept {
    return std::hash<const void*>()(constraint.data_.get());
  }
};
