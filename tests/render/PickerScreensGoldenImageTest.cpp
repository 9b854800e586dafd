#include <gtest/gtest.h>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScreen.h"
#include "render/NVXViewRenderer.h"
#include "tests/placepicker/screen/ScreenTestCase.h"
#include "tests/render/GoldenImage.h"
#include "tests/render/PickerGoldenScene.h"

namespace {

// A device the picker is shown on: its screen and the bars the platform gives it.
struct Device {
  double width, height, scale;
  double statusBar, navigationBar, homeIndicator;
};
// A phone upright, the same phone on its side (the status bar hidden, the compact bar), and a
// tablet upright.
constexpr Device kPhone{390, 844, 3, 47, 44, 34};
constexpr Device kPhoneOnItsSide{844, 390, 3, 0, 32, 21};
constexpr Device kTablet{820, 1180, 2, 24, 50, 20};

// The picker screen over Zürich on other screens than the portrait phone of the other golden
// images, and in the dark.
class PickerScreensGoldenImage : public ScreenTestCase {
 protected:
  void present(const Device& device, UIUserInterfaceStyle appearance,
               std::shared_ptr<NVXCoordinateBounds> viewport = zurichViewport()) {
    UIScreen::mainScreen()->setBounds(CGRectMake(0, 0, device.width, device.height));
    UIScreen::mainScreen()->setScale(device.scale);
    UIScreen::mainScreen()->setUserInterfaceStyle(appearance);
    UIApplication::sharedApplication()->setStatusBarHeight(device.statusBar);
    UIApplication::sharedApplication()->setHomeIndicatorHeight(device.homeIndicator);
    UINavigationBar::setBarHeight(device.navigationBar);
    renderer = std::make_unique<NVXViewRenderer>(device.scale);
    renderer->setPlaceDotProvider(PickerGoldenScene::zurichLandmarks);
    renderer->setMapWays(nullptr);  // a user's imported streets are no part of these pictures
    show(NVXPlacePickerConfig::initWithViewport(std::move(viewport)));
    settle();
  }

  void answerWithZurichPlaces() {
    answerSnap(PickerGoldenScene::zurichPlaces(), PickerGoldenScene::focusedPlace());
    settle();
  }

  std::shared_ptr<CGImage> render() { return renderer->renderWindow(*window, now()); }

  std::unique_ptr<NVXViewRenderer> renderer;
};

TEST_F(PickerScreensGoldenImage, LandscapeResultsBesideTheMap) {
  present(kPhoneOnItsSide, UIUserInterfaceStyleLight);
  answerWithZurichPlaces();
  EXPECT_EQ(GoldenImage::check(render(), "picker-landscape-results"), "");
}

TEST_F(PickerScreensGoldenImage, TabletResults) {
  present(kTablet, UIUserInterfaceStyleLight);
  answerWithZurichPlaces();
  EXPECT_EQ(GoldenImage::check(render(), "picker-tablet-results"), "");
}

TEST_F(PickerScreensGoldenImage, WaitingForTheFirstLocationFix) {
  present(kPhone, UIUserInterfaceStyleLight, nullptr);
  ASSERT_TRUE(state().isObservingLocation());
  EXPECT_EQ(GoldenImage::check(render(), "picker-awaiting-location"), "");
}

TEST_F(PickerScreensGoldenImage, DarkResults) {
  present(kPhone, UIUserInterfaceStyleDark);
  answerWithZurichPlaces();
  EXPECT_EQ(GoldenImage::check(render(), "picker-dark-results"), "");
}

TEST_F(PickerScreensGoldenImage, DarkRetryableError) {
  present(kPhone, UIUserInterfaceStyleDark);
  backend->failRequest(pending(NVXPlacesRequestKind::SnapToPlace).sequenceNumber, placesError(7));
  runTurns();
  settle();
  ASSERT_TRUE(overlay()->showsRetryableErrorScreen());
  EXPECT_EQ(GoldenImage::check(render(), "picker-dark-error"), "");
}

}  // namespace
