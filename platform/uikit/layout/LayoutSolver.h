#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "platform/uikit/layout/LayoutConstraint.h"
#include "platform/uikit/layout/LayoutExpression.h"
#include "platform/uikit/layout/LayoutVariable.h"

class LayoutSolverImpl;

// What an operation of the solver did. Every refused operation leaves the solver as it was.
enum class LayoutSolverStatus {
  Ok,
  UnsatisfiableConstraint,  // a required constraint contradicts the required ones present
  DuplicateConstraint,      // the constraint is in the solver already
  UnknownConstraint,        // the constraint is not in the solver
  DuplicateEditVariable,    // the variable is an edit variable already
  UnknownEditVariable,      // the variable is not an edit variable
  BadRequiredStrength,      // an edit variable may not be required (priority 1000)
  InvalidStrength,          // a priority is not a number in (0, 1000]
  InvalidValue,             // a coefficient, constant or suggested value is NaN or infinite
  InternalError,            // a numerical failure of the solver: a bug, please report it
};

// "Ok", "UnsatisfiableConstraint", ...
const char* LayoutSolverStatusName(LayoutSolverStatus status);
std::ostream& operator<<(std::ostream& stream, LayoutSolverStatus status);

// An incremental linear constraint solver in the manner of Cassowary (Badros, Borning and
// Stuckey): a simplex tableau kept optimal while constraints come and go, and a dual simplex
// step to follow values suggested for edit variables, as a drag or a changing window size does.
//
// Priorities (strengths). A constraint's priority is a number in (0, 1000]. 1000 is required:
// the solution satisfies every required constraint, or the constraint that would make that
// impossible is refused. Below 1000 priorities are strictly ordered: no amount of violation of
// lower priorities outweighs any violation of a higher one, so one constraint at 251 beats a
// thousand at 250 pulling the other way. Among constraints of one priority the solver minimises
// the sum of their errors (the amount by which each misses, in points).
//
// How: the objective is lexicographic. Each distinct priority in use is a level with its own
// objective row, the sum of the error symbols of its constraints with coefficient 1; the
// levels are ordered from the highest priority down. A column's cost is the vector of its
// coefficients over the levels, compared level by level (the first one that is not near zero
// decides), and the primal and dual simplex steps choose their pivots by those comparisons.
// That is the "symbolic weight" of the Cassowary paper, with one component per priority in use
// instead of a fixed three. Folding the levels into one number (kiwi's 1e6/1e3/1 scheme, or a
// base large enough for 1000 levels) either loses the order between neighbours such as 250 and
// 251, or needs weights so far apart that the smaller ones drown in rounding at 1e-8. The cost
// is one objective row per level in use (typically three to six) to update on each pivot.
//
// The pivoting rules take, among the candidates, the oldest symbol (Bland's rule), which keeps
// the degenerate pivots of layout systems from cycling, and a pivot limit turns a runaway into
// InternalError instead of a hang.
//
// Tolerances. Coefficients within 1e-8 of zero are dropped from the tableau; a pivot element
// must exceed 1e-7 in magnitude; and in the lexicographic comparisons an objective cost within
// 1e-6 of zero counts as zero. The last is wider on purpose: after many incremental edits,
// rounding leaves costs of order 1e-8 where exact arithmetic has 0, and at a high priority such
// noise would hide a real cost at a lower one (the solver would stop short of the optimum).
// The price is that a cost gradient under 1e-6 point of error per point of movement is not
// followed, which is far below what a layout can show.
//
// Every operation that changes the system ends by re-optimising, from a scope guard, so the
// tableau is feasible and optimal on every return, refusals included. The variables' values are
// written only by updateVariables(). A constraint or edit variable holds its variables; when
// the last one that names a variable goes, the solver forgets the variable (and stops writing
// its value).
//
// Not thread-safe; one solver per layout engine.
class LayoutSolver {
 public:
  LayoutSolver();
  ~LayoutSolver();
  // A moved-from solver may only be destroyed or assigned to.
  LayoutSolver(LayoutSolver&&) noexcept;
  LayoutSolver& operator=(LayoutSolver&&) noexcept;
  LayoutSolver(const LayoutSolver&) = delete;
  LayoutSolver& operator=(const LayoutSolver&) = delete;

  // Adds the constraint and re-solves.
  // Errors: DuplicateConstraint when it is present; InvalidStrength when its priority is not in
  // (0, 1000]; InvalidValue when a coefficient or the constant is NaN or infinite;
  // UnsatisfiableConstraint when it is required and cannot hold together with the required
  // constraints present. On any error the solver, its tableau included, is unchanged.
  LayoutSolverStatus addConstraint(const LayoutConstraint& constraint);
  // Removes the constraint and re-solves. Errors: UnknownConstraint when it is not present.
  LayoutSolverStatus removeConstraint(const LayoutConstraint& constraint);
  bool hasConstraint(const LayoutConstraint& constraint) const;

  // Makes the variable an edit variable: a constraint `variable == v` at the priority whose v
  // suggestValue() changes. v starts at the variable's present solution (its last written
  // value when the solver does not know it yet), so adding an edit variable moves nothing.
  // Errors: DuplicateEditVariable when it is one already; InvalidStrength when the priority is
  // not in (0, 1000]; BadRequiredStrength when it is 1000.
  LayoutSolverStatus addEditVariable(const LayoutVariable& variable, double priority);
  // Removes the edit variable's constraint and re-solves.
  // Errors: UnknownEditVariable when it is not an edit variable.
  LayoutSolverStatus removeEditVariable(const LayoutVariable& variable);
  bool hasEditVariable(const LayoutVariable& variable) const;
  // Moves the edit variable's target to the value and re-solves by dual simplex, which costs
  // a few pivots for a small move. Errors: UnknownEditVariable when it is not an edit
  // variable; InvalidValue when the value is NaN or infinite.
  LayoutSolverStatus suggestValue(const LayoutVariable& variable, double value);

  // Writes the present solution into every variable the solver knows (value()).
  void updateVariables();
  // Forgets every constraint, edit variable and variable; the variables keep their values.
  void reset();

  // The state, for test failure messages: counts, the objective levels, the basic rows, the
  // edit variables and the solution. Symbols show as name#id for variables and s#, e#, d# for
  // slack, error and dummy symbols.
  std::string debugDescription() const;

 private:
  friend class LayoutSolverTestAccess;  // tests only: reads the tableau's size

  LayoutSolverStatus finish(LayoutSolverStatus status);

  std::unique_ptr<LayoutSolverImpl> impl_;
};
