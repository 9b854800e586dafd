#pragma once

#include <vector>

#include "platform/uikit/layout/LayoutSymbol.h"

// Internal to the solver. One coefficient of a row.
struct LayoutCell {
  LayoutSymbol symbol;
  double coefficient;
};

// Internal to the solver. A row of the tableau, `constant + sum(coefficient * symbol)`, with the
// cells sorted by symbol id and no coefficient within 1e-8 of zero left in by insert() or
// substitute(). A basic row is read as `basic symbol = row`; an objective row as the
// function's value.
//
// The operations that combine two rows merge into a caller-owned scratch vector and swap it
// in, so once the vectors have grown to the tableau's size no operation allocates.
class LayoutRow {
 public:
  static constexpr double kEpsilon = 1e-8;
  static bool nearZero(double value) { return value < kEpsilon && value > -kEpsilon; }

  LayoutRow() = default;
  explicit LayoutRow(double constant) : constant_(constant) {}

  double constant() const { return constant_; }
  const std::vector<LayoutCell>& cells() const { return cells_; }
  // 0 when the symbol has no cell.
  double coefficientFor(LayoutSymbol symbol) const;
  bool contains(LayoutSymbol symbol) const { return find(symbol) != cells_.end(); }
  // True when every cell is a dummy (true for a row without cells).
  bool allDummies() const;

  // Adds to the constant and returns the new constant.
  double add(double value) { return constant_ += value; }
  // Adds `coefficient * symbol`; the cell goes when the sum is near zero.
  void insert(LayoutSymbol symbol, double coefficient);
  // Adds `coefficient * other`, constant included.
  void insert(const LayoutRow& other, double coefficient, std::vector<LayoutCell>& scratch);
  void remove(LayoutSymbol symbol);
  void reverseSign();
  // Reads `0 = row` as `symbol = row'`: the symbol's cell goes and the rest is divided by
  // minus its coefficient. Precondition: the row has a cell for the symbol.
  void solveFor(LayoutSymbol symbol);
  // Reads `lhs = row` as `rhs = row'`. Precondition: the row has a cell for rhs, none for lhs.
  void solveFor(LayoutSymbol lhs, LayoutSymbol rhs);
  // Replaces the symbol, if the row has it, by `row`; returns whether it did.
  bool substitute(LayoutSymbol symbol, const LayoutRow& row, std::vector<LayoutCell>& scratch);
  // Zero constant, no cells; keeps the capacity.
  void clear();

 private:
  std::vector<LayoutCell>::const_iterator find(LayoutSymbol symbol) const;
  std::vector<LayoutCell>::iterator find(LayoutSymbol symbol);
  // cells_ (without `skip`) + factor * other.cells_, into scratch, then swapped in.
  void merge(const LayoutRow& other, double factor, LayoutSymbol skip,
             std::vector<LayoutCell>& scratch);

  double constant_ = 0;
  std::vector<LayoutCell> cells_;
};
