/*
 * Evaluates, merges, prints and combines linear expressions held as a term list plus a constant.
 * The compound operators only append or scale terms, so repeated variables pile up until reduced()
 * folds them together. value() and description() take the terms as they stand, merged or not.
 */
#include "platform/uikit/layout/LayoutExpression.h"

#include <cmath>

#include "platform/graphics/CGGeometry.h"

double LayoutExpression::value() const {
  double sum = constant_;
  for (const LayoutTerm& term : terms_)
    sum += term.value();
  return sum;
}

// For `x + 2*y - x + 3` the merged list is first `0*x, 2*y`; the final erase then leaves `2*y +
// 3`.
LayoutExpression LayoutExpression::reduced() const {
  // Expressions are short (a handful of terms), so a quadratic merge beats a hash map.
  std::vector<LayoutTerm> merged;
  merged.reserve(terms_.size());
  for (const LayoutTerm& term : terms_) {
    bool found = false;
    for (LayoutTerm& existing : merged) {
      if (existing.variable() == term.variable()) {
        existing = LayoutTerm(existing.variable(), existing.coefficient() + term.coefficient());
        found = true;
        break;
      }
    }
    if (!found) merged.push_back(term);
  }
  // NaN compares false, so a NaN coefficient stays in and the solver can reject it.
  std::erase_if(merged,
                [](const LayoutTerm& term) { return std::fabs(term.coefficient()) < 1e-8; });
  return LayoutExpression(std::move(merged), constant_);
}

std::string LayoutExpression::description() const {
  std::string text;
  for (const LayoutTerm& term : terms_) {
    double coefficient = term.coefficient();
    const std::string& name = term.variable().name();
    // The first term carries a bare minus and later ones a spaced sign, so only magnitudes are
    // printed after it: -1 and 2 with constant -3 give "-x + 2*y - 3".
    if (text.empty()) {
      if (coefficient < 0) text += "-";
    } else {
      text += coefficient < 0 ? " - " : " + ";
    }
    double magnitude = std::fabs(coefficient);
    if (magnitude != 1) text += NSStringFromCGFloat(magnitude) + "*";
    text += name.empty() ? "?" : name;
  }
  if (text.empty()) return NSStringFromCGFloat(constant_);
  if (constant_ != 0) {  // NaN too
    text += constant_ < 0 ? " - " : " + ";
    text += NSStringFromCGFloat(std::fabs(constant_));
  }
  return text;
}

LayoutExpression& LayoutExpression::operator+=(const LayoutExpression& other) {
  // Indexing, not iterators: `e += e` appends to the vector it reads.
  std::size_t count = other.terms_.size();
  terms_.reserve(terms_.size() + count);
  for (std::size_t i = 0; i < count; ++i)
    terms_.push_back(other.terms_[i]);
  constant_ += other.constant_;
  return *this;
}

LayoutExpression& LayoutExpression::operator-=(const LayoutExpression& other) {
  // Taking the count first makes `e -= e` read only the original terms; it ends with pairs that
  // cancel, which stay until reduced() drops them.
  std::size_t count = other.terms_.size();
  terms_.reserve(terms_.size() + count);
  for (std::size_t i = 0; i < count; ++i)
    terms_.push_back(-other.terms_[i]);
  constant_ -= other.constant_;
  return *this;
}

// A factor of 0 keeps the terms, with coefficient 0.
LayoutExpression& LayoutExpression::operator*=(double factor) {
  for (LayoutTerm& term : terms_)
    term = term * factor;
  constant_ *= factor;
  return *this;
}
