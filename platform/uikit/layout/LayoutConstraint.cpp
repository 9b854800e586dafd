/*
 * Builds a constraint's shared, immutable data by moving both sides into one expression, and
 * renders it as text compared with zero.
 */
#include "platform/uikit/layout/LayoutConstraint.h"

#include "platform/graphics/CGGeometry.h"

// Reducing after the subtraction cancels variables found on both sides: `x + 10 <= x + y` is kept
// as `-y + 10 <= 0`.
LayoutConstraint::LayoutConstraint(const LayoutExpression& lhs, LayoutRelation relation,
                                   const LayoutExpression& rhs, double priority)
    : data_(std::make_shared<const Data>(Data{(lhs - rhs).reduced(), relation, priority})) {}

std::string LayoutConstraint::description() const {
  std::string text = data_->expression.description();
  switch (data_->relation) {
    case LayoutRelation::LessOrEqual:
      text += " <= 0";
      break;
    case LayoutRelation::Equal:
      text += " == 0";
      break;
    case LayoutRelation::GreaterOrEqual:
      text += " >= 0";
      break;
  }
  if (!isRequired()) {
    text += " @" + NSStringFromCGFloat(data_->priority);
  }
  return text;
}
