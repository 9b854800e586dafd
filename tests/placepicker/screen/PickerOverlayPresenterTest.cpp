/*
 * Checks where the presenter puts the map's padding, the pin and the place list, and when the list
 * slides in or out. The fixture hands over the views, lays them out and moves the list below the
 * screen, so the tests that use it start with the list away. Slides are counted from a shared
 * animation log, which tells an animated move from an immediate one.
 */
#include "placepicker/screen/NVXPickerOverlayPresenter.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewAnimation.h"
#include "tests/support/PlatformTestCase.h"

namespace {

// Any controller with a map, a pin and a list can have its list placed: here one 150 points
// high under a 30-point bar, over a 20-point bottom area.
class PickerOverlayPresenter : public PlatformTestCase {
 protected:
  // Screen and bar sizes come first because the views take their frames from them. Attaching must
  // precede layout, since a presenter without views does nothing.
  PickerOverlayPresenter() {
    UIScreen::mainScreen()->setBounds(CGRectMake(0, 0, 390, 150));
    UIApplication::sharedApplication()->setStatusBarHeight(30);
    UIApplication::sharedApplication()->setHomeIndicatorHeight(20);
    window = showInWindow(screen);
    map = NVXMapView::initWithFrame(screen->view()->bounds());
    map->addSubview(pin);
    screen->view()->addSubview(map);
    overlay->view()->setFrame(screen->view()->bounds());
    screen->view()->addSubview(overlay->view());
    presenter.attach(map, pin, overlay);
    presenter.layOut();
    presenter.moveOffscreen();
  }
  double overlayY() const { return overlay->view()->frame().origin.y; }
  // The log is shared and may already hold entries for this view, so tests compare against an
  // earlier count rather than against zero.
  std::size_t slides() const {
    return UIViewAnimationLog::shared().recordsForView(overlay->view().get()).size();
  }

  std::shared_ptr<UIViewController> screen = UIViewController::init();
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<NVXMapView> map;
  std::shared_ptr<NVXMapCenterMarkerView> pin = NVXMapCenterMarkerView::init();
  std::shared_ptr<NVXPlaceListOverlayViewController> overlay =
      NVXPlaceListOverlayViewController::init();
  // Takes the controller by reference at construction, so screen has to stay declared above it:
  // built earlier and destroyed later.
  NVXPickerOverlayPresenter presenter{*screen};
};

TEST_F(PickerOverlayPresenter, TheGeometryOfTheWorkedExample) {
  // 150 high, less 30 for the bar and 20 for the bottom area.
  EXPECT_DOUBLE_EQ(presenter.usableUIHeight(), 100);
  EXPECT_NEAR(presenter.pinYPosition(), 33, 1e-4);
  // The padding leaves 150 - 30 - 54 = 66 points of map, and the pin stands in their middle: 33
  // below the bar, 63 from the top. The 96-point header is the screen's height less this same 54.
  EXPECT_NEAR(map->padding().bottom, 54, 1e-4);
  EXPECT_EQ(map->padding().top, 30);
  EXPECT_NEAR(overlay->headerHeight(), 96, 1e-4);
  EXPECT_NEAR(pin->center().y, 63, 1e-4);
  // A list whose top is at 150 starts exactly at the screen's lower edge.
  EXPECT_EQ(overlayY(), 150);
  // The inset is 20 - 54: while the list is away, the bottom padding counts only as far as the
  // bottom area.
  EXPECT_NEAR(map->uiInsets().bottom, -34, 1e-4);
}

TEST_F(PickerOverlayPresenter, ItAloneKnowsWhetherTheListShows) {
  EXPECT_FALSE(presenter.isResultOverlayVisible());
  std::size_t before = slides();
  presenter.hide();
  EXPECT_EQ(slides(), before) << "already away";
  presenter.show();
  // A second show while the list is up must not start another slide.
  presenter.show();
  EXPECT_TRUE(presenter.isResultOverlayVisible());
  EXPECT_EQ(slides(), before + 1);
  EXPECT_DOUBLE_EQ(
      UIViewAnimationLog::shared().recordsForView(overlay->view().get()).back()->duration, 0.8);
  EXPECT_EQ(overlayY(), 0);
  EXPECT_NEAR(map->uiInsets().bottom, 0, 1e-6);
  presenter.hide();
  EXPECT_FALSE(presenter.isResultOverlayVisible());
  EXPECT_EQ(overlayY(), 150);
  presenter.showAtOnce();
  // One slide from showing and one from hiding; the immediate show adds none.
  EXPECT_EQ(slides(), before + 2) << "at once: no slide";
  EXPECT_EQ(overlayY(), 0);
  EXPECT_FALSE(overlay->view()->isHidden());
}

TEST_F(PickerOverlayPresenter, BeforeItsViewsAreGivenNothingMoves) {
  auto other = UIViewController::init();
  NVXPickerOverlayPresenter alone{*other};
  alone.layOut();
  alone.show();
  alone.showAtOnce();
  alone.moveOffscreen();
  EXPECT_FALSE(alone.isResultOverlayVisible());
  // Asks whether the view is loaded instead of asking for the view, since a UIKit controller loads
  // its view on first access.
  EXPECT_FALSE(other->isViewLoaded()) << "nothing was built for it";
}

}  // namespace
