/*
 * Forwards the public solver interface to a LayoutSolverImpl held by unique_ptr, and gives the
 * statuses their printable names. Operations that return a status pass it through finish(), where
 * an internal error overrides what the operation itself reported. Queries, updateVariables() and
 * reset() go straight to the implementation.
 */
#include "platform/uikit/layout/LayoutSolver.h"

#include <ostream>

#include "platform/uikit/layout/LayoutSolverImpl.h"

const char* LayoutSolverStatusName(LayoutSolverStatus status) {
  switch (status) {
    case LayoutSolverStatus::Ok:
      return "Ok";
    case LayoutSolverStatus::UnsatisfiableConstraint:
      return "UnsatisfiableConstraint";
    case LayoutSolverStatus::DuplicateConstraint:
      return "DuplicateConstraint";
    case LayoutSolverStatus::UnknownConstraint:
      return "UnknownConstraint";
    case LayoutSolverStatus::DuplicateEditVariable:
      return "DuplicateEditVariable";
    case LayoutSolverStatus::UnknownEditVariable:
      return "UnknownEditVariable";
    case LayoutSolverStatus::BadRequiredStrength:
      return "BadRequiredStrength";
    case LayoutSolverStatus::InvalidStrength:
      return "InvalidStrength";
    case LayoutSolverStatus::InvalidValue:
      return "InvalidValue";
    case LayoutSolverStatus::InternalError:
      return "InternalError";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "?";
}

std::ostream& operator<<(std::ostream& stream, LayoutSolverStatus status) {
  return stream << LayoutSolverStatusName(status);
}

LayoutSolver::LayoutSolver() : impl_(std::make_unique<LayoutSolverImpl>()) {}
// Defaulted here, not in the header, because destroying the unique_ptr needs the complete
// LayoutSolverImpl, which the header only declares; move assignment needs it too.
LayoutSolver::~LayoutSolver() = default;
// Leaves the source's impl_ null, and the methods below dereference it unchecked.
LayoutSolver::LayoutSolver(LayoutSolver&&) noexcept = default;
LayoutSolver& LayoutSolver::operator=(LayoutSolver&&) noexcept = default;

// The operation has already run when its status arrives as the argument, so a failure during its
// closing re-optimisation is seen here too.
LayoutSolverStatus LayoutSolver::finish(LayoutSolverStatus status) {
  return impl_->takeInternalError() ? LayoutSolverStatus::InternalError : status;
}

LayoutSolverStatus LayoutSolver::addConstraint(const LayoutConstraint& constraint) {
  return finish(impl_->addConstraint(constraint));
}

LayoutSolverStatus LayoutSolver::removeConstraint(const LayoutConstraint& constraint) {
  return finish(impl_->removeConstraint(constraint));
}

bool LayoutSolver::hasConstraint(const LayoutConstraint& constraint) const {
  return impl_->hasConstraint(constraint);
}

LayoutSolverStatus LayoutSolver::addEditVariable(const LayoutVariable& variable, double priority) {
  return finish(impl_->addEditVariable(variable, priority));
}

LayoutSolverStatus LayoutSolver::removeEditVariable(const LayoutVariable& variable) {
  return finish(impl_->removeEditVariable(variable));
}

bool LayoutSolver::hasEditVariable(const LayoutVariable& variable) const {
  return impl_->hasEditVariable(variable);
}

LayoutSolverStatus LayoutSolver::suggestValue(const LayoutVariable& variable, double value) {
  return finish(impl_->suggestValue(variable, value));
}

// One call after a batch of changes is enough, since the operations above re-solve without writing
// any variable's value.
void LayoutSolver::updateVariables() {
  impl_->updateVariables();
}

void LayoutSolver::reset() {
  impl_->reset();
}

std::string LayoutSolver::debugDescription() const {
  return impl_->debugDescription();
}
