/*
 * Turns rows of plain data into active layout constraints, one after another.
 */
#include "placepicker/resources/NVXConstraintTable.h"

void NVXActivateConstraintTable(const std::vector<NVXConstraintRow>& rows) {
  for (const NVXConstraintRow& row : rows) {
    auto constraint =
        NSLayoutConstraint::constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
            row.first, row.firstAttribute, row.relation, row.second, row.secondAttribute,
            row.multiplier, row.constant);
    // UIKit forbids moving an installed constraint from required to optional, so the priority goes
    // in first.
    if (row.priority != UILayoutPriorityRequired) constraint->setPriority(row.priority);
    constraint->setActive(true);
  }
}
