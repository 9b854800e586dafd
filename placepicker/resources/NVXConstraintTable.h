#pragma once

#include <vector>

#include "platform/uikit/NSLayoutConstraint.h"

// One row of a table of layout constraints, as the screens list them: first item and
// attribute, relation, second item and attribute, multiplier, constant, priority.
struct NVXConstraintRow {
  NSLayoutItem first;
  NSLayoutAttribute firstAttribute;
  NSLayoutRelation relation;
  NSLayoutItem second;
  NSLayoutAttribute secondAttribute;
  double multiplier = 1;
  double constant = 0;
  UILayoutPriority priority = UILayoutPriorityRequired;
};

// Makes the table's constraints in row order and activates each right after it is made; a
// priority other than required is set before the activation.
void NVXActivateConstraintTable(const std::vector<NVXConstraintRow>& rows);
