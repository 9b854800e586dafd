#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/uikit/layout/LayoutConstraint.h"
#include "platform/uikit/layout/LayoutRow.h"
#include "platform/uikit/layout/LayoutSolver.h"
#include "platform/uikit/layout/LayoutSymbol.h"
#include "platform/uikit/layout/LayoutVariable.h"

// Internal: the tableau behind LayoutSolver, whose header tells what each operation does and
// how priorities are represented. The operations here have the same contracts; the comments
// below say how they keep the tableau.
//
// The tableau: `rows_`, each `basic symbol = constant + cells` over the non-basic (parametric)
// symbols, sorted by basic symbol id; every restricted basic symbol has a constant >= 0
// (feasible), and a parametric symbol is 0. `levels_` holds one objective row per priority in
// use, highest first, over the parametric symbols; optimal means no column has a
// lexicographically negative cost.
class LayoutSolverImpl {
 public:
  LayoutSolverStatus addConstraint(const LayoutConstraint& constraint);
  LayoutSolverStatus removeConstraint(const LayoutConstraint& constraint);
  bool hasConstraint(const LayoutConstraint& constraint) const;
  LayoutSolverStatus addEditVariable(const LayoutVariable& variable, double priority);
  LayoutSolverStatus removeEditVariable(const LayoutVariable& variable);
  bool hasEditVariable(const LayoutVariable& variable) const;
  LayoutSolverStatus suggestValue(const LayoutVariable& variable, double value);
  void updateVariables();
  void reset();
  std::string debugDescription() const;

  // True, once, when the last operations met a numerical failure (no leaving row in a primal
  // step, no entering symbol in a dual step, or a runaway pivot count). The tableau is
  // feasible then but may not be optimal.
  bool takeInternalError();

  std::size_t rowCount() const { return rows_.size(); }
  std::size_t levelCount() const { return levels_.size(); }
  std::size_t variableCount() const { return variables_.size(); }

 private:
  // The symbols a constraint brought into the tableau: its marker (slack, first error, or
  // dummy) and, for a preference, its other symbol (the error, or the second error).
  struct Tag {
    LayoutSymbol marker;
    LayoutSymbol other;
  };
  struct EditInfo {
    LayoutConstraint constraint;
    Tag tag;
    double constant;  // the value last suggested
  };
  struct VariableInfo {
    LayoutSymbol symbol;
    std::uint32_t uses = 0;  // constraints naming the variable
  };
  struct BasicRow {
    LayoutSymbol symbol;
    LayoutRow row;
  };
  struct Level {
    double priority;
    std::uint32_t uses;  // constraints at this priority
    LayoutRow objective;
  };

  class PrimalGuard;
  class DualGuard;

  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

  LayoutSymbol newSymbol(LayoutSymbolType type);
  // The variable's symbol, created (with no uses yet) when the variable is new.
  LayoutSymbol symbolFor(const LayoutVariable& variable);
  // The constraint's row in terms of the parametric symbols, with its new symbols in `tag` and
  // its errors in its level's objective; the constant made >= 0.
  LayoutRow createRow(const LayoutConstraint& constraint, Tag& tag);
  // The symbol to make basic for a new row: an external symbol (a variable new to the solver
  // first, whose row then leaves the others untouched, as in the Cassowary paper), else the
  // marker or other when it is a slack or error with a negative coefficient; invalid when none
  // is. Symbols with ids from firstNewId on were made for this row.
  static LayoutSymbol chooseSubject(const LayoutRow& row, const Tag& tag, std::uint32_t firstNewId);
  // Phase one for a row without a subject: minimise an artificial variable standing for the
  // row. True when it reached 0, that is when the row can hold; the artificial variable is then
  // gone from the tableau. On false the tableau has been pivoted and must be restored from the
  // snapshot.
  bool addWithArtificialVariable(const LayoutRow& row);

  // Primal simplex over `objectives` (the levels, or the artificial objective alone).
  void optimize(std::span<const Level> objectives);
  // Dual simplex over the rows in infeasible_, keeping the levels optimal.
  void dualOptimize();
  // The oldest parametric non-dummy symbol whose cost is lexicographically negative.
  static LayoutSymbol enteringSymbol(std::span<const Level> objectives);
  // The restricted row that bounds `entering` first (minimum ratio, oldest on ties).
  std::size_t leavingRow(LayoutSymbol entering) const;
  // The symbol of `row` (leaving with a negative constant) whose cost over its coefficient is
  // lexicographically smallest, among those with positive coefficients.
  LayoutSymbol dualEnteringSymbol(const LayoutRow& row) const;
  bool dualRatioLess(LayoutSymbol a, double aCoefficient, LayoutSymbol b,
                     double bCoefficient) const;
  // The row through which a removed constraint's parametric marker enters the basis.
  std::size_t markerLeavingRow(LayoutSymbol marker) const;
  // Makes `entering` basic in row `index` in place of its basic symbol.
  void pivot(std::size_t index, LayoutSymbol entering);
  // Replaces `symbol` by `row` in every row but `skip` (in none when !inRows) and in every
  // objective, noting the rows that turn infeasible.
  void substitute(LayoutSymbol symbol, const LayoutRow& row, std::size_t skip, bool inRows = true);

  std::size_t findRow(LayoutSymbol symbol) const;
  void insertRow(LayoutSymbol symbol, LayoutRow row);
  void eraseRow(std::size_t index) { rows_.erase(rows_.begin() + static_cast<long>(index)); }
  // Gives row `index` a new basic symbol and moves it to its sorted place.
  void rekeyRow(std::size_t index, LayoutSymbol symbol);

  Level& retainLevel(double priority);
  void releaseLevel(double priority);
  std::size_t findLevel(double priority) const;
  // Takes the error's cost out of the objective (before the constraint's row goes).
  void removeErrorEffects(LayoutSymbol error, LayoutRow& objective);
  // One use fewer for each variable of the expression; a variable without uses leaves.
  void releaseVariables(const LayoutExpression& expression);
  // Takes the symbol out of the tableau: its row, if basic, and its cells everywhere.
  void purgeSymbol(LayoutSymbol symbol);
  // The variable's value in the present solution; its last written value when unknown.
  double currentValue(const LayoutVariable& variable) const;

  void takeSnapshot();
  void restoreSnapshot();
  std::string symbolName(LayoutSymbol symbol,
                         const std::unordered_map<std::uint32_t, std::string>& names) const;
  std::string rowText(const LayoutRow& row,
                      const std::unordered_map<std::uint32_t, std::string>& names) const;

  std::unordered_map<LayoutConstraint, Tag> constraints_;
  std::unordered_map<LayoutVariable, EditInfo> edits_;
  std::unordered_map<LayoutVariable, VariableInfo> variables_;
  std::vector<BasicRow> rows_;
  std::vector<Level> levels_;
  Level artificial_{0, 0, LayoutRow()};
  bool artificialActive_ = false;
  std::vector<LayoutSymbol> infeasible_;
  std::uint32_t nextSymbolId_ = 1;
  bool internalError_ = false;

  // Working storage, kept to spare allocations.
  std::vector<LayoutCell> scratch_;
  std::vector<LayoutVariable> newVariables_;
  std::vector<BasicRow> snapshotRows_;
  std::vector<Level> snapshotLevels_;
  std::vector<LayoutSymbol> snapshotInfeasible_;
};
