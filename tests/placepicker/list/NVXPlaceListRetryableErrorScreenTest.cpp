/*
 * Checks the overlay's retryable error panel: its views and constraints, how the flag shows and
 * hides it, what its button reports, and how its picture gives way when room is short. The panel
 * fills the area below the header, so the layout tests choose its height through the header
 * height, raise the flag and let pending turns run before they read frames. Expected positions
 * rest on a window 390 points wide and 844 high. The last test drives the cloud image view alone,
 * without an overlay.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "placepicker/list/NVXPlaceListOverlayViewController.h"
#include "placepicker/list/NVXSadCloudImageView.h"
#include "placepicker/resources/NVXPlacePickerResources.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UIWindow.h"
#include "tests/placepicker/list/NVXPlaceListOverlayTestAccess.h"
#include "tests/support/PlatformTestCase.h"
#include "tests/support/TouchGenerator.h"

namespace {

using namespace placelist_test;
using Access = NVXPlaceListOverlayTestAccess;

// Fields stay null when the view tree does not have the expected shape, so a test must assert the
// ones it uses before following them.
struct PanelViews {
  std::shared_ptr<UIView> panel;
  std::shared_ptr<UIView> container;
  std::shared_ptr<NVXSadCloudImageView> cloud;
  std::shared_ptr<UILabel> message;
  std::shared_ptr<UIButton> button;
};

// Finds the views by position: the panel holds one container, and the container holds cloud,
// message and button in that order. A wrong number of subviews ends the search early, and a view
// of another type leaves its field null through the cast, so a changed tree fails an assertion
// instead of reading past the end.
PanelViews viewsOf(const NVXPlaceListOverlayViewController& overlay) {
  PanelViews views;
  views.panel = Access::errorPanel(overlay);
  if (views.panel->subviews().size() != 1) return views;
  views.container = views.panel->subviews()[0];
  const auto& inside = views.container->subviews();
  if (inside.size() != 3) return views;
  views.cloud = std::dynamic_pointer_cast<NVXSadCloudImageView>(inside[0]);
  views.message = std::dynamic_pointer_cast<UILabel>(inside[1]);
  views.button = std::dynamic_pointer_cast<UIButton>(inside[2]);
  return views;
}

class PlaceListErrorScreenTest : public PlatformTestCase {
 protected:
  // The members are already built when this body runs, so both the overlay and the selector exist
  // here.
  PlaceListErrorScreenTest() { overlay->setDelegate(selector); }

  UITableView& table() { return *Access::table(*overlay); }

  // Declared before the overlay because members are built in declaration order: English must be in
  // force when the overlay is created. It is also destroyed after the overlay.
  EnglishTexts english;
  std::shared_ptr<NVXPlaceListOverlayViewController> overlay =
      NVXPlaceListOverlayViewController::init();
  std::shared_ptr<RecordingSelector> selector = std::make_shared<RecordingSelector>();
};

TEST_F(PlaceListErrorScreenTest, ThePanelAndItsViews) {
  PanelViews p = viewsOf(*overlay);
  ASSERT_TRUE(p.container && p.cloud && p.message && p.button) << "panel > container > 3 views";
  EXPECT_EQ(p.panel->backgroundColor(), UIColor::whiteColor());
  // 18 is flexible width (2) plus flexible height (16), so the panel grows and shrinks with its
  // superview. That is why the panel keeps its translated mask while the views inside it rely on
  // constraints alone.
  EXPECT_EQ(p.panel->autoresizingMask(), 18u);
  EXPECT_TRUE(p.panel->translatesAutoresizingMaskIntoConstraints());
  for (const auto& view :
       std::vector<std::shared_ptr<UIView>>{p.container, p.cloud, p.message, p.button}) {
    EXPECT_FALSE(view->translatesAutoresizingMaskIntoConstraints());
  }

  auto cloudImage = NVXPlacesResources::sharedResources()->imageNamed("sad_cloud_dark");
  ASSERT_NE(cloudImage, nullptr);
  EXPECT_EQ(p.cloud->image(), cloudImage);
  EXPECT_EQ(p.cloud->accessibilityIdentifier(), "sad_cloud_dark");
  EXPECT_DOUBLE_EQ(p.cloud->alpha(), 0.18);
  // 250 lies below the usual compression resistance of 750 that labels and buttons have, which
  // makes the cloud the first view to shrink when height runs out.
  EXPECT_EQ(p.cloud->contentCompressionResistancePriorityForAxis(UILayoutConstraintAxisVertical),
            250);
  EXPECT_EQ(p.cloud->contentCompressionResistancePriorityForAxis(UILayoutConstraintAxisHorizontal),
            250);

  EXPECT_EQ(p.message->text(), "Can\u2019t load nearby places");
  EXPECT_EQ(p.message->font(), UIFont::systemFontOfSize(12));
  EXPECT_EQ(p.message->textAlignment(), NSTextAlignmentCenter);
  EXPECT_EQ(p.message->textColor(), UIColor::colorWithWhiteAlpha(0, 0.54));
  // Fitting against a zero size asks for the label's natural size, so this fails if the label was
  // never sized to its text.
  EXPECT_EQ(p.message->bounds().size, p.message->sizeThatFits(CGSizeZero)) << "sized to fit";

  EXPECT_EQ(p.button->buttonType(), UIButtonTypeSystem);
  EXPECT_EQ(p.button->titleForState(UIControlStateNormal), "Try Again");
  EXPECT_EQ(p.button->titleLabel()->font(), UIFont::systemFontOfSize(15));
  EXPECT_GT(p.button->bounds().size.width, 0) << "sized to fit";
}

TEST_F(PlaceListErrorScreenTest, ThirteenConstraintsInOrder) {
  PanelViews p = viewsOf(*overlay);
  ASSERT_TRUE(p.container && p.cloud && p.message && p.button);
  auto guide = overlay->bottomLayoutGuide();
  // One row describes one constraint in full, so that a change to any single part, priority
  // included, leaves the row without a match.
  struct Expected {
    std::shared_ptr<UIView> first;
    NSLayoutAttribute firstAttribute;
    NSLayoutRelation relation;
    std::shared_ptr<UIView> second;  // nullptr: the bottom layout guide
    NSLayoutAttribute secondAttribute;
    double multiplier;
    double constant;
    UILayoutPriority priority;
  };
  constexpr auto eq = NSLayoutRelationEqual;
  constexpr auto ge = NSLayoutRelationGreaterThanOrEqual;
  std::vector<Expected> table{
      {p.container, NSLayoutAttributeRight, eq, p.panel, NSLayoutAttributeRight, 1, 0, 1000},
      {p.container, NSLayoutAttributeLeft, eq, p.panel, NSLayoutAttributeLeft, 1, 0, 1000},
      {p.container, NSLayoutAttributeTop, eq, p.panel, NSLayoutAttributeTop, 1, 0, 1000},
      {p.container, NSLayoutAttributeBottom, eq, nullptr, NSLayoutAttributeTop, 1, 0, 999},
      {p.cloud, NSLayoutAttributeCenterX, eq, p.container, NSLayoutAttributeCenterX, 1, 0, 1000},
      {p.cloud, NSLayoutAttributeBottom, eq, p.container, NSLayoutAttributeCenterY, 1, 0, 250},
      {p.cloud, NSLayoutAttributeTop, ge, p.container, NSLayoutAttributeTop, 1, 25, 1000},
      {p.cloud, NSLayoutAttributeHeight, eq, p.cloud, NSLayoutAttributeWidth, 0.67, 0, 1000},
      {p.message, NSLayoutAttributeCenterX, eq, p.container, NSLayoutAttributeCenterX, 1, 0, 1000},
      {p.button, NSLayoutAttributeCenterX, eq, p.container, NSLayoutAttributeCenterX, 1, 0, 1000},
      {p.message, NSLayoutAttributeTop, eq, p.cloud, NSLayoutAttributeBottom, 1, 15, 750},
      {p.button, NSLayoutAttributeTop, eq, p.message, NSLayoutAttributeBottom, 1, 8, 1000},
      {p.container, NSLayoutAttributeBottom, ge, p.button, NSLayoutAttributeBottom, 1, 8, 1000},
  };
  // The second item is compared as a view or as a guide, depending on whether the row names a
  // view. The numbers are compared exactly, since both sides hold the literal values and nothing
  // is computed.
  auto matches = [&](const NSLayoutConstraint& c, const Expected& e) {
    bool second = e.second ? c.secondItem().view() == e.second : c.secondItem().guide() == guide;
    return c.firstItem().view() == e.first && c.firstAttribute() == e.firstAttribute &&
           c.relation() == e.relation && second && c.secondAttribute() == e.secondAttribute &&
           c.multiplier() == e.multiplier && c.constant() == e.constant &&
           c.priority() == e.priority && c.isActive();
  };
  // Each row of the table is active exactly once; constraints that share a host keep the
  // table's order.
  auto all = constraintsInTree(*overlay->view());
  // Starts at one past the last index, so a row that is never found sorts behind the found ones
  // instead of passing for position 0.
  std::vector<std::size_t> positionOf(table.size(), all.size());
  for (std::size_t row = 0; row < table.size(); ++row) {
    int found = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (matches(*all[i], table[row])) {
        ++found;
        positionOf[row] = i;
      }
    }
    // Rows count from 0 while the messages count from 1. A count of 2 fails as well, which catches
    // a constraint that was installed twice.
    EXPECT_EQ(found, 1) << "constraint " << row + 1;
  }
  int panelConstraints = 0;
  // Counts from the other side: the loop above proves that the expected constraints are there,
  // this one that no extra constraint starts from these four views. Such an extra would match no
  // row and go unnoticed otherwise.
  for (const auto& c : all) {
    for (const auto& view : {p.container, std::static_pointer_cast<UIView>(p.cloud),
                             std::static_pointer_cast<UIView>(p.message),
                             std::static_pointer_cast<UIView>(p.button)}) {
      if (c->firstItem().view() == view) {
        ++panelConstraints;
        // Stops at the first match, so a constraint adds at most one to the count.
        break;
      }
    }
  }
  EXPECT_EQ(panelConstraints, 13) << "no others";
  // Constraints that share a host view keep the table's order: 1-3 on the panel, 5-7 and
  // 9-13 on the container.
  for (const std::vector<std::size_t>& rows :
       {std::vector<std::size_t>{0, 1, 2}, std::vector<std::size_t>{4, 5, 6, 8, 9, 10, 11, 12}}) {
    // Constraint 4 ties the container to the layout guide and constraint 8 ties the cloud to
    // itself, so neither is compared with the others. Checking neighbours is enough, because the
    // order carries over from pair to pair.
    for (std::size_t k = 1; k < rows.size(); ++k) {
      EXPECT_LT(positionOf[rows[k - 1]], positionOf[rows[k]]) << "constraint " << rows[k] + 1;
    }
  }
}

TEST_F(PlaceListErrorScreenTest, ShowingAndHidingScrollToTheTopEachTime) {
  // Twenty rows give the table enough content for an offset of 300 to be a real scrolled position.
  overlay->setPlaces(manyPlaces(20));
  auto window = showInWindow(overlay);
  overlay->setHeaderHeight(400);
  auto panel = Access::errorPanel(*overlay);

  table().setContentOffset(CGPointMake(0, 300));
  overlay->setShowsRetryableErrorScreen(true);
  EXPECT_TRUE(overlay->showsRetryableErrorScreen());
  EXPECT_EQ(table().contentOffset().y, 0);
  EXPECT_FALSE(panel->isHidden());
  // The window is 844 high and the header takes 400, which leaves 444 for the panel.
  EXPECT_EQ(panel->frame(), CGRectMake(0, 400, 390, 444)) << "the area below the header";

  // Scrolled away again while the panel is already up, so an early return for an unchanged flag
  // would leave the offset at 300.
  table().setContentOffset(CGPointMake(0, 300));
  overlay->setShowsRetryableErrorScreen(true);
  EXPECT_EQ(table().contentOffset().y, 0) << "the same flag again scrolls again";
  EXPECT_FALSE(panel->isHidden());
  EXPECT_EQ(table().numberOfRowsInSection(1), 20) << "the rows stay beneath";

  // Touches on the panel stay with it: the list cannot be scrolled there.
  TouchGenerator touches(window);
  EXPECT_TRUE(
      window->hitTestWithEvent(CGPointMake(195, 600), nullptr)->isDescendantOfView(panel.get()));
  // An upward drag of 250 points that starts and ends inside the panel. It would move the offset
  // if the table received it.
  touches.drag(CGPointMake(195, 700), CGPointMake(195, 450));
  // Time moves on before the offset is read, so that movement continuing after the finger lifts
  // would show too.
  advance(3);
  runTurns();
  EXPECT_EQ(table().contentOffset().y, 0);

  table().setContentOffset(CGPointMake(0, 300));
  overlay->setShowsRetryableErrorScreen(false);
  EXPECT_FALSE(overlay->showsRetryableErrorScreen());
  EXPECT_EQ(table().contentOffset().y, 0);
  EXPECT_TRUE(panel->isHidden());
}

TEST_F(PlaceListErrorScreenTest, TryAgainReportsEachTapAndLeavesTheFlag) {
  auto window = showInWindow(overlay);
  overlay->setHeaderHeight(400);
  overlay->setShowsRetryableErrorScreen(true);
  runTurns();
  PanelViews p = viewsOf(*overlay);
  ASSERT_NE(p.button, nullptr);
  TouchGenerator touches(window);
  touches.tapView(*p.button);
  EXPECT_EQ(selector->tryAgainTaps, 1);
  touches.tapView(*p.button);
  EXPECT_EQ(selector->tryAgainTaps, 2);
  // The tap only reports. The panel stays up until someone else lowers the flag, which is why a
  // second tap can be reported.
  EXPECT_TRUE(overlay->showsRetryableErrorScreen());
  EXPECT_FALSE(p.panel->isHidden());

  // Drops the fixture's reference to the delegate. The overlay does not keep its delegate alive,
  // so the next tap finds none.
  selector.reset();
  touches.tapView(*p.button);  // nobody to tell: nothing happens
  EXPECT_TRUE(overlay->showsRetryableErrorScreen());
}

// With room to spare, the weak constraint that puts the cloud's bottom on the container's centre
// can hold. With a bottom bar of 34 the container is 844 - 300 - 34 = 510 high, so the cloud
// should end near 255.
TEST_F(PlaceListErrorScreenTest, ARoomyPanelCentresTheCloudsBottom) {
  auto window = showInWindow(overlay);
  overlay->setHeaderHeight(300);
  overlay->setShowsRetryableErrorScreen(true);
  runTurns();
  PanelViews p = viewsOf(*overlay);
  ASSERT_NE(p.cloud, nullptr);
  CGSize image = p.cloud->image()->size();
  // The container runs from the panel's top to the bottom bar.
  double containerHeight = 844 - 300 - overlay->bottomLayoutGuide()->length();
  EXPECT_DOUBLE_EQ(p.container->frame().size.height, containerHeight);
  EXPECT_NEAR(CGRectGetMaxY(p.cloud->frame()), containerHeight / 2, 0.5);
  // Nothing squeezes the cloud here, so it keeps its picture's own height, and the width follows
  // from the 0.67 ratio.
  EXPECT_NEAR(p.cloud->frame().size.height, image.height, 1);
  EXPECT_NEAR(p.cloud->frame().size.height, 0.67 * p.cloud->frame().size.width, 0.01);
  EXPECT_NEAR(p.message->frame().origin.y, CGRectGetMaxY(p.cloud->frame()) + 15, 0.01);
  EXPECT_NEAR(CGRectGetMidX(p.message->frame()), 195, 0.01);
  EXPECT_NEAR(CGRectGetMidX(p.button->frame()), 195, 0.01);
  EXPECT_DOUBLE_EQ(p.cloud->alpha(), 0.18);
}

// The fixed distances are 25 above the cloud, 15 and 8 between the views and 8 below the button,
// 56 in all. Of the 116 points that leaves 60 for cloud, message and button together, and the
// cloud has to absorb the shortage.
TEST_F(PlaceListErrorScreenTest, AShortPanelShrinksTheCloudFirst) {
  auto window = showInWindow(overlay);
  // 150 points of panel, 116 above the bottom bar.
  overlay->setHeaderHeight(844 - 150);
  overlay->setShowsRetryableErrorScreen(true);
  runTurns();
  PanelViews p = viewsOf(*overlay);
  ASSERT_NE(p.cloud, nullptr);
  CGRect cloud = p.cloud->frame();
  CGRect message = p.message->frame();
  CGRect button = p.button->frame();
  CGSize image = p.cloud->image()->size();

  EXPECT_LT(cloud.size.height, image.height - 1) << "the cloud gave way";
  EXPECT_NEAR(cloud.size.height, 0.67 * cloud.size.width, 0.01) << "in proportion";
  EXPECT_NEAR(cloud.origin.y, 25, 0.01) << "and no closer than 25 to the top";
  // The message and the button keep their natural sizes and spacing.
  EXPECT_EQ(message.size, p.message->intrinsicContentSize());
  EXPECT_EQ(button.size, p.button->intrinsicContentSize());
  EXPECT_NEAR(message.origin.y, CGRectGetMaxY(cloud) + 15, 0.01);
  EXPECT_NEAR(button.origin.y, CGRectGetMaxY(message) + 8, 0.01);
  // The last distance is a minimum, so the button may end higher but not closer than 8 points to
  // the container's bottom. The 0.01 allows for rounding.
  EXPECT_LE(CGRectGetMaxY(button) + 8, p.container->frame().size.height + 0.01);
  // Squeezed below half its picture, the cloud fades out.
  EXPECT_EQ(p.cloud->alpha(), cloud.size.height < image.height / 2 ? 0 : 0.18);
}

// Scale 1 makes points equal pixels, so the height passed in is the height the view compares with.
// The buffer needs four bytes per pixel: 200 x 150 x 4 = 120000 for a height of 150.
std::shared_ptr<UIImage> imageOfHeight(std::size_t height) {
  auto bitmap = CGImage::createWithRGBA(200, height, std::vector<uint8_t>(200 * height * 4, 0));
  return UIImage::imageWithCGImageScaleOrientation(bitmap, 1, UIImageOrientationUp);
}

TEST(NVXSadCloudImageView, FadesOutBelowHalfItsImagesHeight) {
  auto cloud = NVXSadCloudImageView::initWithImage(imageOfHeight(150));
  cloud->setAlpha(0.18);
  struct Case {
    double height;
    double alpha;
  };
  // Half of 150 is 75, and exactly half still counts as visible while 74.9 does not. All cases run
  // on one view, so their order matters: 150 after 74.9 and 200 after 0 prove that the alpha comes
  // back once there is room again.
  for (Case c : {Case{75, 0.18}, Case{74.9, 0}, Case{150, 0.18}, Case{0, 0}, Case{200, 0.18}}) {
    cloud->setBounds(CGRectMake(0, 0, 200, c.height));
    EXPECT_DOUBLE_EQ(cloud->alpha(), c.alpha) << "bounds height " << c.height;
    EXPECT_EQ(cloud->bounds().size.height, c.height) << "the bounds are stored";
  }
  // Through the frame, as layout sets it.
  cloud->setFrame(CGRectMake(10, 10, 100, 60));
  EXPECT_DOUBLE_EQ(cloud->alpha(), 0);

  // No alpha is set on this view here, so the 0.18 comes from the class itself.
  auto empty = NVXSadCloudImageView::initWithImage(nullptr);
  empty->setBounds(CGRectMake(0, 0, 10, 0));
  EXPECT_DOUBLE_EQ(empty->alpha(), 0.18) << "no image: nothing to be squeezed";
}

}  // namespace
