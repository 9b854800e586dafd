#include <gtest/gtest.h>

#include "platform/uikit/UIView.h"
#include "tests/support/PlatformTestCase.h"

namespace {

class UIViewGeometry : public PlatformTestCase {};

TEST_F(UIViewGeometry, AnchorPointDecidesWhereTheCenterSits) {
  auto view = UIView::initWithFrame(CGRectMake(10, 20, 40, 100));
  EXPECT_EQ(view->center(), CGPointMake(30, 70));
  // A pin whose ground point is its bottom middle: the center is that point, the frame moves.
  view->setAnchorPoint(CGPointMake(0.5, 1.0));
  EXPECT_EQ(view->center(), CGPointMake(30, 70));
  EXPECT_EQ(view->frame(), CGRectMake(10, -30, 40, 100));
  view->setCenter(CGPointMake(100, 200));
  EXPECT_EQ(view->frame(), CGRectMake(80, 100, 40, 100));
  // Setting the frame keeps the anchor at its place within it.
  view->setFrame(CGRectMake(0, 0, 20, 50));
  EXPECT_EQ(view->center(), CGPointMake(10, 50));
  EXPECT_EQ(view->bounds(), CGRectMake(0, 0, 20, 50));
}

struct AutoresizingCase {
  unsigned mask;
  CGRect before;
  CGRect after;  // superview grows from 100 x 100 to 200 x 300
};

TEST_F(UIViewGeometry, AutoresizingSharesTheChangeAmongFlexibleParts) {
  const AutoresizingCase cases[] = {
      {UIViewAutoresizingNone, {{10, 10}, {20, 20}}, {{10, 10}, {20, 20}}},
      {18, {{0, 0}, {100, 100}}, {{0, 0}, {200, 300}}},
      {18, {{10, 20}, {80, 60}}, {{10, 20}, {180, 260}}},
      // Flexible left and top margins: the view keeps its distance to the right and bottom.
      {9, {{40, 40}, {20, 20}}, {{140, 240}, {20, 20}}},
      // Two flexible parts share in proportion to their sizes (margin 20, width 60).
      {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth,
       {{20, 0}, {60, 10}},
       {{45, 0}, {135, 10}}},
      // Both flexible parts empty: an equal share each.
      {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin,
       {{0, 0}, {100, 10}},
       {{50, 0}, {100, 10}}},
  };
  for (const auto& c : cases) {
    auto parent = UIView::initWithFrame(CGRectMake(0, 0, 100, 100));
    auto child = UIView::initWithFrame(c.before);
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrame(CGRectMake(0, 0, 200, 300));
    EXPECT_EQ(child->frame(), c.after)
        << "mask " << c.mask << ": " << NSStringFromCGRect(child->frame());
  }
}

TEST_F(UIViewGeometry, ConvertsPointsThroughFramesAndScrolledBounds) {
  auto root = UIView::initWithFrame(CGRectMake(0, 0, 300, 300));
  auto middle = UIView::initWithFrame(CGRectMake(50, 60, 200, 200));
  auto leaf = UIView::initWithFrame(CGRectMake(10, 20, 50, 50));
  root->addSubview(middle);
  middle->addSubview(leaf);
  EXPECT_EQ(leaf->convertPointToView(CGPointMake(1, 2), root.get()), CGPointMake(61, 82));
  EXPECT_EQ(leaf->convertPointFromView(CGPointMake(61, 82), root.get()), CGPointMake(1, 2));
  EXPECT_EQ(root->convertPointFromView(CGPointMake(1, 2), leaf.get()), CGPointMake(61, 82));
  // A scrolled view (bounds origin moved) shifts what lies inside it.
  middle->setBounds(CGRectMake(0, 30, 200, 200));
  EXPECT_EQ(leaf->convertPointToView(CGPointMake(1, 2), root.get()), CGPointMake(61, 52));
  EXPECT_EQ(leaf->convertPointFromView(CGPointMake(1, 2), leaf.get()), CGPointMake(1, 2));
}

class Recorder : public UIView {
 public:
  static std::shared_ptr<Recorder> make(CGRect frame) {
    std::shared_ptr<Recorder> view(new Recorder());
    view->initWithFrameSteps(frame);
    return view;
  }
  // A custom hit test: this view never takes touches itself, only its subviews do.
  std::shared_ptr<UIView> hitTestWithEvent(CGPoint point, const UIEvent* event) override {
    auto hit = UIView::hitTestWithEvent(point, event);
    return hit.get() == this ? nullptr : hit;
  }
};

TEST_F(UIViewGeometry, HitTestingFindsTheFrontmostInteractiveView) {
  auto root = UIView::initWithFrame(CGRectMake(0, 0, 100, 100));
  auto back = UIView::initWithFrame(CGRectMake(0, 0, 100, 100));
  auto front = UIView::initWithFrame(CGRectMake(0, 0, 50, 50));
  root->addSubview(back);
  root->addSubview(front);
  EXPECT_EQ(root->hitTestWithEvent(CGPointMake(10, 10), nullptr), front);
  EXPECT_EQ(root->hitTestWithEvent(CGPointMake(70, 70), nullptr), back);
  EXPECT_EQ(root->hitTestWithEvent(CGPointMake(170, 70), nullptr), nullptr);

  for (int variant = 0; variant < 3; ++variant) {
    front->setHidden(variant == 0);
    front->setAlpha(variant == 1 ? 0.005 : 1);
    front->setUserInteractionEnabled(variant != 2);
    EXPECT_EQ(root->hitTestWithEvent(CGPointMake(10, 10), nullptr), back) << "variant " << variant;
  }
  front->setHidden(false);
  front->setAlpha(1);
  front->setUserInteractionEnabled(true);

  // An override that passes touches through to what lies behind it.
  auto passThrough = Recorder::make(CGRectMake(0, 0, 100, 100));
  auto button = UIView::initWithFrame(CGRectMake(80, 80, 20, 20));
  passThrough->addSubview(button);
  root->addSubview(passThrough);
  EXPECT_EQ(root->hitTestWithEvent(CGPointMake(10, 10), nullptr), front);
  EXPECT_EQ(root->hitTestWithEvent(CGPointMake(85, 85), nullptr), button);
}

TEST_F(UIViewGeometry, SubviewOrderAndReparenting) {
  auto a = UIView::init();
  auto b = UIView::init();
  auto x = UIView::init();
  auto y = UIView::init();
  a->addSubview(x);
  a->addSubview(y);
  a->sendSubviewToBack(y);
  EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<UIView>>{y, x}));
  b->addSubview(x);  // moving takes it out of its old superview
  EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<UIView>>{y}));
  EXPECT_EQ(x->superview(), b);
  x->addSubview(b);  // a cycle is refused
  EXPECT_TRUE(x->subviews().empty());
  std::weak_ptr<UIView> weakY = y;
  y->removeFromSuperview();
  y.reset();
  EXPECT_TRUE(weakY.expired());
}

}  // namespace
