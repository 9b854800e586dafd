#include <gtest/gtest.h>

#include <cmath>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewAnimation.h"
#include "tests/placepicker/screen/ScreenTestCase.h"

namespace {

using Placement = NVXPickerListPlacement;

TEST(PickerListPlacement, BesideTheMapOnlyWhereThereIsRoomForBoth) {
  struct Case {
    double width, height;
    Placement placement;
  };
  for (const Case& c : {
           Case{390, 844, Placement::Bottom},   // a phone upright
           Case{390, 150, Placement::Bottom},   // wider than tall, but a phone's width
           Case{500, 300, Placement::Bottom},   // too narrow for a panel and a map
           Case{650, 900, Placement::Bottom},   // a narrow window upright
           Case{844, 390, Placement::Side},     // a phone on its side
           Case{568, 320, Placement::Side},     // a small phone on its side
           Case{820, 1180, Placement::Side},    // a tablet upright
           Case{1180, 820, Placement::Side},    // and on its side
           Case{NAN, 400, Placement::Bottom},   // not a size
       }) {
    EXPECT_EQ(NVXPickerOverlayPresenter::placementForSize(CGSizeMake(c.width, c.height)),
              c.placement)
        << c.width << " x " << c.height;
  }
  // A part of the width, kept to a readable row width.
  EXPECT_EQ(NVXPickerOverlayPresenter::sidePanelWidthForWidth(844), 338);
  EXPECT_EQ(NVXPickerOverlayPresenter::sidePanelWidthForWidth(568), 280);
  EXPECT_EQ(NVXPickerOverlayPresenter::sidePanelWidthForWidth(1366), 420);
}

// The picker screen on a phone on its side (844 x 390) under a 32-point bar, over a 21-point
// bottom area: the list is a 338-point panel at the left edge.
class ScreenWideLayout : public ScreenTestCase {
 protected:
  static constexpr double kPanel = 338;
  static constexpr double kTop = 32;
  static constexpr double kBottom = 21;

  void SetUp() override {
    turnScreen(844, 390);
    UIApplication::sharedApplication()->setStatusBarHeight(0);
    UINavigationBar::setBarHeight(kTop);
    UIApplication::sharedApplication()->setHomeIndicatorHeight(kBottom);
    showWithViewport();
    settle();  // the map rests on the viewport and the list slides in
  }
  // What the platform does when the device turns: the screen and its windows take the size.
  void turnScreen(double width, double height) {
    UIScreen::mainScreen()->setBounds(CGRectMake(0, 0, width, height));
    if (window) window->setFrame(UIScreen::mainScreen()->bounds());
    runTurns();
  }
  const NVXPickerOverlayPresenter& presenter() const { return state().overlayPresenter(); }
  CGRect overlayFrame() const { return overlay()->view()->frame(); }
  // A point in the open map, right of the panel.
  static CGPoint inTheMap() { return CGPointMake(600, 200); }
};

TEST_F(ScreenWideLayout, TheListIsAPanelBesideTheMapWithThePinInTheMiddleOfTheRest) {
  EXPECT_EQ(presenter().placement(), Placement::Side);
  ASSERT_TRUE(state().isResultOverlayVisible());
  EXPECT_EQ(overlayFrame(), CGRectMake(0, 0, kPanel, 390));
  EXPECT_EQ(map()->frame(), CGRectMake(0, 0, 844, 390)) << "the map stays under the panel";
  EXPECT_EQ(map()->padding(), UIEdgeInsetsMake(kTop, kPanel, kBottom, 0));
  EXPECT_EQ(overlay()->headerHeight(), kTop) << "the rows start right below the bar";
  double usable = 390 - kTop - kBottom;
  EXPECT_DOUBLE_EQ(screen->usableUIHeight(), usable);
  CGPoint pin = screen->mapCenterMarkerView()->center();
  EXPECT_DOUBLE_EQ(pin.x, kPanel + (844 - kPanel) / 2);
  EXPECT_DOUBLE_EQ(pin.y, kTop + usable / 2);
  EXPECT_EQ(map()->uiInsets(), UIEdgeInsetsZero);
  // The camera target is drawn where the pin stands.
  CLLocationCoordinate2D target = map()->camera()->target();
  CLLocationCoordinate2D underPin = screen->pinCoordinate();
  EXPECT_NEAR(underPin.latitude, target.latitude, 1e-9);
  EXPECT_NEAR(underPin.longitude, target.longitude, 1e-9);
  // The list's rows lie in the panel below the bar.
  EXPECT_EQ(presenter().listArea(), CGRectMake(0, kTop, kPanel, 390 - kTop));
}

TEST_F(ScreenWideLayout, ThePanelSlidesSidewaysAndTheSearchIsUnderThePin) {
  auto& log = UIViewAnimationLog::shared();
  // The user pans the open map: the panel slides out past the left edge.
  touches->down(inTheMap());
  touches->move(CGPointMake(inTheMap().x - 40, inTheMap().y + 30));
  runTurns();
  EXPECT_FALSE(state().isResultOverlayVisible());
  EXPECT_EQ(overlayFrame(), CGRectMake(-kPanel, 0, kPanel, 390));
  EXPECT_DOUBLE_EQ(log.recordsForView(overlay()->view().get()).back()->duration, 0.4);
  EXPECT_EQ(map()->uiInsets(), UIEdgeInsetsMake(0, -kPanel, 0, 0))
      << "the controls may use the whole width";
  EXPECT_EQ(map()->padding(), UIEdgeInsetsMake(kTop, kPanel, kBottom, 0))
      << "the padding does not follow the list: the pin stays put";

  // Let go and rest: the panel slides back in and the search asks about the spot under the pin.
  std::size_t searches = count(NVXPlacesRequestKind::SnapToPlace);
  touches->up(CGPointMake(inTheMap().x - 40, inTheMap().y + 30));
  settle();
  EXPECT_TRUE(state().isResultOverlayVisible());
  EXPECT_EQ(overlayFrame(), CGRectMake(0, 0, kPanel, 390));
  EXPECT_DOUBLE_EQ(log.recordsForView(overlay()->view().get()).back()->duration, 0.8);
  ASSERT_EQ(count(NVXPlacesRequestKind::SnapToPlace), searches + 1);
  CLLocationCoordinate2D asked = pending(NVXPlacesRequestKind::SnapToPlace).coordinate;
  EXPECT_NEAR(asked.latitude, map()->camera()->target().latitude, 1e-9);
  EXPECT_NEAR(asked.longitude, map()->camera()->target().longitude, 1e-9);
}

TEST_F(ScreenWideLayout, TurningTheDeviceLaysTheScreenOutForItsNewSize) {
  turnScreen(390, 844);
  UIApplication::sharedApplication()->setStatusBarHeight(47);
  UINavigationBar::setBarHeight(44);
  UIApplication::sharedApplication()->setHomeIndicatorHeight(34);
  screen->view()->setNeedsLayout();
  runTurns();
  EXPECT_EQ(presenter().placement(), Placement::Bottom);
  // As on a screen built upright: the worked geometry of the list below the map.
  double usable = 844 - 47 - 44 - 34;
  float open = NVXPickerOverlayPresenter::kOpenMapFraction;
  EXPECT_EQ(overlayFrame(), CGRectMake(0, 0, 390, 844));
  EXPECT_EQ(map()->padding().left, 0);
  EXPECT_NEAR(map()->padding().bottom, usable - 2 * usable * open * 0.5 + 34, 1e-9);
  EXPECT_NEAR(overlay()->headerHeight(), 91 + usable * open, 1e-9);
  EXPECT_EQ(screen->mapCenterMarkerView()->center().x, 195);
  EXPECT_NEAR(map()->uiInsets().bottom, 0, 1e-6);

  // Away, upright: below the bottom edge; turned back, away past the left edge.
  screen->hideResultOverlay();
  EXPECT_EQ(overlayFrame(), CGRectMake(0, 844, 390, 844));
  turnScreen(844, 390);
  EXPECT_EQ(presenter().placement(), Placement::Side);
  EXPECT_EQ(overlayFrame(), CGRectMake(-kPanel, 0, kPanel, 390));
  EXPECT_EQ(map()->uiInsets(), UIEdgeInsetsMake(0, -kPanel, 0, 0));
}

TEST_F(ScreenWideLayout, AListAwayStaysBelowTheBottomOfAScreenThatGrew) {
  turnScreen(390, 600);
  screen->hideResultOverlay();
  ASSERT_EQ(overlayFrame().origin.y, 600);
  turnScreen(390, 844);
  EXPECT_EQ(overlayFrame().origin.y, 844) << "none of the list shows at the bottom";
  screen->showResultOverlay();
  EXPECT_EQ(overlayFrame(), CGRectMake(0, 0, 390, 844));
}

}  // namespace
