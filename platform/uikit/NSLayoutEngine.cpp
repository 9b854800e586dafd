/*
 * Turns the constraints of a whole view tree into linear constraints for LayoutSolver and writes
 * the solution back as view frames. The layout hook enters at layoutSubviewsOfView, which climbs
 * to the root and starts a solve unless the root was already solved for the current input
 * generation. Each solve uses a fresh EngineRun, so no solver state outlives it. Inside a run all
 * positions are in the root's coordinates; only apply converts them to those of each superview.
 */
#include "platform/uikit/NSLayoutEngine.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/foundation/NSLog.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/layout/LayoutSolver.h"

namespace {

// Keeps an ambiguous view where it is without ever competing with a real preference.
constexpr double kStayPriority = 1;

// Holds expressions rather than variables, so that one type serves views to be solved, views with
// fixed frames (plain numbers) and guides (sums of both).
struct Box {
  LayoutExpression left, top, width, height;
};

class EngineRun {
 public:
  explicit EngineRun(UIView& root) : root_(root) {}

  // The order matters: collect creates the boxes that the next steps look up, and the variables
  // carry the solution only after updateVariables, so frames are applied last.
  void run() {
    collect(root_);
    for (UIView* view : order_)
      addIntrinsicAndStay(*view);
    for (const auto& constraint : constraints_)
      addConstraint(*constraint);
    solver_.updateVariables();
    for (UIView* view : order_)
      apply(*view);
  }

 private:
  void collect(UIView& view) {
    // The root and autoresized views get no variables; they enter the equations as constants.
    // Their constraints and subviews are still collected.
    if (!view.translatesAutoresizingMaskIntoConstraints() && &view != &root_) {
      variablesFor(view);
    }
    for (const auto& c : view.constraints())
      constraints_.push_back(c);
    for (const auto& child : view.subviews())
      collect(*child);
  }

  const Box& variablesFor(UIView& view) {
    auto it = boxes_.find(&view);
    if (it != boxes_.end()) return it->second;
    std::string name = view.className();
    Box box{LayoutVariable(name + ".left"), LayoutVariable(name + ".top"),
            LayoutVariable(name + ".width"), LayoutVariable(name + ".height")};
    // collect visits parents before children, and apply depends on this order: a child's origin is
    // converted through its parent's frame, which must already be the new one.
    order_.push_back(&view);
    return boxes_.emplace(&view, std::move(box)).first->second;
  }

  Box constantBox(UIView& view) {
    CGRect r = view.convertRectToView(view.bounds(), &root_);
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
  }

  bool inTree(const UIView& view) const { return view.isDescendantOfView(&root_); }

  std::optional<Box> boxFor(const NSLayoutItem& item) {
    if (auto view = item.view()) {
      // A view that has left this tree has no position relative to the root, so the constraint
      // using it is skipped without a report.
      if (!inTree(*view)) return std::nullopt;
      if (view.get() != &root_ && !view->translatesAutoresizingMaskIntoConstraints()) {
        return variablesFor(*view);
      }
      return constantBox(*view);
    }
    auto guide = item.guide();
    auto host = item.hostView();
    if (!guide || !host || !inTree(*host)) return std::nullopt;
    // A guide is a strip of its host view, so this second call takes the view branch and goes no
    // deeper.
    auto hostBox = boxFor(NSLayoutItem(host));
    if (!hostBox) return std::nullopt;
    double length = guide->length();
    Box box = *hostBox;
    if (guide->edge() == UILayoutSupport::Edge::Bottom) {
      // With a host at top 0 and height 480, a bottom guide of length 49 starts at 431 and ends at
      // 480.
      box.top = hostBox->top + hostBox->height - length;
    }
    box.height = length;
    return box;
  }

  static std::optional<LayoutExpression> attribute(const Box& b, NSLayoutAttribute a) {
    switch (a) {
      case NSLayoutAttributeLeft:
      // Leading and trailing mean left and right whatever the writing direction.
      case NSLayoutAttributeLeading:
        return b.left;
      case NSLayoutAttributeRight:
      case NSLayoutAttributeTrailing:
        return b.left + b.width;
      case NSLayoutAttributeTop:
        return b.top;
      case NSLayoutAttributeBottom:
        return b.top + b.height;
      case NSLayoutAttributeWidth:
        return b.width;
      case NSLayoutAttributeHeight:
        return b.height;
      case NSLayoutAttributeCenterX:
        return b.left + b.width * 0.5;
      case NSLayoutAttributeCenterY:
        return b.top + b.height * 0.5;
      case NSLayoutAttributeNotAnAttribute:
        return std::nullopt;
    }
    return std::nullopt;
  }

  void add(const LayoutConstraint& constraint) { solver_.addConstraint(constraint); }

  void addIntrinsicAndStay(UIView& view) {
    const Box& box = boxes_.at(&view);
    CGSize intrinsic = view.intrinsicContentSize();
    auto sizeConstraints = [&](const LayoutExpression& length, double value,
                               UILayoutConstraintAxis axis) {
      // Written as a negation so that NaN is refused along with negative values, which stand for
      // no intrinsic size on that axis.
      if (!(value >= 0) || !std::isfinite(value)) return;
      // An intrinsic width of 80 becomes two bounds: hugging asks for at most 80, compression
      // resistance for at least 80. Having separate priorities, a view can resist shrinking more
      // strongly than growing.
      add(LayoutConstraint(length, LayoutRelation::LessOrEqual, value,
                           view.contentHuggingPriorityForAxis(axis)));
      add(LayoutConstraint(length, LayoutRelation::GreaterOrEqual, value,
                           view.contentCompressionResistancePriorityForAxis(axis)));
    };
    sizeConstraints(box.width, intrinsic.width, UILayoutConstraintAxisHorizontal);
    sizeConstraints(box.height, intrinsic.height, UILayoutConstraintAxisVertical);
    // Taken in the root's coordinates, like the variables it is compared with. A view without
    // intrinsic size that is constrained only in left and width thus keeps its present top and
    // height.
    CGRect present =
        view.superview() ? view.convertRectToView(view.bounds(), &root_) : view.frame();
    const double values[] = {present.origin.x, present.origin.y, present.size.width,
                             present.size.height};
    const LayoutExpression* parts[] = {&box.left, &box.top, &box.width, &box.height};
    for (int i = 0; i < 4; ++i) {
      if (std::isfinite(values[i])) {
        add(LayoutConstraint(*parts[i], LayoutRelation::Equal, values[i], kStayPriority));
      }
    }
  }

  void addConstraint(NSLayoutConstraint& c) {
    auto first = boxFor(c.firstItem());
    if (!first) return;
    auto lhs = attribute(*first, c.firstAttribute());
    if (!lhs) return;
    // Stays the whole right side when there is no second item, as in width == 44.
    LayoutExpression rhs = c.constant();
    if (!c.secondItem().isEmpty() && c.secondAttribute() != NSLayoutAttributeNotAnAttribute) {
      auto second = boxFor(c.secondItem());
      if (!second) return;
      auto value = attribute(*second, c.secondAttribute());
      if (!value) return;
      // A multiplier of 0.5 and a constant of 10 against a width of 200 give 110.
      rhs = *value * c.multiplier() + c.constant();
    }
    LayoutRelation relation = c.relation() == NSLayoutRelationEqual ? LayoutRelation::Equal
                              : c.relation() == NSLayoutRelationLessThanOrEqual
                                  ? LayoutRelation::LessOrEqual
                                  : LayoutRelation::GreaterOrEqual;
    LayoutSolverStatus status =
        solver_.addConstraint(LayoutConstraint(*lhs, relation, rhs, c.priority()));
    // A refused constraint is only reported; the loop in run goes on with the rest.
    if (status != LayoutSolverStatus::Ok) {
      NSLayoutEngine::reportRefusedConstraint(c, LayoutSolverStatusName(status));
    }
  }

  void apply(UIView& view) {
    const Box& box = boxes_.at(&view);
    double values[4] = {box.left.value(), box.top.value(), box.width.value(), box.height.value()};
    for (double v : values) {
      // One unusable number leaves the whole frame as it was rather than half updated.
      if (!std::isfinite(v)) return;
    }
    auto parent = view.superview();
    // A solved left of 120 inside a plain parent that lies at 100 in the root becomes an x of 20.
    CGPoint origin = parent
                         ? parent->convertPointFromView(CGPointMake(values[0], values[1]), &root_)
                         : CGPointMake(values[0], values[1]);
    // The solver may return a negative size, since no constraint added here forbids it; a width of
    // -5 becomes 0.
    CGRect frame =
        CGRectMake(origin.x, origin.y, std::max(0.0, values[2]), std::max(0.0, values[3]));
    if (frame != view.frame()) view.setFrame(frame);
  }

  UIView& root_;
  std::unordered_map<const UIView*, Box> boxes_;
  std::vector<UIView*> order_;
  std::vector<std::shared_ptr<NSLayoutConstraint>> constraints_;
  LayoutSolver solver_;
};

// Constraints may sit on any ancestor of the view that asks, so solving starts from the topmost
// one.
UIView& rootOf(UIView& view) {
  UIView* v = &view;
  while (auto parent = v->superview())
    v = parent.get();
  return *v;
}

}  // namespace

void NSLayoutEngine::reportRefusedConstraint(NSLayoutConstraint& c, const char* reason) {
  // The flag stays set across solves, so a lasting conflict is logged once and not in each pass;
  // activating the constraint again clears it.
  if (c.reportedUnsatisfiable_) return;
  c.reportedUnsatisfiable_ = true;
  NSLog(std::string("Unable to simultaneously satisfy constraints (") + reason + "); breaking " +
        c.description() + ". The layout goes on without it.");
}

void NSLayoutEngine::solveTree(UIView& root) {
  EngineRun(root).run();
  // Solving moved only constraint-based views, which are not inputs; what it did move (the
  // autoresized subviews of resized views) is solved again when next asked.
  root.solvedLayoutGeneration_ = UIView::layoutInputGeneration();
}

void NSLayoutEngine::layoutSubviewsOfView(UIView& view) {
  bool hasConstraintBasedChild = false;
  for (const auto& child : view.subviews()) {
    if (!child->translatesAutoresizingMaskIntoConstraints()) {
      hasConstraintBasedChild = true;
      break;
    }
  }
  // Spares the climb and the solve for views whose children all use plain frames.
  if (!hasConstraintBasedChild) return;
  UIView& root = rootOf(view);
  // If three views ask during generation 7, the first one solves the whole tree and the other two
  // return here, as long as no input changes in between.
  if (root.solvedLayoutGeneration_ == UIView::layoutInputGeneration()) return;
  solveTree(root);
}
