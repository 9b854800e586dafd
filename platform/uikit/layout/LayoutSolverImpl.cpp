#include "platform/uikit/layout/LayoutSolverImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace {

// Three tolerances (see LayoutSolver.h): cells under kEpsilon are dropped from rows; a pivot
// element must exceed kPivotEpsilon; an objective cost (or a difference of dual ratios) under
// kCostEpsilon counts as zero in the lexicographic comparisons, so that rounding noise at a high
// priority cannot hide a real cost at a lower one.
constexpr double kEpsilon = LayoutRow::kEpsilon;
constexpr double kPivotEpsilon = 1e-7;
constexpr double kCostEpsilon = 1e-6;

bool costIsZero(double cost) {
  return cost < kCostEpsilon && cost > -kCostEpsilon;
}

bool isValidPriority(double priority) {
  return std::isfinite(priority) && priority > 0 && priority <= kLayoutPriorityRequired;
}

bool isFinite(const LayoutExpression& expression) {
  if (!std::isfinite(expression.constant())) return false;
  return std::all_of(expression.terms().begin(), expression.terms().end(),
                     [](const LayoutTerm& term) { return std::isfinite(term.coefficient()); });
}

bool isValidRelation(LayoutRelation relation) {
  return relation == LayoutRelation::LessOrEqual || relation == LayoutRelation::Equal ||
         relation == LayoutRelation::GreaterOrEqual;
}

std::string formatNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.12g", value);
  return buffer;
}

// A bound on the pivots of one optimisation, far above what a layout system needs, so that a
// numerical failure ends as an internal error instead of a hang.
std::size_t pivotLimit(std::size_t rows) {
  return 1000 + 50 * rows;
}

}  // namespace

// Re-optimises when it goes out of scope, on every path out of an operation that changed the
// system: the primal simplex over the levels, then the dual simplex for any row that rounding
// left infeasible. On a path that changed nothing it makes no pivot.
class LayoutSolverImpl::PrimalGuard {
 public:
  explicit PrimalGuard(LayoutSolverImpl& solver) : solver_(solver) {}
  ~PrimalGuard() {
    solver_.optimize(solver_.levels_);
    solver_.dualOptimize();
  }
  PrimalGuard(const PrimalGuard&) = delete;
  PrimalGuard& operator=(const PrimalGuard&) = delete;

 private:
  LayoutSolverImpl& solver_;
};

// Restores feasibility by the dual simplex when it goes out of scope (after a suggested value
// moved some constants).
class LayoutSolverImpl::DualGuard {
 public:
  explicit DualGuard(LayoutSolverImpl& solver) : solver_(solver) {}
  ~DualGuard() { solver_.dualOptimize(); }
  DualGuard(const DualGuard&) = delete;
  DualGuard& operator=(const DualGuard&) = delete;

 private:
  LayoutSolverImpl& solver_;
};

// MARK: - Operations

// Preconditions checked before anything changes: not present, valid priority, finite
// expression. Then the row is built, and made basic in one of three ways: through its subject;
// as a redundant required equation (only dummies, constant zero: its dummy becomes basic);
// or through phase one with an artificial variable. A required row that cannot hold leaves
// through the snapshot taken before phase one (or before any pivot, on the dummy path), with
// the new variables and symbol ids given back.
LayoutSolverStatus LayoutSolverImpl::addConstraint(const LayoutConstraint& constraint) {
  if (constraints_.contains(constraint)) return LayoutSolverStatus::DuplicateConstraint;
  if (!isValidPriority(constraint.priority())) return LayoutSolverStatus::InvalidStrength;
  if (!isFinite(constraint.expression()) || !isValidRelation(constraint.relation())) {
    return LayoutSolverStatus::InvalidValue;
  }

  PrimalGuard guard(*this);
  const std::uint32_t firstNewId = nextSymbolId_;
  newVariables_.clear();
  auto giveBack = [&] {
    for (const LayoutVariable& variable : newVariables_)
      variables_.erase(variable);
    newVariables_.clear();
    nextSymbolId_ = firstNewId;
  };

  Tag tag;
  LayoutRow row = createRow(constraint, tag);
  LayoutSymbol subject = chooseSubject(row, tag, firstNewId);
  if (!subject.isValid() && row.allDummies()) {
    // Only a required equation can get here (preferences always have a subject), so the
    // levels are untouched.
    if (!LayoutRow::nearZero(row.constant())) {
      giveBack();
      return LayoutSolverStatus::UnsatisfiableConstraint;
    }
    subject = tag.marker;
  }

  if (subject.isValid()) {
    row.solveFor(subject);
    // A symbol made by this call is in no row yet: only the objectives can hold it (an error).
    substitute(subject, row, kNoRow, /*inRows=*/subject.id < firstNewId);
    insertRow(subject, std::move(row));
  } else {
    takeSnapshot();
    if (!addWithArtificialVariable(row)) {
      restoreSnapshot();
      giveBack();
      return LayoutSolverStatus::UnsatisfiableConstraint;
    }
  }

  constraints_.emplace(constraint, tag);
  for (const LayoutTerm& term : constraint.expression().terms()) {
    ++variables_[term.variable()].uses;
  }
  return LayoutSolverStatus::Ok;
}

// The constraint's error costs leave its level first (so the pivots below do not carry them);
// then its marker's row goes: dropped when the marker is basic, else after pivoting the marker
// into the basis. What is left is the tableau of the other constraints.
LayoutSolverStatus LayoutSolverImpl::removeConstraint(const LayoutConstraint& constraint) {
  auto it = constraints_.find(constraint);
  if (it == constraints_.end()) return LayoutSolverStatus::UnknownConstraint;

  PrimalGuard guard(*this);
  Tag tag = it->second;
  constraints_.erase(it);

  if (!constraint.isRequired()) {
    LayoutRow& objective = levels_[findLevel(constraint.priority())].objective;
    removeErrorEffects(tag.marker, objective);
    removeErrorEffects(tag.other, objective);
  }

  std::size_t index = findRow(tag.marker);
  if (index != kNoRow) {
    eraseRow(index);
  } else {
    index = markerLeavingRow(tag.marker);
    // kNoRow: the marker has no cell left anywhere, so nothing holds the constraint.
    if (index != kNoRow) {
      BasicRow& basic = rows_[index];
      basic.row.solveFor(basic.symbol, tag.marker);
      substitute(tag.marker, basic.row, index);
      eraseRow(index);
    }
  }

  // In exact arithmetic the constraint's symbols are gone now; rounding may leave noise cells.
  purgeSymbol(tag.marker);
  if (tag.other.isValid()) purgeSymbol(tag.other);
  if (!constraint.isRequired()) releaseLevel(constraint.priority());
  releaseVariables(constraint.expression());
  return LayoutSolverStatus::Ok;
}

bool LayoutSolverImpl::hasConstraint(const LayoutConstraint& constraint) const {
  return constraints_.contains(constraint);
}

// An edit variable is a preference `variable - v == 0`, v its present value; its errors are
// the tag's marker (plus) and other (minus).
LayoutSolverStatus LayoutSolverImpl::addEditVariable(const LayoutVariable& variable,
                                                     double priority) {
  if (edits_.contains(variable)) return LayoutSolverStatus::DuplicateEditVariable;
  if (!isValidPriority(priority)) return LayoutSolverStatus::InvalidStrength;
  if (priority >= kLayoutPriorityRequired) return LayoutSolverStatus::BadRequiredStrength;

  double start = currentValue(variable);
  LayoutConstraint constraint(variable, LayoutRelation::Equal, start, priority);
  LayoutSolverStatus status = addConstraint(constraint);
  if (status != LayoutSolverStatus::Ok) return status;
  edits_.emplace(variable, EditInfo{constraint, constraints_.at(constraint), start});
  return LayoutSolverStatus::Ok;
}

LayoutSolverStatus LayoutSolverImpl::removeEditVariable(const LayoutVariable& variable) {
  auto it = edits_.find(variable);
  if (it == edits_.end()) return LayoutSolverStatus::UnknownEditVariable;
  LayoutConstraint constraint = it->second.constraint;
  edits_.erase(it);
  return removeConstraint(constraint);
}

bool LayoutSolverImpl::hasEditVariable(const LayoutVariable& variable) const {
  return edits_.contains(variable);
}

// Moving the target by delta is the same system with the plus error replaced by
// (plus + delta): a constant change in the rows that hold it. Rows that turn negative go to the
// dual simplex, which the guard runs on the way out.
LayoutSolverStatus LayoutSolverImpl::suggestValue(const LayoutVariable& variable, double value) {
  auto it = edits_.find(variable);
  if (it == edits_.end()) return LayoutSolverStatus::UnknownEditVariable;
  if (!std::isfinite(value)) return LayoutSolverStatus::InvalidValue;

  DualGuard guard(*this);
  EditInfo& info = it->second;
  double delta = value - info.constant;
  info.constant = value;

  // The plus error basic: only its own row has it.
  std::size_t index = findRow(info.tag.marker);
  if (index != kNoRow) {
    if (rows_[index].row.add(-delta) < 0) infeasible_.push_back(info.tag.marker);
    return LayoutSolverStatus::Ok;
  }
  // The minus error basic: its row is the only one with the plus error (coefficient 1).
  index = findRow(info.tag.other);
  if (index != kNoRow) {
    if (rows_[index].row.add(delta) < 0) infeasible_.push_back(info.tag.other);
    return LayoutSolverStatus::Ok;
  }
  // Both parametric: every row with the plus error moves by its coefficient times delta.
  for (BasicRow& basic : rows_) {
    double coefficient = basic.row.coefficientFor(info.tag.marker);
    if (coefficient != 0 && basic.row.add(delta * coefficient) < 0 &&
        basic.symbol.type != LayoutSymbolType::External) {
      infeasible_.push_back(basic.symbol);
    }
  }
  return LayoutSolverStatus::Ok;
}

void LayoutSolverImpl::updateVariables() {
  for (auto& [variable, info] : variables_) {
    std::size_t index = findRow(info.symbol);
    // + 0.0 turns a -0 into 0.
    variable.setValue(index == kNoRow ? 0.0 : rows_[index].row.constant() + 0.0);
  }
}

void LayoutSolverImpl::reset() {
  constraints_.clear();
  edits_.clear();
  variables_.clear();
  rows_.clear();
  levels_.clear();
  artificial_.objective.clear();
  artificialActive_ = false;
  infeasible_.clear();
  nextSymbolId_ = 1;
  internalError_ = false;
  snapshotRows_.clear();
  snapshotLevels_.clear();
}

bool LayoutSolverImpl::takeInternalError() {
  return std::exchange(internalError_, false);
}

// MARK: - Building rows

LayoutSymbol LayoutSolverImpl::newSymbol(LayoutSymbolType type) {
  return LayoutSymbol{nextSymbolId_++, type};
}

LayoutSymbol LayoutSolverImpl::symbolFor(const LayoutVariable& variable) {
  auto it = variables_.find(variable);
  if (it != variables_.end()) return it->second.symbol;
  LayoutSymbol symbol = newSymbol(LayoutSymbolType::External);
  variables_.emplace(variable, VariableInfo{symbol, 0});
  newVariables_.push_back(variable);
  return symbol;
}

// With e the expression: `e <= 0` becomes e + slack = 0, `e >= 0` becomes e - slack = 0, and a
// preference adds its error on the other side (e + slack - error = 0: e <= error); `e == 0`
// becomes e + dummy = 0 when required, e - plus + minus = 0 when preferred. The errors cost 1 in
// their level's objective.
LayoutRow LayoutSolverImpl::createRow(const LayoutConstraint& constraint, Tag& tag) {
  const LayoutExpression& expression = constraint.expression();
  LayoutRow row(expression.constant());
  for (const LayoutTerm& term : expression.terms()) {
    LayoutSymbol symbol = symbolFor(term.variable());
    std::size_t index = findRow(symbol);
    if (index != kNoRow) {
      row.insert(rows_[index].row, term.coefficient(), scratch_);
    } else {
      row.insert(symbol, term.coefficient());
    }
  }

  LayoutRow* objective =
      constraint.isRequired() ? nullptr : &retainLevel(constraint.priority()).objective;
  switch (constraint.relation()) {
    case LayoutRelation::LessOrEqual:
    case LayoutRelation::GreaterOrEqual: {
      double coefficient = constraint.relation() == LayoutRelation::LessOrEqual ? 1.0 : -1.0;
      LayoutSymbol slack = newSymbol(LayoutSymbolType::Slack);
      tag.marker = slack;
      row.insert(slack, coefficient);
      if (objective) {
        LayoutSymbol error = newSymbol(LayoutSymbolType::Error);
        tag.other = error;
        row.insert(error, -coefficient);
        objective->insert(error, 1.0);
      }
      break;
    }
    case LayoutRelation::Equal:
      if (objective) {
        LayoutSymbol plus = newSymbol(LayoutSymbolType::Error);
        LayoutSymbol minus = newSymbol(LayoutSymbolType::Error);
        tag.marker = plus;
        tag.other = minus;
        row.insert(plus, -1.0);
        row.insert(minus, 1.0);
        objective->insert(plus, 1.0);
        objective->insert(minus, 1.0);
      } else {
        LayoutSymbol dummy = newSymbol(LayoutSymbolType::Dummy);
        tag.marker = dummy;
        row.insert(dummy, 1.0);
      }
      break;
  }
  if (row.constant() < 0) row.reverseSign();
  return row;
}

LayoutSymbol LayoutSolverImpl::chooseSubject(const LayoutRow& row, const Tag& tag,
                                             std::uint32_t firstNewId) {
  // Among the external symbols, new ones first, then the largest coefficient (the steadiest
  // division).
  LayoutSymbol external;
  double largest = 0;
  bool externalIsNew = false;
  for (const LayoutCell& cell : row.cells()) {
    if (cell.symbol.type != LayoutSymbolType::External) continue;
    bool isNew = cell.symbol.id >= firstNewId;
    double magnitude = std::fabs(cell.coefficient);
    if ((isNew && !externalIsNew) || (isNew == externalIsNew && magnitude > largest)) {
      external = cell.symbol;
      largest = magnitude;
      externalIsNew = isNew;
    }
  }
  if (external.isValid()) return external;
  if (tag.marker.isRestricted() && row.coefficientFor(tag.marker) < 0) return tag.marker;
  if (tag.other.isRestricted() && row.coefficientFor(tag.other) < 0) return tag.other;
  return LayoutSymbol{};
}

bool LayoutSolverImpl::addWithArtificialVariable(const LayoutRow& row) {
  LayoutSymbol artificial = newSymbol(LayoutSymbolType::Slack);
  insertRow(artificial, row);
  artificial_.objective = row;
  artificialActive_ = true;
  optimize(std::span<const Level>(&artificial_, 1));
  bool success = LayoutRow::nearZero(artificial_.objective.constant());
  artificialActive_ = false;
  artificial_.objective.clear();
  if (!success) return false;  // the caller restores the snapshot

  // Still basic (at 0): pivot it out, or drop its row when it is empty.
  std::size_t index = findRow(artificial);
  if (index != kNoRow) {
    if (rows_[index].row.cells().empty()) {
      eraseRow(index);
      return true;
    }
    // At 0, any restricted symbol can take its place without moving a constant; the largest
    // coefficient is the steadiest pivot.
    LayoutSymbol entering;
    double largest = 0;
    for (const LayoutCell& cell : rows_[index].row.cells()) {
      if (cell.symbol.isRestricted() && std::fabs(cell.coefficient) > largest) {
        entering = cell.symbol;
        largest = std::fabs(cell.coefficient);
      }
    }
    if (!entering.isValid() || largest <= kPivotEpsilon) return false;
    pivot(index, entering);
  }
  // Parametric now: at 0, so its column can go.
  purgeSymbol(artificial);
  return true;
}

// MARK: - Simplex

void LayoutSolverImpl::optimize(std::span<const Level> objectives) {
  std::size_t limit = pivotLimit(rows_.size());
  for (std::size_t pivots = 0;; ++pivots) {
    LayoutSymbol entering = enteringSymbol(objectives);
    if (!entering.isValid()) return;
    std::size_t index = leavingRow(entering);
    if (index == kNoRow || pivots == limit) {
      // Unbounded: impossible for a sum of errors in exact arithmetic.
      internalError_ = true;
      return;
    }
    pivot(index, entering);
  }
}

void LayoutSolverImpl::dualOptimize() {
  std::size_t limit = pivotLimit(rows_.size());
  std::size_t pivots = 0;
  while (!infeasible_.empty()) {
    LayoutSymbol leaving = infeasible_.back();
    infeasible_.pop_back();
    std::size_t index = findRow(leaving);
    if (index == kNoRow || rows_[index].row.constant() >= -kEpsilon) continue;
    LayoutSymbol entering = dualEnteringSymbol(rows_[index].row);
    if (!entering.isValid() || pivots++ == limit) {
      // Infeasible: impossible while only preferences are edited.
      internalError_ = true;
      infeasible_.clear();
      return;
    }
    pivot(index, entering);
  }
}

// A column's cost is lexicographically negative when its coefficient at the highest level
// where it is not near zero is negative. Cells are sorted by id, so the first candidate of each
// level is that level's oldest; the oldest over the levels wins.
LayoutSymbol LayoutSolverImpl::enteringSymbol(std::span<const Level> objectives) {
  LayoutSymbol best;
  for (std::size_t k = 0; k < objectives.size(); ++k) {
    for (const LayoutCell& cell : objectives[k].objective.cells()) {
      if (best.isValid() && cell.symbol.id >= best.id) break;
      if (cell.coefficient >= -kCostEpsilon || cell.symbol.type == LayoutSymbolType::Dummy)
        continue;
      bool decidedHigher = false;
      for (std::size_t j = 0; j < k && !decidedHigher; ++j) {
        decidedHigher = !costIsZero(objectives[j].objective.coefficientFor(cell.symbol));
      }
      if (decidedHigher) continue;
      best = cell.symbol;
      break;
    }
  }
  return best;
}

std::size_t LayoutSolverImpl::leavingRow(LayoutSymbol entering) const {
  double bestRatio = std::numeric_limits<double>::infinity();
  std::size_t best = kNoRow;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].symbol.type == LayoutSymbolType::External) continue;
    double coefficient = rows_[i].row.coefficientFor(entering);
    if (coefficient >= -kPivotEpsilon) continue;
    double ratio = -rows_[i].row.constant() / coefficient;
    if (ratio < bestRatio) {
      bestRatio = ratio;
      best = i;
    }
  }
  return best;
}

LayoutSymbol LayoutSolverImpl::dualEnteringSymbol(const LayoutRow& row) const {
  LayoutSymbol best;
  double bestCoefficient = 0;
  for (const LayoutCell& cell : row.cells()) {
    if (cell.coefficient <= kPivotEpsilon || cell.symbol.type == LayoutSymbolType::Dummy) continue;
    if (!best.isValid() || dualRatioLess(cell.symbol, cell.coefficient, best, bestCoefficient)) {
      best = cell.symbol;
      bestCoefficient = cell.coefficient;
    }
  }
  return best;
}

bool LayoutSolverImpl::dualRatioLess(LayoutSymbol a, double aCoefficient, LayoutSymbol b,
                                     double bCoefficient) const {
  for (const Level& level : levels_) {
    double ratioA = level.objective.coefficientFor(a) / aCoefficient;
    double ratioB = level.objective.coefficientFor(b) / bCoefficient;
    if (ratioA < ratioB - kCostEpsilon) return true;
    if (ratioA > ratioB + kCostEpsilon) return false;
  }
  return false;
}

// Prefers a restricted row where the marker has a negative coefficient (the one it bounds
// first), then one where it is positive (likewise), then an external row.
std::size_t LayoutSolverImpl::markerLeavingRow(LayoutSymbol marker) const {
  double negativeRatio = std::numeric_limits<double>::infinity();
  double positiveRatio = negativeRatio;
  std::size_t negative = kNoRow;
  std::size_t positive = kNoRow;
  std::size_t external = kNoRow;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    double coefficient = rows_[i].row.coefficientFor(marker);
    if (std::fabs(coefficient) <= kPivotEpsilon) continue;  // rounding noise: never a pivot
    if (rows_[i].symbol.type == LayoutSymbolType::External) {
      if (external == kNoRow) external = i;
    } else if (coefficient < 0) {
      double ratio = -rows_[i].row.constant() / coefficient;
      if (ratio < negativeRatio) {
        negativeRatio = ratio;
        negative = i;
      }
    } else {
      double ratio = rows_[i].row.constant() / coefficient;
      if (ratio < positiveRatio) {
        positiveRatio = ratio;
        positive = i;
      }
    }
  }
  if (negative != kNoRow) return negative;
  if (positive != kNoRow) return positive;
  return external;
}

void LayoutSolverImpl::pivot(std::size_t index, LayoutSymbol entering) {
  BasicRow& basic = rows_[index];
  basic.row.solveFor(basic.symbol, entering);
  substitute(entering, basic.row, index);
  rekeyRow(index, entering);
}

void LayoutSolverImpl::substitute(LayoutSymbol symbol, const LayoutRow& row, std::size_t skip,
                                  bool inRows) {
  for (std::size_t i = 0; inRows && i < rows_.size(); ++i) {
    if (i == skip) continue;
    BasicRow& basic = rows_[i];
    if (basic.row.substitute(symbol, row, scratch_) &&
        basic.symbol.type != LayoutSymbolType::External && basic.row.constant() < -kEpsilon) {
      infeasible_.push_back(basic.symbol);
    }
  }
  for (Level& level : levels_)
    level.objective.substitute(symbol, row, scratch_);
  if (artificialActive_) artificial_.objective.substitute(symbol, row, scratch_);
}

// MARK: - Bookkeeping

std::size_t LayoutSolverImpl::findRow(LayoutSymbol symbol) const {
  auto it = std::lower_bound(
      rows_.begin(), rows_.end(), symbol,
      [](const BasicRow& basic, LayoutSymbol key) { return basic.symbol.id < key.id; });
  if (it == rows_.end() || it->symbol.id != symbol.id) return kNoRow;
  return static_cast<std::size_t>(it - rows_.begin());
}

void LayoutSolverImpl::insertRow(LayoutSymbol symbol, LayoutRow row) {
  auto it = std::lower_bound(
      rows_.begin(), rows_.end(), symbol,
      [](const BasicRow& basic, LayoutSymbol key) { return basic.symbol.id < key.id; });
  rows_.insert(it, BasicRow{symbol, std::move(row)});
}

void LayoutSolverImpl::rekeyRow(std::size_t index, LayoutSymbol symbol) {
  auto it = rows_.begin() + static_cast<long>(index);
  it->symbol = symbol;
  auto after = std::upper_bound(
      it + 1, rows_.end(), symbol,
      [](LayoutSymbol key, const BasicRow& basic) { return key.id < basic.symbol.id; });
  if (after != it + 1) {
    std::rotate(it, it + 1, after);
    return;
  }
  auto before = std::lower_bound(
      rows_.begin(), it, symbol,
      [](const BasicRow& basic, LayoutSymbol key) { return basic.symbol.id < key.id; });
  if (before != it) std::rotate(before, it, it + 1);
}

std::size_t LayoutSolverImpl::findLevel(double priority) const {
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    if (levels_[i].priority == priority) return i;
  }
  return kNoRow;
}

LayoutSolverImpl::Level& LayoutSolverImpl::retainLevel(double priority) {
  auto it = std::find_if(levels_.begin(), levels_.end(),
                         [&](const Level& level) { return level.priority <= priority; });
  if (it == levels_.end() || it->priority != priority) {
    it = levels_.insert(it, Level{priority, 0, LayoutRow()});
  }
  ++it->uses;
  return *it;
}

void LayoutSolverImpl::releaseLevel(double priority) {
  std::size_t index = findLevel(priority);
  if (index != kNoRow && --levels_[index].uses == 0) {
    levels_.erase(levels_.begin() + static_cast<long>(index));
  }
}

void LayoutSolverImpl::removeErrorEffects(LayoutSymbol error, LayoutRow& objective) {
  if (error.type != LayoutSymbolType::Error) return;
  std::size_t index = findRow(error);
  if (index != kNoRow) {
    objective.insert(rows_[index].row, -1.0, scratch_);
  } else {
    objective.insert(error, -1.0);
  }
}

// A variable that no constraint names has, in exact arithmetic, no cell left; rounding may
// leave a stray one, which goes with it.
void LayoutSolverImpl::releaseVariables(const LayoutExpression& expression) {
  for (const LayoutTerm& term : expression.terms()) {
    auto it = variables_.find(term.variable());
    if (it == variables_.end() || --it->second.uses > 0) continue;
    LayoutSymbol symbol = it->second.symbol;
    variables_.erase(it);
    purgeSymbol(symbol);
  }
}

void LayoutSolverImpl::purgeSymbol(LayoutSymbol symbol) {
  std::size_t index = findRow(symbol);
  if (index != kNoRow) eraseRow(index);
  for (BasicRow& basic : rows_) {
    basic.row.remove(symbol);
  }
  for (Level& level : levels_) {
    level.objective.remove(symbol);
  }
}

double LayoutSolverImpl::currentValue(const LayoutVariable& variable) const {
  auto it = variables_.find(variable);
  if (it == variables_.end()) return variable.value();
  std::size_t index = findRow(it->second.symbol);
  return index == kNoRow ? 0.0 : rows_[index].row.constant();
}

// Copy-assignment reuses the snapshot's storage from the last time.
void LayoutSolverImpl::takeSnapshot() {
  snapshotRows_ = rows_;
  snapshotLevels_ = levels_;
  snapshotInfeasible_ = infeasible_;
}

void LayoutSolverImpl::restoreSnapshot() {
  rows_.swap(snapshotRows_);
  levels_.swap(snapshotLevels_);
  infeasible_.swap(snapshotInfeasible_);
}

// MARK: - Description

std::string LayoutSolverImpl::symbolName(
    LayoutSymbol symbol, const std::unordered_map<std::uint32_t, std::string>& names) const {
  std::string id = std::to_string(symbol.id);
  switch (symbol.type) {
    case LayoutSymbolType::External: {
      auto it = names.find(symbol.id);
      std::string name = it == names.end() || it->second.empty() ? "?" : it->second;
      return name + "#" + id;
    }
    case LayoutSymbolType::Slack:
      return "s" + id;
    case LayoutSymbolType::Error:
      return "e" + id;
    case LayoutSymbolType::Dummy:
      return "d" + id;
    case LayoutSymbolType::Invalid:
      break;
  }
  return "invalid";
}

std::string LayoutSolverImpl::rowText(
    const LayoutRow& row, const std::unordered_map<std::uint32_t, std::string>& names) const {
  std::string text = formatNumber(row.constant());
  for (const LayoutCell& cell : row.cells()) {
    text += cell.coefficient < 0 ? " - " : " + ";
    text += formatNumber(std::fabs(cell.coefficient)) + "*" + symbolName(cell.symbol, names);
  }
  return text;
}

std::string LayoutSolverImpl::debugDescription() const {
  std::unordered_map<std::uint32_t, std::string> names;
  std::vector<std::pair<std::uint32_t, LayoutVariable>> variables;
  for (const auto& [variable, info] : variables_) {
    names.emplace(info.symbol.id, variable.name());
    variables.emplace_back(info.symbol.id, variable);
  }
  std::sort(variables.begin(), variables.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  std::size_t required = 0;
  for (const auto& entry : constraints_)
    required += entry.first.isRequired() ? 1 : 0;
  std::string text = "constraints " + std::to_string(constraints_.size()) + " (" +
                     std::to_string(required) + " required), edits " +
                     std::to_string(edits_.size()) + ", variables " +
                     std::to_string(variables_.size()) + ", rows " + std::to_string(rows_.size()) +
                     ", levels " + std::to_string(levels_.size()) + "\n";
  for (const Level& level : levels_) {
    text += "objective @" + formatNumber(level.priority) + " (" + std::to_string(level.uses) +
            "): " + rowText(level.objective, names) + "\n";
  }
  for (const BasicRow& basic : rows_) {
    text += "row " + symbolName(basic.symbol, names) + " = " + rowText(basic.row, names) + "\n";
  }
  std::vector<std::string> edits;
  for (const auto& [variable, info] : edits_) {
    edits.push_back("edit " + symbolName(variables_.at(variable).symbol, names) + " @" +
                    formatNumber(info.constraint.priority()) + " -> " +
                    formatNumber(info.constant) + "\n");
  }
  std::sort(edits.begin(), edits.end());
  for (const std::string& edit : edits)
    text += edit;
  text += "solution";
  for (const auto& [id, variable] : variables) {
    text += " " + symbolName(LayoutSymbol{id, LayoutSymbolType::External}, names) + "=" +
            formatNumber(currentValue(variable));
  }
  return text + "\n";
}
