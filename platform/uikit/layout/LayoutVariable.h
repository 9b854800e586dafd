#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class LayoutSolverImpl;

// One unknown of a layout system (a view's left, top, width or height, say). A cheap shared
// handle: copies name the same variable, and two handles are equal only when they are copies
// of one another. The name is for debugging only. value() is what the last
// LayoutSolver::updateVariables() wrote, 0 before that; only the solver writes it.
class LayoutVariable {
 public:
  LayoutVariable();
  explicit LayoutVariable(std::string name);

  const std::string& name() const { return data_->name; }
  void setName(std::string name) { data_->name = std::move(name); }
  double value() const { return data_->value; }

  friend bool operator==(const LayoutVariable& a, const LayoutVariable& b) {
    return a.data_ == b.data_;
  }

 private:
  friend class LayoutSolverImpl;
  friend struct std::hash<LayoutVariable>;

  struct Data {
    std::string name;
    double value = 0;
  };

  void setValue(double value) const { data_->value = value; }

  std::shared_ptr<Data> data_;
};

template <>
struct std::hash<LayoutVariable> {
  std::size_t operator()(const LayoutVariable& variable) const noexcept {
    return std::hash<const void*>()(variable.data_.get());
  }
};
