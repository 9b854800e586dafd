/*
 * Exercises the solver through its public calls: constraints and edits go in, updateVariables()
 * writes the solution into the variables, and the test compares them with values worked out by
 * hand. Where several solutions are equally good, a test accepts each expected one or checks only
 * the relations between the variables. Refused calls are checked by their status and by the
 * solver's description, which must stay the same. Constraints are found again by identity, so a
 * test that removes one keeps the object it added.
 */
#include "platform/uikit/layout/LayoutSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/platform/uikit/layout/LayoutSolverTestSupport.h"

using namespace layout_test;

namespace {

// The solution comes from floating-point pivots, so values are compared within this margin.
constexpr double kTolerance = 1e-6;
constexpr auto kOk = LayoutSolverStatus::Ok;

}  // namespace

// MARK: - The classic Cassowary examples

TEST(LayoutSolver, SolvesASingleEquation) {
  LayoutSolver solver;
  LayoutVariable x("x");
  ASSERT_EQ(solver.addConstraint(Eq(x, 20)), kOk);
  EXPECT_EQ(x.value(), 0) << "values change only in updateVariables()";
  solver.updateVariables();
  EXPECT_NEAR(x.value(), 20, kTolerance) << solver.debugDescription();
}

TEST(LayoutSolver, SolvesTwoVariablesTiedByAnEquation) {
  LayoutSolver solver;
  LayoutVariable x("x");
  LayoutVariable y("y");
  // This means x = y + 8, so the preference x = 20 gives y = 12.
  ASSERT_EQ(solver.addConstraint(Eq(x + 2, y + 10)), kOk);
  ASSERT_EQ(solver.addConstraint(Eq(x, 20, 250)), kOk);
  solver.updateVariables();
  EXPECT_NEAR(x.value(), 20, kTolerance) << solver.debugDescription();
  EXPECT_NEAR(y.value(), 12, kTolerance);

  // 750 outranks the 250 on x: y goes to 0 and the equation takes x to 8.
  ASSERT_EQ(solver.addConstraint(Eq(y, 0, 750)), kOk);
  solver.updateVariables();
  EXPECT_NEAR(x.value(), 8, kTolerance) << solver.debugDescription();
  EXPECT_NEAR(y.value(), 0, kTolerance);
}

// casso1: x <= y, y == x + 3, weak x == 10, weak y == 10: either preference can hold.
TEST(LayoutSolver, PicksOneOfTwoEquallyWeakPreferencesUnderAnInequality) {
  LayoutSolver solver;
  LayoutVariable x("x");
  LayoutVariable y("y");
  ASSERT_EQ(solver.addConstraint(Le(x, y)), kOk);
  ASSERT_EQ(solver.addConstraint(Eq(y, x + 3)), kOk);
  ASSERT_EQ(solver.addConstraint(Eq(x, 10, 250)), kOk);
  ASSERT_EQ(solver.addConstraint(Eq(y, 10, 250)), kOk);
  solver.updateVariables();
  // Each x from 7 to 10 has the same total error of 3; x = 8 with y = 11, for instance, misses by
  // 2 + 1. The simplex method ends at a vertex, so one of the two ends is expected, and which one
  // is left open.
  bool xHolds = std::fabs(x.value() - 10) < kTolerance && std::fabs(y.value() - 13) < kTolerance;
  bool yHolds = std::fabs(x.value() - 7) < kTolerance && std::fabs(y.value() - 10) < kTolerance;
  EXPECT_TRUE(xHolds || yHolds) << solver.debugDescription();
}

// addDelete1 and addDelete2: each removal brings back the solution from before the addition.
TEST(LayoutSolver, RemovingConstraintsRestoresTheEarlierSolutions) {
  LayoutSolver solver;
  LayoutVariable x("x");
  LayoutVariable y("y");
  ASSERT_EQ(solver.addConstraint(Eq(x, 100, 250)), kOk);
  ASSERT_EQ(solver.addConstraint(Eq(y, 120, 750)), kOk);
  // Named so that they can be removed later; an equal constraint built anew would be unknown to
  // the solver.
  LayoutConstraint c10 = Le(x, 10);
  LayoutConstraint c20 = Le(x, 20);
  ASSERT_EQ(solver.addConstraint(c10), kOk);
  ASSERT_EQ(solver.addConstraint(c20), kOk);
  auto expect = [&](double ex, double ey) {
    solver.updateVariables();
    EXPECT_NEAR(x.value(), ex, kTolerance) << solver.debugDescription();
    EXPECT_NEAR(y.value(), ey, kTolerance) << solver.debugDescription();
  };
  expect(10, 120);
  ASSERT_EQ(solver.removeConstraint(c10), kOk);
  expect(20, 120);

  // y = 120 would need x = 60, but x may not pass 20, so y has to settle for 40.
  LayoutConstraint cxy = Eq(x * 2, y);
  ASSERT_EQ(solver.addConstraint(cxy), kOk);
  expect(20, 40);
  // With the bound gone, y reaches its 120 at priority 750, and x becomes 60 although it prefers
  // 100 at 250.
  ASSERT_EQ(solver.removeConstraint(c20), kOk);
  expect(60, 120);
  ASSERT_EQ(solver.removeConstraint(cxy), kOk);
  expect(100, 120);
  // A constraint that was removed can be added again as the same object and is no duplicate.
  ASSERT_EQ(solver.addConstraint(c10), kOk);
  expect(10, 120);
  ASSERT_EQ(solver.removeConstraint(c10), kOk);
  expect(100, 120);
}

// left, middle and right of a segment of length 10 in [0, 100], dragged by the middle and then
// by the right end.
TEST(LayoutSolver, DragsTheMidpointExampleWithinItsBounds) {
  LayoutSolver solver;
  LayoutVariable left("left");
  LayoutVariable middle("middle");
  LayoutVariable right("right");
  ASSERT_EQ(solver.addConstraint(Eq(middle, (left + right) / 2)), kOk);
  ASSERT_EQ(solver.addConstraint(Eq(right, left + 10)), kOk);
  ASSERT_EQ(solver.addConstraint(Le(right, 100)), kOk);
  ASSERT_EQ(solver.addConstraint(Ge(left, 0)), kOk);
  // No preference has been given yet, so just the required relations can be checked, not
  // particular values.
  solver.updateVariables();
  EXPECT_NEAR(middle.value(), (left.value() + right.value()) / 2, kTolerance);
  EXPECT_NEAR(right.value(), left.value() + 10, kTolerance);
  EXPECT_GE(left.value(), -kTolerance);
  EXPECT_LE(right.value(), 100 + kTolerance);

  auto expect = [&](double l, double m, double r) {
    solver.updateVariables();
    EXPECT_NEAR(left.value(), l, kTolerance) << solver.debugDescription();
    EXPECT_NEAR(middle.value(), m, kTolerance) << solver.debugDescription();
    EXPECT_NEAR(right.value(), r, kTolerance) << solver.debugDescription();
  };
  ASSERT_EQ(solver.addEditVariable(middle, 750), kOk);
  ASSERT_EQ(solver.suggestValue(middle, 50), kOk);
  expect(45, 50, 55);
  // A middle of 2 would put left at -3, so the edit yields and the segment stops at 0. In the same
  // way 98 would put right at 103, and the segment stops at 100.
  ASSERT_EQ(solver.suggestValue(middle, 2), kOk);
  expect(0, 5, 10);
  ASSERT_EQ(solver.suggestValue(middle, 98), kOk);
  expect(90, 95, 100);
  ASSERT_EQ(solver.suggestValue(middle, 50), kOk);
  expect(45, 50, 55);

  // Without the edit nothing holds the segment in place: any vertex of the system will do (a
  // stay constraint is how a caller keeps it).
  ASSERT_EQ(solver.removeEditVariable(middle), kOk);
  solver.updateVariables();
  // The position is not determined here, so it is read back and the next expectation is stated
  // relative to it.
  const double l = left.value();
  EXPECT_NEAR(right.value(), l + 10, kTolerance);
  ASSERT_EQ(solver.addEditVariable(right, 750), kOk);
  expect(l, l + 5, l + 10);  // an edit variable starts where its variable is
  ASSERT_EQ(solver.suggestValue(right, 30), kOk);
  expect(20, 25, 30);
  // Both suggestions are out of reach. 200 stops at the upper bound of 100, and -5 stops at 10,
  // because left cannot go below 0.
  ASSERT_EQ(solver.suggestValue(right, 200), kOk);
  expect(90, 95, 100);
  ASSERT_EQ(solver.suggestValue(right, -5), kOk);
  expect(0, 5, 10);
}

// The variables outlive the first solver and still hold its results when the second one starts,
// which then writes its own over them.
TEST(LayoutSolver, LetsAnInequalityDecideBetweenWeakAndStrongStays) {
  LayoutVariable x("x");
  LayoutVariable y("y");
  {
    LayoutSolver solver;
    ASSERT_EQ(solver.addConstraint(Ge(x, y + 10)), kOk);
    ASSERT_EQ(solver.addConstraint(Eq(x, 0, 250)), kOk);
    // The stronger y = 50 holds, so x must be at least 60, and 60 is the nearest it gets to 0.
    ASSERT_EQ(solver.addConstraint(Eq(y, 50, 750)), kOk);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 60, kTolerance) << solver.debugDescription();
    EXPECT_NEAR(y.value(), 50, kTolerance);
  }
  {
    LayoutSolver solver;
    ASSERT_EQ(solver.addConstraint(Ge(x, y + 10)), kOk);
    // Now x = 0 holds, which leaves y at most -10, the nearest it can come to 50.
    ASSERT_EQ(solver.addConstraint(Eq(x, 0, 750)), kOk);
    ASSERT_EQ(solver.addConstraint(Eq(y, 50, 250)), kOk);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 0, kTolerance) << solver.debugDescription();
    EXPECT_NEAR(y.value(), -10, kTolerance);
  }
}

// Three views in a row inside a container whose width is dragged: required minimum widths and
// margins, equal widths at 750, a preferred width at 250.
TEST(LayoutSolver, LaysOutAChainOfViewsAsTheContainerResizes) {
  LayoutSolver solver;
  LayoutVariable container("container");
  std::vector<LayoutVariable> lefts;
  std::vector<LayoutVariable> widths;
  for (int i = 0; i < 3; ++i) {
    lefts.emplace_back("left" + std::to_string(i));
    widths.emplace_back("width" + std::to_string(i));
  }
  ASSERT_EQ(solver.addConstraint(Eq(lefts[0], 8)), kOk);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(solver.addConstraint(Ge(widths[i], 20)), kOk);
    ASSERT_EQ(solver.addConstraint(Eq(widths[i], 50, 250)), kOk);
    if (i > 0) {
      ASSERT_EQ(solver.addConstraint(Eq(lefts[i], lefts[i - 1] + widths[i - 1] + 8)), kOk);
      // Without the equal widths, extra room could go to a single view at no greater cost, since
      // the preferred widths count only by the sum of their misses.
      ASSERT_EQ(solver.addConstraint(Eq(widths[i], widths[i - 1], 750)), kOk);
    }
  }
  ASSERT_EQ(solver.addConstraint(Eq(lefts[2] + widths[2] + 8, container)), kOk);
  // 999 puts the container above equal and preferred widths but below the required minimum widths
  // and margins, which can still push it back.
  ASSERT_EQ(solver.addEditVariable(container, 999), kOk);

  auto expectWidth = [&](double container_width, double width) {
    solver.updateVariables();
    EXPECT_NEAR(container.value(), container_width, kTolerance) << solver.debugDescription();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(widths[i].value(), width, kTolerance) << i << "\n" << solver.debugDescription();
      // Each view starts one width and one gap after the one before it: with a width of 20 the
      // lefts are 8, 36 and 64.
      EXPECT_NEAR(lefts[i].value(), 8 + i * (width + 8), kTolerance) << i;
    }
  };
  ASSERT_EQ(solver.suggestValue(container, 400), kOk);
  // The margins take 4 * 8 = 32 points, and the rest is shared by three views.
  expectWidth(400, (400.0 - 32) / 3);
  ASSERT_EQ(solver.suggestValue(container, 50), kOk);  // below 3 * 20 + 32: the edit yields
  expectWidth(92, 20);
  // 3 * 50 + 32 = 182, the one container width at which the preferred widths hold as well.
  ASSERT_EQ(solver.suggestValue(container, 182), kOk);
  expectWidth(182, 50);
}

// MARK: - Priorities

TEST(LayoutSolver, OrdersPrioritiesStrictlyWhateverTheNumberOfWeakerConstraints) {
  LayoutSolver solver;
  LayoutVariable x("x");
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(solver.addConstraint(Eq(x, 0, 250)), kOk);
  // At x = 100 the weaker hundred miss by 10000 together and still lose to this single constraint:
  // levels are compared in order, not weighed in one sum.
  ASSERT_EQ(solver.addConstraint(Eq(x, 100, 251)), kOk);
  solver.updateVariables();
  EXPECT_NEAR(x.value(), 100, kTolerance) << solver.debugDescription();

  // Fractional priorities are levels of their own too.
  LayoutVariable y("y");
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(solver.addConstraint(Le(y, -50, 1)), kOk);
  // 7 is the lowest y that satisfies the higher level, and the weaker constraints pull y down
  // exactly that far.
  ASSERT_EQ(solver.addConstraint(Ge(y, 7, 1.5)), kOk);
  solver.updateVariables();
  EXPECT_NEAR(y.value(), 7, kTolerance);
}

TEST(LayoutSolver, PeelsStackedPrioritiesOneLevelAtATime) {
  LayoutSolver solver;
  LayoutVariable x("x");
  std::vector<LayoutConstraint> stack = {Eq(x, 1, 250), Eq(x, 2, 251), Eq(x, 3, 750),
                                         Eq(x, 4, 999)};
  for (const LayoutConstraint& c : stack)
    ASSERT_EQ(solver.addConstraint(c), kOk);
  // The entry at index top asks for top + 1 and is the strongest one left. Removing it after the
  // check hands the decision to the next level.
  for (int top = 3; top >= 0; --top) {
    solver.updateVariables();
    EXPECT_NEAR(x.value(), top + 1, kTolerance) << solver.debugDescription();
    ASSERT_EQ(solver.removeConstraint(stack[top]), kOk);
  }
}

TEST(LayoutSolver, NeverLetsA999ConstraintOverruleARequiredOne) {
  LayoutSolver solver;
  LayoutVariable x("x");
  ASSERT_EQ(solver.addConstraint(Ge(x, 20)), kOk);
  // Ten errors at 999 do not add up to a required one: required constraints are kept first, and
  // preferences only choose among what they allow.
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(solver.addConstraint(Eq(x, 0, 999)), kOk);
  solver.updateVariables();
  EXPECT_NEAR(x.value(), 20, kTolerance) << solver.debugDescription();
}

TEST(LayoutSolver, MinimisesTheSumOfErrorsWithinAPriority) {
  LayoutSolver solver;
  LayoutVariable x("x");
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(solver.addConstraint(Eq(x, 0, 500)), kOk);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(solver.addConstraint(Eq(x, 10, 500)), kOk);
  // At 10 the total error is 2 * 10 = 20, at 0 it is 3 * 10 = 30, and at the mean of 6 it is 2 * 6
  // + 3 * 4 = 24. Errors count by their size and not by their square, so the majority wins and no
  // average comes out.
  solver.updateVariables();
  EXPECT_NEAR(x.value(), 10, kTolerance) << solver.debugDescription();
}

TEST(LayoutSolver, WeighsEditVariablesAsConstraintsOfTheirPriority) {
  LayoutVariable x("x");
  // At 249 the edit is outranked and at 251 it wins. At 250 it is one against two: x = 10 costs 30
  // and x = 40 costs 60, so the constraints prevail.
  for (double editPriority : {249.0, 250.0, 251.0}) {
    LayoutSolver solver;
    ASSERT_EQ(solver.addConstraint(Eq(x, 10, 250)), kOk);
    ASSERT_EQ(solver.addConstraint(Eq(x, 10, 250)), kOk);
    ASSERT_EQ(solver.addEditVariable(x, editPriority), kOk);
    ASSERT_EQ(solver.suggestValue(x, 40), kOk);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), editPriority > 250 ? 40 : 10, kTolerance) << editPriority << "\n"
                                                                     << solver.debugDescription();
  }
}

// MARK: - Refusals

TEST(LayoutSolver, RefusesUnsatisfiableRequiredConstraints) {
  LayoutSolver solver;
  LayoutVariable x("x");
  ASSERT_EQ(solver.addConstraint(Eq(x, 10)), kOk);
  EXPECT_EQ(solver.addConstraint(Eq(x, 5)), LayoutSolverStatus::UnsatisfiableConstraint);
  ASSERT_EQ(solver.addConstraint(Eq(x, 10)), kOk) << "a redundant equation is fine";

  LayoutVariable y("y");
  ASSERT_EQ(solver.addConstraint(Ge(y, 10)), kOk);
  EXPECT_EQ(solver.addConstraint(Le(y, 5)), LayoutSolverStatus::UnsatisfiableConstraint);

  // inconsistent3: a chain of inequalities that closes on a contradiction.
  LayoutVariable v("v"), w("w"), z("z"), u("u");
  // Together these give u >= z >= w >= v >= 10. The later u >= 8 adds nothing, and u <= 4
  // contradicts the chain as well as that bound.
  ASSERT_EQ(solver.addConstraint(Ge(v, 10)), kOk);
  ASSERT_EQ(solver.addConstraint(Ge(w, v)), kOk);
  ASSERT_EQ(solver.addConstraint(Ge(z, w)), kOk);
  ASSERT_EQ(solver.addConstraint(Ge(u, z)), kOk);
  ASSERT_EQ(solver.addConstraint(Ge(u, 8)), kOk);
  LayoutConstraint closing = Le(u, 4);
  EXPECT_EQ(solver.addConstraint(closing), LayoutSolverStatus::UnsatisfiableConstraint);
  EXPECT_FALSE(solver.hasConstraint(closing));
  // Without a variable the constraint is simply false, -1 >= 0, and it is refused when required
  // but accepted as a preference.
  EXPECT_EQ(solver.addConstraint(Ge(5, 6)), LayoutSolverStatus::UnsatisfiableConstraint);
  EXPECT_EQ(solver.addConstraint(Ge(5, 6, 250)), kOk) << "a preference is never unsatisfiable";
}

TEST(LayoutSolver, LeavesItselfExactlyAsItWasWhenAnAdditionFails) {
  LayoutSolver solver;
  LayoutVariable left("left");
  LayoutVariable middle("middle");
  LayoutVariable right("right");
  ASSERT_EQ(solver.addConstraint(Eq(middle, (left + right) / 2)), kOk);
  ASSERT_EQ(solver.addConstraint(Eq(right, left + 10)), kOk);
  ASSERT_EQ(solver.addConstraint(Le(right, 100)), kOk);
  ASSERT_EQ(solver.addConstraint(Ge(left, 0)), kOk);
  ASSERT_EQ(solver.addConstraint(Eq(left, 30, 250)), kOk);
  ASSERT_EQ(solver.addEditVariable(middle, 750), kOk);
  // The edit outranks left = 30, so the segment stands at 55, 60, 65. The refusals are then tried
  // on a solver with an active edit and a preference that misses.
  ASSERT_EQ(solver.suggestValue(middle, 60), kOk);
  solver.updateVariables();
  // The description covers constraints, objectives, edits and the solution, so equal text is the
  // sign of an unchanged state.
  const std::string before = solver.debugDescription();
  const std::vector<double> values = {left.value(), middle.value(), right.value()};

  LayoutVariable fresh("fresh");
  // The required constraints above keep right at 100 or less, left between 0 and 90, right - left
  // at 10 and 2 * middle equal to left + right; each entry breaks one of these.
  std::vector<LayoutConstraint> impossible = {
      Ge(right, 200),                    // needs phase one, which pivots and is undone
      Le(left, -5),                      // likewise, on a bound of the other side
      Eq(right, left + 20),              // contradicts an equation: only dummies remain
      Eq(middle * 2, left + right + 1),  // likewise, after substitution
      Ge(fresh * 0 + left, 120),         // a new variable that cancels away
  };
  for (const LayoutConstraint& c : impossible) {
    EXPECT_EQ(solver.addConstraint(c), LayoutSolverStatus::UnsatisfiableConstraint)
        << c.description();
    EXPECT_FALSE(solver.hasConstraint(c));
    EXPECT_EQ(solver.debugDescription(), before) << c.description();
    solver.updateVariables();
    // Compared exactly and not within kTolerance: a restored state has to give the very same
    // numbers.
    EXPECT_EQ(std::vector<double>({left.value(), middle.value(), right.value()}), values);
  }
  // And it goes on working from there.
  ASSERT_EQ(solver.suggestValue(middle, 20), kOk);
  solver.updateVariables();
  EXPECT_NEAR(left.value(), 15, kTolerance) << solver.debugDescription();
}

TEST(LayoutSolver, ReportsDuplicateAndUnknownConstraintsAndEditVariables) {
  LayoutSolver solver;
  LayoutVariable x("x");
  LayoutVariable y("y");
  LayoutConstraint c = Ge(x, 1);
  ASSERT_EQ(solver.addConstraint(c), kOk);
  EXPECT_TRUE(solver.hasConstraint(c));
  EXPECT_EQ(solver.addConstraint(c), LayoutSolverStatus::DuplicateConstraint);
  LayoutConstraint alike = Ge(x, 1);
  EXPECT_FALSE(solver.hasConstraint(alike)) << "constraints are compared by identity";
  EXPECT_EQ(solver.removeConstraint(alike), LayoutSolverStatus::UnknownConstraint);
  ASSERT_EQ(solver.removeConstraint(c), kOk);
  EXPECT_FALSE(solver.hasConstraint(c));
  EXPECT_EQ(solver.removeConstraint(c), LayoutSolverStatus::UnknownConstraint);

  ASSERT_EQ(solver.addEditVariable(x, 750), kOk);
  EXPECT_TRUE(solver.hasEditVariable(x));
  EXPECT_FALSE(solver.hasEditVariable(y));
  // A second edit of the same variable is refused even at another priority; it does not change the
  // first one.
  EXPECT_EQ(solver.addEditVariable(x, 250), LayoutSolverStatus::DuplicateEditVariable);
  EXPECT_EQ(solver.suggestValue(y, 3), LayoutSolverStatus::UnknownEditVariable);
  EXPECT_EQ(solver.removeEditVariable(y), LayoutSolverStatus::UnknownEditVariable);
  // An edit has to be able to yield to required constraints, so it may not be required itself.
  EXPECT_EQ(solver.addEditVariable(y, kLayoutPriorityRequired),
            LayoutSolverStatus::BadRequiredStrength);
  ASSERT_EQ(solver.removeEditVariable(x), kOk);
  EXPECT_EQ(solver.removeEditVariable(x), LayoutSolverStatus::UnknownEditVariable);
  EXPECT_EQ(solver.suggestValue(x, 3), LayoutSolverStatus::UnknownEditVariable);
}

TEST(LayoutSolver, RejectsNonFiniteValuesAndPrioritiesOutOfRangeWithoutChangingAnything) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  LayoutSolver solver;
  LayoutVariable x("x");
  LayoutVariable y("y");
  ASSERT_EQ(solver.addConstraint(Eq(x, 10, 250)), kOk);
  ASSERT_EQ(solver.addEditVariable(y, 750), kOk);
  ASSERT_EQ(solver.suggestValue(y, 5), kOk);
  // Taken with an edit and a suggested value in place, so that the refused suggestions below are
  // seen to leave the 5 alone.
  const std::string before = solver.debugDescription();

  EXPECT_EQ(solver.addConstraint(Eq(x, nan)), LayoutSolverStatus::InvalidValue);
  // The check also covers coefficients and holds for preferences, not just for required
  // constraints.
  EXPECT_EQ(solver.addConstraint(Le(x * inf, 3, 250)), LayoutSolverStatus::InvalidValue);
  EXPECT_EQ(solver.addConstraint(Ge(x + y, -inf)), LayoutSolverStatus::InvalidValue);
  EXPECT_EQ(solver.suggestValue(y, nan), LayoutSolverStatus::InvalidValue);
  EXPECT_EQ(solver.suggestValue(y, inf), LayoutSolverStatus::InvalidValue);
  // Valid priorities lie above 0 and go up to 1000. NaN needs its own case, because each ordered
  // comparison with it is false and a plain range test could let it through.
  for (double priority : {0.0, -1.0, 1000.5, nan, inf}) {
    EXPECT_EQ(solver.addConstraint(Eq(x, 1, priority)), LayoutSolverStatus::InvalidStrength)
        << priority;
    EXPECT_EQ(solver.addEditVariable(x, priority), LayoutSolverStatus::InvalidStrength) << priority;
  }
  EXPECT_EQ(solver.debugDescription(), before);
  solver.updateVariables();
  EXPECT_NEAR(x.value(), 10, kTolerance);
  EXPECT_NEAR(y.value(), 5, kTolerance);
}

// MARK: - Lifetime of the tableau

TEST(LayoutSolver, ForgetsEverythingOnceTheLastConstraintGoes) {
  LayoutSolver solver;
  LayoutVariable a("a"), b("b"), c("c");
  // The last one reduces to 0 == 0 and has no variable left, yet it has to be accepted and found
  // again for removal like the others.
  std::vector<LayoutConstraint> constraints = {Eq(a + b, c),   Le(a, 10),      Ge(b, a, 750),
                                               Eq(c, 40, 250), Eq(a, 20, 251), Eq(b, b + 0)};
  for (const LayoutConstraint& constraint : constraints) {
    ASSERT_EQ(solver.addConstraint(constraint), kOk) << constraint.description();
  }
  ASSERT_EQ(solver.addEditVariable(c, 999), kOk);
  // The edit wins over c = 40, so a + b = 70. a wants 20 but may not pass 10, which leaves 60 for
  // b and satisfies b >= a.
  ASSERT_EQ(solver.suggestValue(c, 70), kOk);
  solver.updateVariables();
  EXPECT_NEAR(a.value(), 10, kTolerance) << solver.debugDescription();
  EXPECT_NEAR(b.value(), 60, kTolerance);

  // The edit goes first: it acts on c like a constraint, and the tableau could not become empty
  // while it stayed.
  ASSERT_EQ(solver.removeEditVariable(c), kOk);
  for (const LayoutConstraint& constraint : constraints) {
    ASSERT_EQ(solver.removeConstraint(constraint), kOk) << constraint.description();
  }
  // Looks at the internal counts, since left-over rows, levels or variables would not show in the
  // solution but would pile up as constraints come and go.
  EXPECT_EQ(LayoutSolverTestAccess::rowCount(solver), 0u) << solver.debugDescription();
  EXPECT_EQ(LayoutSolverTestAccess::levelCount(solver), 0u);
  EXPECT_EQ(LayoutSolverTestAccess::variableCount(solver), 0u);
}

TEST(LayoutSolver, ResetForgetsConstraintsButKeepsTheValuesWritten) {
  LayoutSolver solver;
  LayoutVariable x("x");
  LayoutConstraint c = Eq(x, 42);
  ASSERT_EQ(solver.addConstraint(c), kOk);
  ASSERT_EQ(solver.addEditVariable(x, 500), kOk);
  // Writes 42 into x before the reset, which must then leave the variable untouched.
  solver.updateVariables();
  solver.reset();
  EXPECT_FALSE(solver.hasConstraint(c));
  EXPECT_FALSE(solver.hasEditVariable(x));
  EXPECT_EQ(x.value(), 42);
  // The same object is no duplicate after the reset, and the refusal of x = 43 shows that it is in
  // force again.
  EXPECT_EQ(solver.addConstraint(c), kOk);
  EXPECT_EQ(solver.addConstraint(Eq(x, 43)), LayoutSolverStatus::UnsatisfiableConstraint);
}

TEST(LayoutSolver, DescribesItsState) {
  LayoutSolver solver;
  LayoutVariable x("x");
  ASSERT_EQ(solver.addConstraint(Ge(x, 10)), kOk);
  ASSERT_EQ(solver.addConstraint(Eq(x, 20, 250)), kOk);
  ASSERT_EQ(solver.addEditVariable(x, 750), kOk);
  ASSERT_EQ(solver.suggestValue(x, 30), kOk);
  std::string text = solver.debugDescription();
  // The edit counts as a constraint as well: with the bound and the preference that makes 3, of
  // which only the bound is required.
  EXPECT_NE(text.find("constraints 3 (1 required), edits 1, variables 1"), std::string::npos)
      << text;
  EXPECT_NE(text.find("objective @750 (1): "), std::string::npos) << text;
  EXPECT_NE(text.find("objective @250 (1): "), std::string::npos) << text;
  EXPECT_NE(text.find("edit x#1 @750 -> 30"), std::string::npos) << text;
  // updateVariables() was not called, so the description takes the solution from the solver's own
  // state and not from the variable.
  EXPECT_NE(text.find("solution x#1=30"), std::string::npos) << text;
}
