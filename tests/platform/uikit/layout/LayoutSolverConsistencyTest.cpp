/*
 * Runs 400 random steps on one solver while the test keeps its own model of the system: the live
 * constraints and the edits with their last values. The model changes only after the solver has
 * accepted a step, and it is then given as plain constraints to a fresh solver. Both solvers write
 * to the same variables, so the errors of the first must be taken before the second writes its
 * values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/uikit/layout/LayoutSolver.h"
#include "tests/platform/uikit/layout/LayoutSolverTestSupport.h"

using namespace layout_test;

namespace {

// How far a constraint misses with the variables' present values (0 when it holds).
double violation(const LayoutConstraint& constraint) {
  // The expression is the left side minus the right. For x <= 10 at x = 13 it is 3, a miss of 3;
  // for x >= 10 it is also 3, and the miss is 0.
  double value = constraint.expression().value();
  switch (constraint.relation()) {
    case LayoutRelation::LessOrEqual:
      return std::max(0.0, value);
    case LayoutRelation::GreaterOrEqual:
      return std::max(0.0, -value);
    case LayoutRelation::Equal:
      return std::fabs(value);
  }
  return 0;
}

// The sum of the errors at each priority below required, highest first, and the worst miss of
// a required constraint.
struct Errors {
  std::map<double, double, std::greater<>> byPriority;
  double worstRequired = 0;
};

Errors errorsOf(const std::vector<LayoutConstraint>& constraints) {
  Errors errors;
  for (const LayoutConstraint& c : constraints) {
    if (c.isRequired()) {
      // No required constraint may miss, so the worst one tells enough. Below that the solver
      // minimises a sum, and the sum is what must agree.
      errors.worstRequired = std::max(errors.worstRequired, violation(c));
    } else {
      // Also makes an entry of 0 for a constraint that holds, so both solvers' maps have the same
      // priorities as keys.
      errors.byPriority[c.priority()] += violation(c);
    }
  }
  return errors;
}

}  // namespace

// Random additions, removals, edits and suggestions on one solver, each step checked against a
// fresh solver given the same system: the required constraints hold, and the error at every
// priority is the same (the lexicographic optimum is unique in those sums, if not in the
// values), so the incremental tableau is optimal after every step.
TEST(LayoutSolverConsistency, MatchesAFreshSolveAfterEveryIncrementalStep) {
  // The fixed seed repeats the run with a given standard library; the distributions may draw other
  // numbers with another one.
  std::mt19937 random(20240611);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  // A value listed twice is drawn twice as often. The lengths of these lists reappear as numbers
  // in the calls of pick(), so the two must change together.
  const std::vector<double> coefficients = {-2, -1, -0.5, 0.5, 1, 1, 2};
  const std::vector<double> priorities = {250, 251, 750, 999, 1000, 1000};
  const std::vector<double> editPriorities = {250, 500, 999};

  std::vector<LayoutVariable> variables;
  for (int i = 0; i < 6; ++i)
    variables.emplace_back("v" + std::to_string(i));
  struct Edit {
    LayoutVariable variable;
    double priority;
    double value;
  };
  std::vector<Edit> edits;
  std::vector<LayoutConstraint> live;
  LayoutSolver solver;
  int unsatisfiable = 0;

  // An edit is the same as an equation at its priority with the last suggested value, so the fresh
  // solver needs no edit variables.
  auto system = [&] {
    std::vector<LayoutConstraint> all = live;
    for (const Edit& edit : edits)
      all.push_back(Eq(edit.variable, edit.value, edit.priority));
    return all;
  };

  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // Of ten kinds, four add a constraint, two remove one, one adds an edit, two suggest a value
    // and one removes an edit. With nothing live, the step adds whatever was drawn.
    int kind = pick(10);
    if (kind < 4 || live.empty()) {
      LayoutExpression expression(std::uniform_int_distribution<int>(-100, 100)(random));
      // One to three terms, as t starts at 0, 1 or 2 and counts down through 0. A variable can be
      // drawn twice, so terms may merge or cancel.
      for (int t = pick(3); t >= 0; --t) {
        expression += variables[pick(6)] * coefficients[pick(7)];
      }
      LayoutConstraint c(expression, static_cast<LayoutRelation>(pick(3)), 0, priorities[pick(6)]);
      const std::string before = solver.debugDescription();
      LayoutSolverStatus status = solver.addConstraint(c);
      if (status == LayoutSolverStatus::UnsatisfiableConstraint) {
        ++unsatisfiable;
        EXPECT_TRUE(c.isRequired());
        EXPECT_EQ(solver.debugDescription(), before);
        // A fresh solver must refuse it too, which rules out a refusal caused only by the history
        // of the incremental one.
        LayoutSolver fresh;
        for (const LayoutConstraint& existing : system())
          fresh.addConstraint(existing);
        EXPECT_EQ(fresh.addConstraint(c), LayoutSolverStatus::UnsatisfiableConstraint)
            << c.description();
        // The refused constraint stays out of the model, and the unchanged solver needs no
        // comparison.
        continue;
      }
      ASSERT_EQ(status, LayoutSolverStatus::Ok) << c.description();
      live.push_back(c);
    } else if (kind < 6) {
      std::size_t index = pick(static_cast<int>(live.size()));
      // Works on a stored copy, because a copy keeps the identity of the constraint that was
      // added.
      ASSERT_EQ(solver.removeConstraint(live[index]), LayoutSolverStatus::Ok);
      live.erase(live.begin() + static_cast<long>(index));
    } else if (kind < 7) {
      const LayoutVariable& variable = variables[pick(6)];
      if (solver.hasEditVariable(variable)) continue;
      double priority = editPriorities[pick(3)];
      ASSERT_EQ(solver.addEditVariable(variable, priority), LayoutSolverStatus::Ok);
      solver.updateVariables();
      // Nothing has been suggested yet, so the model takes the value the solver has just written
      // as the edit's starting value.
      edits.push_back({variable, priority, variable.value()});
    } else if (kind < 9) {
      if (edits.empty()) continue;
      Edit& edit = edits[pick(static_cast<int>(edits.size()))];
      edit.value = std::uniform_int_distribution<int>(-200, 200)(random);
      ASSERT_EQ(solver.suggestValue(edit.variable, edit.value), LayoutSolverStatus::Ok);
    } else {
      if (edits.empty()) continue;
      std::size_t index = pick(static_cast<int>(edits.size()));
      ASSERT_EQ(solver.removeEditVariable(edits[index].variable), LayoutSolverStatus::Ok);
      edits.erase(edits.begin() + static_cast<long>(index));
    }

    std::vector<LayoutConstraint> all = system();
    solver.updateVariables();
    Errors incremental = errorsOf(all);
    LayoutSolver fresh;
    for (const LayoutConstraint& c : all) {
      // Each of these was accepted before and edits are below required, so no refusal can be right
      // here.
      ASSERT_EQ(fresh.addConstraint(c), LayoutSolverStatus::Ok) << c.description();
    }
    fresh.updateVariables();
    Errors reference = errorsOf(all);
    EXPECT_LT(incremental.worstRequired, 1e-6) << solver.debugDescription();
    ASSERT_EQ(incremental.byPriority.size(), reference.byPriority.size());
    for (const auto& [priority, error] : reference.byPriority) {
      EXPECT_NEAR(incremental.byPriority[priority], error, 1e-6) << "priority " << priority << "\n"
                                                                 << solver.debugDescription();
    }
    solver.updateVariables();  // back to the incremental solver's values for the next step
  }
  EXPECT_GT(unsatisfiable, 0) << "the run should meet some refusals";
}
