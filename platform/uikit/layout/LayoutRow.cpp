/*
 * Does the sparse row arithmetic of the simplex tableau: looking up, adding, solving for and
 * substituting symbols. Lookups are binary searches and merge() is one linear pass over two rows,
 * so both depend on the cells staying in ascending id order with one cell per id. Changes to a
 * single symbol edit the cells in place, while combining two rows goes through merge(). That
 * leaves the constant alone, so its callers adjust it themselves.
 */
#include "platform/uikit/layout/LayoutRow.h"

#include <algorithm>
#include <utility>

namespace {

bool cellBefore(const LayoutCell& cell, LayoutSymbol symbol) {
  return cell.symbol.id < symbol.id;
}

}  // namespace

std::vector<LayoutCell>::const_iterator LayoutRow::find(LayoutSymbol symbol) const {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), symbol, cellBefore);
  return it != cells_.end() && it->symbol.id == symbol.id ? it : cells_.end();
}

std::vector<LayoutCell>::iterator LayoutRow::find(LayoutSymbol symbol) {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), symbol, cellBefore);
  return it != cells_.end() && it->symbol.id == symbol.id ? it : cells_.end();
}

double LayoutRow::coefficientFor(LayoutSymbol symbol) const {
  auto it = find(symbol);
  return it == cells_.end() ? 0.0 : it->coefficient;
}

bool LayoutRow::allDummies() const {
  return std::all_of(cells_.begin(), cells_.end(), [](const LayoutCell& cell) {
    return cell.symbol.type == LayoutSymbolType::Dummy;
  });
}

void LayoutRow::insert(LayoutSymbol symbol, double coefficient) {
  // When the symbol is absent, the lower bound is also the position that keeps the cells sorted.
  auto it = std::lower_bound(cells_.begin(), cells_.end(), symbol, cellBefore);
  if (it != cells_.end() && it->symbol.id == symbol.id) {
    it->coefficient += coefficient;
    if (nearZero(it->coefficient)) cells_.erase(it);
  } else if (!nearZero(coefficient)) {
    cells_.insert(it, LayoutCell{symbol, coefficient});
  }
}

void LayoutRow::insert(const LayoutRow& other, double coefficient,
                       std::vector<LayoutCell>& scratch) {
  constant_ += other.constant_ * coefficient;
  // The default symbol stands for "skip nothing", which holds only while no cell carries its id.
  merge(other, coefficient, LayoutSymbol{}, scratch);
}

void LayoutRow::remove(LayoutSymbol symbol) {
  auto it = find(symbol);
  if (it != cells_.end()) cells_.erase(it);
}

void LayoutRow::reverseSign() {
  constant_ = -constant_;
  for (LayoutCell& cell : cells_)
    cell.coefficient = -cell.coefficient;
}

// `0 = 10 + 2*x - 4*y` solved for x has factor -0.5 and becomes `x = -5 + 2*y`.
void LayoutRow::solveFor(LayoutSymbol symbol) {
  auto it = find(symbol);
  double factor = -1.0 / it->coefficient;
  cells_.erase(it);
  constant_ *= factor;
  for (LayoutCell& cell : cells_)
    cell.coefficient *= factor;
}

// Moving lhs across gives `0 = row - lhs`, hence the -1: `s = 6 - 2*x` becomes `x = 3 - 0.5*s`.
void LayoutRow::solveFor(LayoutSymbol lhs, LayoutSymbol rhs) {
  insert(lhs, -1.0);
  solveFor(rhs);
}

bool LayoutRow::substitute(LayoutSymbol symbol, const LayoutRow& row,
                           std::vector<LayoutCell>& scratch) {
  auto it = find(symbol);
  if (it == cells_.end()) return false;
  // Copied out because merge() replaces the cells the iterator points into. Putting `x = 3 + 2*y`
  // into `1 + 4*x` gives `13 + 8*y`.
  double coefficient = it->coefficient;
  constant_ += row.constant_ * coefficient;
  merge(row, coefficient, symbol, scratch);
  return true;
}

void LayoutRow::clear() {
  constant_ = 0;
  cells_.clear();
}

void LayoutRow::merge(const LayoutRow& other, double factor, LayoutSymbol skip,
                      std::vector<LayoutCell>& scratch) {
  scratch.clear();
  scratch.reserve(cells_.size() + other.cells_.size());
  auto a = cells_.begin();
  auto aEnd = cells_.end();
  auto b = other.cells_.begin();
  auto bEnd = other.cells_.end();
  while (a != aEnd || b != bEnd) {
    LayoutCell cell;
    if (b == bEnd || (a != aEnd && a->symbol.id < b->symbol.id)) {
      cell = *a++;
      if (cell.symbol.id == skip.id) continue;
      scratch.push_back(cell);  // an untouched cell keeps its coefficient
      continue;
    }
    if (a == aEnd || b->symbol.id < a->symbol.id) {
      cell = LayoutCell{b->symbol, b->coefficient * factor};
      ++b;
    } else {
      // If the incoming row itself has the skipped symbol, the old coefficient counts as 0 and
      // only the incoming share stays.
      double base = a->symbol.id == skip.id ? 0.0 : a->coefficient;
      cell = LayoutCell{a->symbol, base + b->coefficient * factor};
      ++a;
      ++b;
    }
    if (!nearZero(cell.coefficient)) scratch.push_back(cell);
  }
  // The old cells' storage passes to the scratch vector, ready for the next merge.
  cells_.swap(scratch);
}
