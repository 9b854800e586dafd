/*
 * Checks how operators build linear expressions and how a constraint folds its two sides into one.
 * Terms stay in the order written until reduced() merges those of the same variable. Results are
 * compared as text, which shows terms, signs and order at once.
 */
#include "platform/uikit/layout/LayoutExpression.h"

#include <gtest/gtest.h>

#include "platform/uikit/layout/LayoutConstraint.h"

TEST(LayoutExpression, BuildsLinearExpressionsFromOperators) {
  LayoutVariable x("x");
  LayoutVariable y("y");
  // x occurs as 0.5 and as -3, which reduced() adds up to -2.5.
  LayoutExpression e = (x + y) / 2 - x * 3.0 + 10;
  EXPECT_EQ(e.description(), "0.5*x + 0.5*y - 3*x + 10");
  EXPECT_EQ(e.reduced().description(), "-2.5*x + 0.5*y + 10");
  EXPECT_EQ((2.0 * x - y - 4).description(), "2*x - y - 4");
  EXPECT_EQ((-(x - y)).description(), "-x + y");
  EXPECT_EQ(LayoutExpression(7).description(), "7");

  LayoutExpression twice = x + 1;
  twice += twice;  // reads the terms it appends to
  EXPECT_EQ(twice.description(), "x + x + 2");
  twice -= twice;
  EXPECT_EQ(twice.reduced().description(), "0");
}

TEST(LayoutConstraint, KeepsTheReducedDifferenceAndIsComparedByIdentity) {
  LayoutVariable x("x");
  LayoutVariable y("y");
  // (x + 2) - (y + 10) leaves x - y - 8 on the left of the relation and 0 on the right.
  LayoutConstraint c(x + 2, LayoutRelation::Equal, y + 10, 250);
  EXPECT_EQ(c.description(), "x - y - 8 == 0 @250");
  EXPECT_FALSE(c.isRequired());
  LayoutConstraint copy = c;
  LayoutConstraint alike(x + 2, LayoutRelation::Equal, y + 10, 250);
  EXPECT_TRUE(copy == c);
  EXPECT_FALSE(alike == c);
  // x cancels, so only 0 - 5 is left; such a constraint can be built, though it cannot hold.
  EXPECT_EQ(LayoutConstraint(x - x, LayoutRelation::GreaterOrEqual, 5).description(), "-5 >= 0");
  EXPECT_TRUE(LayoutConstraint(x, LayoutRelation::LessOrEqual, 1).isRequired());
}
