/*
 * Checks the arithmetic that places the map's padding and controls, the pin and the list on a very
 * small screen. SetUp fixes the bar heights before showing the picker, which leaves 150 - 30 - 20
 * = 100 usable points, so a fraction of the height reads directly as points. The tests then show
 * and hide the list, force layout passes and move the camera, reading back stored geometry and the
 * animation log.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewAnimation.h"
#include "tests/placepicker/screen/ScreenTestCase.h"

namespace {

// A screen 150 points high under a 30-point bar, over a 20-point bottom area.
class ScreenLayout : public ScreenTestCase {
 protected:
  void SetUp() override {
    UIScreen::mainScreen()->setBounds(CGRectMake(0, 0, 390, 150));
    // With no status bar, the top inset is the 30-point navigation bar alone.
    UIApplication::sharedApplication()->setStatusBarHeight(0);
    UINavigationBar::setBarHeight(30);
    UIApplication::sharedApplication()->setHomeIndicatorHeight(20);
    show(NVXPlacePickerConfig::initWithViewportSearchType(nullptr, 0));
  }
  double overlayY() const { return overlay()->view()->frame().origin.y; }
};

TEST_F(ScreenLayout, TheWorkedExample) {
  EXPECT_EQ(map()->frame().size.height, 150);
  UIEdgeInsets padding = map()->padding();
  EXPECT_EQ(padding.top, 30);
  EXPECT_EQ(padding.left, 0);
  // The bottom padding is 100 - 66 + 20 = 54. The map's free part then runs from 30 to 96, and its
  // middle, 63, is where the pin stands.
  EXPECT_NEAR(padding.bottom, 54, 1e-4);
  EXPECT_EQ(padding.right, 0);
  // The list's header height includes the bar, 30 + 66 = 96, while the screen's own value is the
  // 66 without it.
  EXPECT_NEAR(overlay()->headerHeight(), 96, 1e-4);
  EXPECT_NEAR(state().headerHeight(), 66, 1e-4);
  EXPECT_NEAR(screen->mapCenterMarkerView()->center().y, 63, 1e-4);
  EXPECT_EQ(screen->mapCenterMarkerView()->center().x, map()->center().x);
  // Built away: below the screen, controls just above the bottom area.
  EXPECT_EQ(overlayY(), 150);
  // Added to the bottom padding of 54, the inset of -34 leaves 20, the height of the bottom area.
  EXPECT_NEAR(map()->uiInsets().bottom, -34, 1e-4);
  EXPECT_NEAR(map()->uiInsets().bottom, -0.34 * 100, 1e-5);

  screen->showResultOverlay();
  EXPECT_EQ(overlayY(), 0) << "stored geometry takes the new value at once";
  EXPECT_NEAR(map()->uiInsets().bottom, 0, 1e-6) << "the two fractions add up to exactly 1";
  EXPECT_FALSE(overlay()->view()->isHidden());
  auto records = UIViewAnimationLog::shared().recordsForView(overlay()->view().get());
  ASSERT_FALSE(records.empty());
  EXPECT_DOUBLE_EQ(records.back()->duration, 0.8);

  screen->hideResultOverlay();
  EXPECT_EQ(overlayY(), 150);
  EXPECT_NEAR(map()->uiInsets().bottom, -34, 1e-4);
  records = UIViewAnimationLog::shared().recordsForView(overlay()->view().get());
  EXPECT_DOUBLE_EQ(records.back()->duration, 0.4);
  EXPECT_EQ(map()->padding(), padding) << "the padding does not follow the list";
}

TEST_F(ScreenLayout, AShowOrHideThatChangesNothingStartsNoAnimation) {
  auto& log = UIViewAnimationLog::shared();
  // The log may already hold records from building the screen, so the checks compare against this
  // count.
  std::size_t before = log.recordsForView(overlay()->view().get()).size();
  screen->hideResultOverlay();  // already away
  EXPECT_EQ(log.recordsForView(overlay()->view().get()).size(), before);
  screen->showResultOverlay();
  screen->showResultOverlay();  // already visible
  EXPECT_EQ(log.recordsForView(overlay()->view().get()).size(), before + 1);
  EXPECT_EQ(overlay()->view()->frame().size.height, 150) << "only y ever moves";
}

TEST_F(ScreenLayout, APassWithUnchangedGeometryOnlyRecentresThePin) {
  // Marker values that no layout would compute: if the pass set the padding at all, they would be
  // overwritten.
  UIEdgeInsets marked = UIEdgeInsetsMake(1, 2, 3, 4);
  map()->setPadding(marked);
  screen->mapCenterMarkerView()->setCenter(CGPointMake(5, 5));
  screen->view()->setNeedsLayout();
  runTurns();
  EXPECT_EQ(map()->padding(), marked) << "no padding was set";
  EXPECT_NEAR(screen->mapCenterMarkerView()->center().y, 63, 1e-4);

  // A taller bar changes the usable height: everything moves together in one pass.
  UINavigationBar::setBarHeight(40);
  screen->view()->setNeedsLayout();
  runTurns();
  EXPECT_EQ(map()->padding().top, 40);
  // The usable height is now 150 - 40 - 20 = 90. That gives a bottom padding of 90 - 59.4 + 20 =
  // 50.6, a list header of 99.4, the pin at 69.7 and a control inset of -30.6.
  EXPECT_NEAR(map()->padding().bottom, (90 - 2 * 90 * 0.66 * 0.5) + 20, 1e-4);
  EXPECT_NEAR(overlay()->headerHeight(), 40 + 90 * 0.66, 1e-4);
  EXPECT_NEAR(screen->mapCenterMarkerView()->center().y, 40 + 90 * 0.33, 1e-4);
  EXPECT_NEAR(map()->uiInsets().bottom, -0.34 * 90, 1e-4);
}

TEST_F(ScreenLayout, TheCameraTargetLiesUnderThePinsTip) {
  // The camera puts its target in the middle of the padded map, so reading it back at the pin
  // proves that padding and pin position agree.
  map()->moveCamera(NVXCameraUpdate::setTargetZoom({47.37, 8.54}, 15));
  runTurns();
  CLLocationCoordinate2D underPin = screen->pinCoordinate();
  EXPECT_NEAR(underPin.latitude, 47.37, 1e-6);
  EXPECT_NEAR(underPin.longitude, 8.54, 1e-6);
}

}  // namespace
