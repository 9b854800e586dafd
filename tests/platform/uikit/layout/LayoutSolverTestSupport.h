#pragma once

#include <cstddef>

#include "platform/uikit/layout/LayoutConstraint.h"
#include "platform/uikit/layout/LayoutSolver.h"
#include "platform/uikit/layout/LayoutSolverImpl.h"

// Tests only: the size of a solver's tableau, without widening LayoutSolver.
class LayoutSolverTestAccess {
 public:
  static std::size_t rowCount(const LayoutSolver& solver) { return solver.impl_->rowCount(); }
  static std::size_t levelCount(const LayoutSolver& solver) { return solver.impl_->levelCount(); }
  static std::size_t variableCount(const LayoutSolver& solver) {
    return solver.impl_->variableCount();
  }
};

namespace layout_test {

// Short spellings of `lhs == rhs`, `lhs <= rhs` and `lhs >= rhs` at a priority.
inline LayoutConstraint Eq(const LayoutExpression& lhs, const LayoutExpression& rhs,
                           double priority = kLayoutPriorityRequired) {
  return LayoutConstraint(lhs, LayoutRelation::Equal, rhs, priority);
}
inline LayoutConstraint Le(const LayoutExpression& lhs, const LayoutExpression& rhs,
                           double priority = kLayoutPriorityRequired) {
  return LayoutConstraint(lhs, LayoutRelation::LessOrEqual, rhs, priority);
}
inline LayoutConstraint Ge(const LayoutExpression& lhs, const LayoutExpression& rhs,
                           double priority = kLayoutPriorityRequired) {
  return LayoutConstraint(lhs, LayoutRelation::GreaterOrEqual, rhs, priority);
}

}  // namespace layout_test
