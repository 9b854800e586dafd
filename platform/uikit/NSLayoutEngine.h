#pragma once

class UIView;
class NSLayoutConstraint;

// Solves the active constraints of a view tree and gives the constraint-based views their
// frames. It runs inside the layout pass: when a view with constraint-based subviews lays out,
// the whole tree is solved (once per change of the layout inputs) and every constraint-based
// view of the tree gets its frame, parents before children.
//
// The system is built in the root view's coordinates. A constraint-based view contributes its
// left, top, width and height as unknowns, its intrinsic size as hugging (at most) and
// compression-resistance (at least) constraints at its priorities, and a very weak wish to
// keep its present frame so an ambiguous layout does not jump. Views that translate their
// autoresizing masks, and layout guides, enter as the constants of their present frames.
class NSLayoutEngine {
 public:
  // UIView's constraint layout hook.
  static void layoutSubviewsOfView(UIView& view);
  // Solves the tree at the root now and applies the frames.
  static void solveTree(UIView& root);

  // A constraint the solver refused: reported once per activation.
  static void reportRefusedConstraint(NSLayoutConstraint& constraint, const char* reason);
};
