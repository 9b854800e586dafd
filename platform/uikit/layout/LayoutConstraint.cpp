#include "platform/uikit/layout/LayoutConstraint.h"

#include <cstdio>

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
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, " @%g", data_->priority);
    text += buffer;
  }
  return text;
}
