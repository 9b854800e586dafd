#pragma once

#include <string>
#include <vector>

#include "platform/uikit/layout/LayoutVariable.h"

// A variable times a coefficient.
class LayoutTerm {
 public:
  LayoutTerm(LayoutVariable variable, double coefficient = 1.0)  // NOLINT: implicit on purpose
      : variable_(std::move(variable)), coefficient_(coefficient) {}

  const LayoutVariable& variable() const { return variable_; }
  double coefficient() const { return coefficient_; }
  // The coefficient times the variable's last solved value.
  double value() const { return coefficient_ * variable_.value(); }

 private:
  LayoutVariable variable_;
  double coefficient_;
};

// A linear expression: a sum of terms plus a constant. A variable may occur in several terms;
// LayoutConstraint merges them. Variables, terms and numbers convert to expressions implicitly,
// so `left + width * 0.5 - 10` and `(left + right) / 2` read as written. Only linear
// arithmetic exists: an expression is never multiplied by another expression.
class LayoutExpression {
 public:
  LayoutExpression() = default;
  LayoutExpression(double constant) : constant_(constant) {}  // NOLINT: implicit on purpose
  LayoutExpression(const LayoutVariable& variable)            // NOLINT
      : terms_{LayoutTerm(variable)} {}
  LayoutExpression(const LayoutTerm& term) : terms_{term} {}  // NOLINT
  explicit LayoutExpression(std::vector<LayoutTerm> terms, double constant = 0)
      : terms_(std::move(terms)), constant_(constant) {}

  const std::vector<LayoutTerm>& terms() const { return terms_; }
  double constant() const { return constant_; }
  // The expression evaluated with the variables' last solved values.
  double value() const;
  // The same expression with the terms of each variable merged into one, in the order of
  // their first occurrence, and terms whose coefficients cancel (|c| < 1e-8) left out.
  LayoutExpression reduced() const;
  // "2*x - y + 10"; a variable without a name shows as "?".
  std::string description() const;

  LayoutExpression& operator+=(const LayoutExpression& other);
  LayoutExpression& operator-=(const LayoutExpression& other);
  LayoutExpression& operator*=(double factor);
  LayoutExpression& operator/=(double divisor) { return *this *= 1.0 / divisor; }

 private:
  std::vector<LayoutTerm> terms_;
  double constant_ = 0;
};

inline LayoutTerm operator*(const LayoutVariable& variable, double factor) {
  return LayoutTerm(variable, factor);
}
inline LayoutTerm operator*(double factor, const LayoutVariable& variable) {
  return LayoutTerm(variable, factor);
}
inline LayoutTerm operator/(const LayoutVariable& variable, double divisor) {
  return LayoutTerm(variable, 1.0 / divisor);
}
inline LayoutTerm operator-(const LayoutVariable& variable) {
  return LayoutTerm(variable, -1.0);
}
inline LayoutTerm operator*(const LayoutTerm& term, double factor) {
  return LayoutTerm(term.variable(), term.coefficient() * factor);
}
inline LayoutTerm operator*(double factor, const LayoutTerm& term) {
  return term * factor;
}
inline LayoutTerm operator/(const LayoutTerm& term, double divisor) {
  return term * (1.0 / divisor);
}
inline LayoutTerm operator-(const LayoutTerm& term) {
  return term * -1.0;
}

inline LayoutExpression operator+(LayoutExpression a, const LayoutExpression& b) {
  return a += b;
}
inline LayoutExpression operator-(LayoutExpression a, const LayoutExpression& b) {
  return a -= b;
}
inline LayoutExpression operator*(LayoutExpression a, double factor) {
  return a *= factor;
}
inline LayoutExpression operator*(double factor, LayoutExpression a) {
  return a *= factor;
}
inline LayoutExpression operator/(LayoutExpression a, double divisor) {
  return a /= divisor;
}
inline LayoutExpression operator-(LayoutExpression a) {
  return a *= -1.0;
}
