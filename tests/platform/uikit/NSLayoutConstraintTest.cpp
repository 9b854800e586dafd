/*
 * Checks the layout that active constraints produce by building small view trees, running turns
 * and comparing the resulting frames. The first group of tests shares one panel layout and varies
 * only the panel's frame, so the same constraints meet ample, scarce and insufficient height. The
 * second group covers what the engine refuses: a required constraint that contradicts another, and
 * a constraint between unrelated views. Views have to be in a common tree before their constraints
 * are activated, and frames are read only after runTurns().
 */
#include "platform/uikit/NSLayoutConstraint.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformTestCase.h"

namespace {

using C = NSLayoutConstraint;

// Builds and activates a constraint that reads a.aa (r) m * b.ba + k. For a fixed size, b is
// nullptr with NSLayoutAttributeNotAnAttribute, so only k counts: a width with k = 100 means 100
// points.
std::shared_ptr<NSLayoutConstraint> make(NSLayoutItem a, NSLayoutAttribute aa, NSLayoutRelation r,
                                         NSLayoutItem b, NSLayoutAttribute ba, double m, double k,
                                         UILayoutPriority p = UILayoutPriorityRequired) {
  auto c = C::constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(a, aa, r, b, ba,
                                                                                    m, k);
  // Set before activation, so that the constraint enters the layout with its final priority
  // instead of the default.
  c->setPriority(p);
  c->setActive(true);
  return c;
}

std::shared_ptr<UIImage> cloudImage() {
  // 150 x 100 points at scale 3.
  return UIImage::imageWithCGImageScaleOrientation(
      CGImage::createWithRGBA(450, 300, std::vector<uint8_t>(450 * 300 * 4, 128)), 3,
      UIImageOrientationUp);
}

// A panel of a cloud, a message and a button, laid out by constraints: the cloud prefers to end
// at the middle (weak), never starts less than 25 points below the top, keeps its aspect, and
// gives way first when the panel is short.
class ErrorPanelLayout : public PlatformTestCase {
 protected:
  // Builds the whole tree first and the constraints after it, as activation needs a common
  // ancestor. The frame is in the root view's coordinates; its y decides how much height is left
  // above the bottom guide.
  void build(CGRect panelFrame) {
    controller = UIViewController::init();
    window = showInWindow(controller);
    auto root = controller->view();
    panel = UIView::initWithFrame(panelFrame);
    container = UIView::init();
    cloud = UIImageView::initWithImage(cloudImage());
    // Lowered on both axes: the required aspect ties height to width, so a stronger resistance on
    // the width alone would also hold up the height.
    cloud->setContentCompressionResistancePriorityForAxis(250, UILayoutConstraintAxisVertical);
    cloud->setContentCompressionResistancePriorityForAxis(250, UILayoutConstraintAxisHorizontal);
    label = UILabel::initWithFrame(CGRectZero);
    label->setFont(UIFont::systemFontOfSize(12));
    label->setText("Can't load results.");
    label->sizeToFit();
    button = UIButton::buttonWithType(UIButtonTypeSystem);
    button->setTitleForState("Try Again", UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    button->sizeToFit();
    container->addSubview(cloud);
    container->addSubview(label);
    container->addSubview(button);
    panel->addSubview(container);
    root->addSubview(panel);
    // The panel is left out on purpose: its position comes from the frame given by the test, while
    // these four are placed by constraints alone.
    for (auto& v : std::vector<std::shared_ptr<UIView>>{cloud, label, button, container}) {
      v->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    auto bottomGuide = controller->bottomLayoutGuide();
    const auto eq = NSLayoutRelationEqual;
    const auto ge = NSLayoutRelationGreaterThanOrEqual;
    make(container, NSLayoutAttributeRight, eq, panel, NSLayoutAttributeRight, 1, 0);
    make(container, NSLayoutAttributeLeft, eq, panel, NSLayoutAttributeLeft, 1, 0);
    make(container, NSLayoutAttributeTop, eq, panel, NSLayoutAttributeTop, 1, 0);
    // One step below required, so it can yield to the required gap under the button instead of
    // contradicting it when the content is too tall.
    make(container, NSLayoutAttributeBottom, eq, bottomGuide, NSLayoutAttributeTop, 1, 0, 999);
    make(cloud, NSLayoutAttributeCenterX, eq, container, NSLayoutAttributeCenterX, 1, 0);
    // A wish only: at 250 it gives way to the required 25 points at the top when both cannot hold.
    make(cloud, NSLayoutAttributeBottom, eq, container, NSLayoutAttributeCenterY, 1, 0, 250);
    make(cloud, NSLayoutAttributeTop, ge, container, NSLayoutAttributeTop, 1, 25);
    make(cloud, NSLayoutAttributeHeight, eq, cloud, NSLayoutAttributeWidth, 0.67, 0);
    make(label, NSLayoutAttributeCenterX, eq, container, NSLayoutAttributeCenterX, 1, 0);
    make(button, NSLayoutAttributeCenterX, eq, container, NSLayoutAttributeCenterX, 1, 0);
    make(label, NSLayoutAttributeTop, eq, cloud, NSLayoutAttributeBottom, 1, 15, 750);
    make(button, NSLayoutAttributeTop, eq, label, NSLayoutAttributeBottom, 1, 8);
    // An at-least relation, so a tall container may leave free space under the button, while a
    // short one may never cut it off.
    make(container, NSLayoutAttributeBottom, ge, button, NSLayoutAttributeBottom, 1, 8);
    runTurns();
  }

  std::shared_ptr<UIViewController> controller;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIView> panel, container;
  std::shared_ptr<UIImageView> cloud;
  std::shared_ptr<UILabel> label;
  std::shared_ptr<UIButton> button;
};

TEST_F(ErrorPanelLayout, ATallPanelKeepsTheCloudWholeWithItsBottomAtTheMiddle) {
  build(CGRectMake(0, 300, 390, 544));  // the guide's top is at 844 - 34 = 810
  // The height is 810 - 300 = 510, which puts the middle, and with it the cloud's bottom, at 255.
  EXPECT_EQ(container->frame(), CGRectMake(0, 0, 390, 510));
  CGRect c = cloud->frame();
  EXPECT_NEAR(c.origin.y + c.size.height, 255, 1e-6) << NSStringFromCGRect(c);
  EXPECT_NEAR(c.size.height, 0.67 * c.size.width, 1e-6);
  // The tolerance is a whole point because the image's 150 x 100 does not fit the aspect exactly:
  // a width of 150 asks for a height of 100.5.
  EXPECT_NEAR(c.size.width, 150, 1) << "about the image's own size";
  EXPECT_NEAR(c.origin.x + c.size.width / 2, 195, 1e-6);
  EXPECT_NEAR(label->frame().origin.y, c.origin.y + c.size.height + 15, 1e-6);
  EXPECT_NEAR(button->frame().origin.y, CGRectGetMaxY(label->frame()) + 8, 1e-6);
  EXPECT_EQ(button->frame().size, button->intrinsicContentSize());
}

TEST_F(ErrorPanelLayout, AShortPanelShrinksTheCloudFirstAndKeepsItBelowTheTop) {
  build(CGRectMake(0, 644, 390, 200));  // a container 166 points high
  CGRect c = cloud->frame();
  EXPECT_NEAR(c.origin.y, 25, 1e-6) << NSStringFromCGRect(c);
  // Of the 166 points the gaps take 25 + 15 + 8 + 8 = 56. The remaining 110 are too few for a
  // cloud of 100 plus two lines of text, and the cloud has the weakest resistance.
  EXPECT_LT(c.size.height, 100) << "the cloud gave way";
  EXPECT_NEAR(c.size.height, 0.67 * c.size.width, 1e-6) << "and kept its aspect";
  EXPECT_EQ(label->frame().size, label->intrinsicContentSize()) << "the message did not";
  EXPECT_EQ(button->frame().size, button->intrinsicContentSize());
  EXPECT_GE(CGRectGetHeight(container->frame()), CGRectGetMaxY(button->frame()) + 8 - 1e-6);
  EXPECT_NEAR(CGRectGetHeight(container->frame()), 166, 1e-6);

  // The panel grows again: one layout pass later the cloud is whole.
  panel->setFrame(CGRectMake(0, 300, 390, 544));
  // The constraints are still active from build(), so a new panel frame and a turn are enough;
  // nothing is set up again.
  runTurns();
  EXPECT_NEAR(cloud->frame().size.width, 150, 1);
}

TEST_F(ErrorPanelLayout, AContentTallerThanThePanelGrowsTheContainerPastTheGuide) {
  build(CGRectMake(0, 760, 390, 84));  // 50 points to the guide: not even the cloud's minimum
  // The gaps alone, 56 points, exceed the 50 available. The test therefore checks the cloud's
  // start and the gap below the button, and leaves the container's exact height open.
  EXPECT_NEAR(cloud->frame().origin.y, 25, 1e-6);
  EXPECT_GE(CGRectGetHeight(container->frame()), CGRectGetMaxY(button->frame()) + 8 - 1e-6)
      << "the required at-least wins over the bottom at 999";
}

class ConstraintEngine : public PlatformTestCase {};

TEST_F(ConstraintEngine, ARefusedRequiredConstraintIsReportedOnceAndTheRestLaysOut) {
  LogCapture log;
  auto controller = UIViewController::init();
  auto window = showInWindow(controller);
  auto view = UIView::init();
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  controller->view()->addSubview(view);
  const auto eq = NSLayoutRelationEqual;
  make(view, NSLayoutAttributeWidth, eq, nullptr, NSLayoutAttributeNotAnAttribute, 1, 100);
  // Contradicts the required width of 100 above. The frame expected below shows that the earlier
  // constraint stays in force and this one is given up.
  make(view, NSLayoutAttributeWidth, eq, nullptr, NSLayoutAttributeNotAnAttribute, 1, 200);
  make(view, NSLayoutAttributeHeight, eq, nullptr, NSLayoutAttributeNotAnAttribute, 1, 40);
  // A strip of zero width just outside the left edge, from a guide to a guide.
  make(view, NSLayoutAttributeRight, eq, controller->view(), NSLayoutAttributeLeft, 1, 0);
  make(view, NSLayoutAttributeTop, eq, controller->topLayoutGuide(), NSLayoutAttributeBottom, 1, 1);
  runTurns();
  // The right edge sits at the root's left edge, 0, so a width of 100 gives x = -100. The y of 48
  // is the top guide's end at 47 plus the constant 1.
  EXPECT_EQ(view->frame(), CGRectMake(-100, 48, 100, 40));
  EXPECT_EQ(log.countContaining("Unable to simultaneously satisfy constraints"), 1u);
  // Forces another layout pass with the conflict still in place; the count has to stay at one, or
  // each pass would repeat the message.
  controller->view()->setNeedsLayout();
  runTurns();
  EXPECT_EQ(log.countContaining("Unable to simultaneously satisfy constraints"), 1u);
}

TEST_F(ConstraintEngine, ItemsInDifferentTreesCannotBeActivated) {
  LogCapture log;
  auto a = UIView::init();
  auto b = UIView::init();
  // Neither view has a superview, so the two share no tree. Activation is expected to log and
  // leave the constraint inactive, which is why isActive() is checked and not just the call made.
  auto c = C::constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
      a, NSLayoutAttributeTop, NSLayoutRelationEqual, b, NSLayoutAttributeTop, 1, 0);
  c->setActive(true);
  EXPECT_FALSE(c->isActive());
  EXPECT_EQ(log.countContaining("no common ancestor"), 1u);
}

}  // namespace
