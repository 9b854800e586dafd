/*
 * Checks that the map follows the light and dark interface styles. The first test works on
 * palettes alone: it compares lightness values and then applies a JSON style on top of the dark
 * palette. The second renders a window and samples one land and one sea pixel, switching first the
 * window's override and then the main screen's setting, and expects the light colours back at the
 * end.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIScreen.h"
#include "render/NVXMapPalette.h"
#include "sdk/maps/NVXMapStyle.h"
#include "tests/render/MapRenderTestCase.h"

namespace {

// The weights add up to 1, so black gives 0 and white 1; the limits of 0.25 and 0.5 below are on
// that scale.
double lightness(const UIColor& c) {
  return 0.3 * c.red + 0.59 * c.green + 0.11 * c.blue;
}

TEST(MapPaletteAppearance, TheDarkPaletteIsANightVersionOfTheLightOne) {
  auto light = NVXMapPalette::paletteForStyle(nullptr);
  auto dark = NVXMapPalette::paletteForStyle(nullptr, UIUserInterfaceStyleDark);
  EXPECT_EQ(NVXMapPalette::paletteForStyle(nullptr, UIUserInterfaceStyleUnspecified), light);
  EXPECT_LT(lightness(dark.land), 0.25);
  EXPECT_LT(lightness(dark.water), 0.25);
  EXPECT_GT(dark.water.blue, dark.land.blue) << "the water still reads as water";
  EXPECT_GT(lightness(dark.dotLabel), lightness(dark.dotLabelHalo) + 0.5) << "light on dark";
  EXPECT_LT(lightness(light.dotLabel), lightness(light.dotLabelHalo) - 0.5) << "dark on light";
  EXPECT_NE(dark.tileSignature(), light.tileSignature()) << "tiles are drawn for each";

  // A style changes the dark palette as it changes the light one.
  std::shared_ptr<const NSError> error;
  auto red = NVXMapStyle::styleWithJSONStringError(
      R"([{"featureType":"water","stylers":[{"color":"#ff0000"}]},)"
      R"({"featureType":"landscape","stylers":[{"visibility":"off"}]}])",
      &error);
  ASSERT_NE(red, nullptr);
  auto styled = NVXMapPalette::paletteForStyle(red.get(), UIUserInterfaceStyleDark);
  EXPECT_EQ(styled.water, (UIColor{1, 0, 0, 1}));
  EXPECT_FALSE(styled.showsLand);
  // The style names only water and landscape, so the border keeps its dark colour.
  EXPECT_EQ(styled.border, dark.border);
}

class MapAppearance : public MapRenderTestCase {};

TEST_F(MapAppearance, AMapShownDarkIsDrawnWithTheDarkPalette) {
  showMap(400, 400, {0, 0}, 3);
  auto dark = NVXMapPalette::paletteForStyle(nullptr, UIUserInterfaceStyleDark);
  CGPoint land = pointOf({0, -10}), sea = pointOf({0, 30});
  window->setOverrideUserInterfaceStyle(UIUserInterfaceStyleDark);
  auto image = render(*window);
  EXPECT_TRUE(near(pixel(image, land.x, land.y), rgbaOf(dark.land)));
  EXPECT_TRUE(near(pixel(image, sea.x, sea.y), rgbaOf(dark.water)));
  // The screen's setting reaches the map as well; back in the light, the light tiles.
  window->setOverrideUserInterfaceStyle(UIUserInterfaceStyleUnspecified);
  // The override is cleared first: while it was set to dark, a dark image would prove nothing
  // about the screen's setting.
  UIScreen::mainScreen()->setUserInterfaceStyle(UIUserInterfaceStyleDark);
  EXPECT_TRUE(near(pixel(render(*window), land.x, land.y), rgbaOf(dark.land)));
  UIScreen::mainScreen()->setUserInterfaceStyle(UIUserInterfaceStyleLight);
  image = render(*window);
  EXPECT_TRUE(near(pixel(image, land.x, land.y), kLand));
  EXPECT_TRUE(near(pixel(image, sea.x, sea.y), kWater));
}

}  // namespace
