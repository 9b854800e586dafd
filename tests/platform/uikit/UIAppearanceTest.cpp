/*
 * Checks how the light or dark setting reaches views, and how colours and images with two sides
 * are resolved by it. The fixture is a chain of window, panel and label: tests change the screen's
 * setting or an override high in the chain and read the result further down, without running a
 * turn in between. Colours are also tested as plain values, with no view involved. The main screen
 * is shared state, so a test that changes it resets it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/PlatformTestCase.h"

namespace {

// Two plain colours used as the light and dark sides; they differ, so a comparison tells which
// side was chosen.
const UIColor kPaper = UIColor::whiteColor();
const UIColor kInk = UIColor::colorWithWhiteAlpha(0.1, 1);

// The width is what sets one test image apart from another; the pixels are the same, four bytes
// each.
std::shared_ptr<UIImage> image(std::size_t width) {
  return UIImage::imageWithCGImageScaleOrientation(
      CGImage::createWithRGBA(width, 2, std::vector<uint8_t>(width * 2 * 4, 0x40)), 1,
      UIImageOrientationUp);
}

// A window holding a panel holding a label, on the default screen.
class UIAppearance : public PlatformTestCase {
 protected:
  // The members below have initialisers, which run before this body, so all three views exist by
  // now. The panel gets its dynamic colour here, once, and no test sets it again.
  UIAppearance() {
    window->addSubview(panel);
    panel->addSubview(label);
    panel->setBackgroundColor(UIColor::colorWithLightDark(kPaper, kInk));
  }
  std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 100, 100));
  std::shared_ptr<UIView> panel = UIView::init();
  std::shared_ptr<UILabel> label = UILabel::init();
};

TEST_F(UIAppearance, ViewsShowTheNearestOverrideElseTheScreensSetting) {
  struct Case {
    UIUserInterfaceStyle screen, window, panel;
    UIUserInterfaceStyle labelShows;
  };
  constexpr auto none = UIUserInterfaceStyleUnspecified;
  constexpr auto light = UIUserInterfaceStyleLight;
  constexpr auto dark = UIUserInterfaceStyleDark;
  // The columns are screen, window, panel and the expected answer. In {light, dark, light, light}
  // the panel's override is nearer to the label than the window's and wins; the last case shows
  // that light is the answer when nothing is set anywhere.
  for (const Case& c : {Case{light, none, none, light}, Case{dark, none, none, dark},
                        Case{light, dark, none, dark}, Case{dark, light, none, light},
                        Case{light, dark, light, light}, Case{none, none, none, light}}) {
    // Every case sets all three levels, `none` included, so nothing carries over from the case
    // before.
    UIScreen::mainScreen()->setUserInterfaceStyle(c.screen);
    window->setOverrideUserInterfaceStyle(c.window);
    panel->setOverrideUserInterfaceStyle(c.panel);
    EXPECT_EQ(label->traitCollection().userInterfaceStyle, c.labelShows)
        << "screen " << c.screen << ", window " << c.window << ", panel " << c.panel;
  }
  UIScreen::mainScreen()->reset();
  // A view outside any window has no override above it, so its answer comes from the screen's
  // setting.
  auto alone = UIView::init();
  EXPECT_FALSE(alone->traitCollection().isDark()) << "the screen's reset is light";
}

TEST_F(UIAppearance, ViewsAnswerTheirColoursAsTheyShowThem) {
  // The reverse pairing of the panel's colour, so text and background have to swap sides together.
  label->setTextColor(UIColor::colorWithLightDark(kInk, kPaper));
  EXPECT_EQ(panel->backgroundColor(), kPaper);
  EXPECT_EQ(label->textColor(), kInk);
  EXPECT_FALSE(panel->backgroundColor()->isDynamic()) << "a plain colour, comparable as such";

  // Only the override changes and no colour is set again. The getters can answer the dark side
  // only if the views kept the dynamic colour instead of its light result.
  window->setOverrideUserInterfaceStyle(UIUserInterfaceStyleDark);
  EXPECT_EQ(panel->backgroundColor(), kInk);
  EXPECT_EQ(label->textColor(), kPaper);

  // Labels, tables and their rows start with the platform's semantic colours.
  auto table = UITableView::initWithFrameStyle(CGRectMake(0, 0, 50, 50), UITableViewStylePlain);
  auto fresh = UILabel::init();
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  // Set while the button is still outside the dark window, so a colour resolved at this moment
  // would not be the one expected after it is added.
  button->setTitleColorForState(UIColor::labelColor(), UIControlStateNormal);
  for (const auto& view : std::vector<std::shared_ptr<UIView>>{table, fresh, button})
    panel->addSubview(view);
  // The window is still dark, and the three views take that over by joining the panel: a black
  // background, white text.
  EXPECT_EQ(table->backgroundColor(), UIColor::blackColor());
  EXPECT_EQ(fresh->textColor(), UIColor::whiteColor());
  EXPECT_EQ(button->titleColorForState(UIControlStateNormal), UIColor::whiteColor());
  EXPECT_EQ(button->titleLabel()->textColor(), UIColor::whiteColor())
      << "the title keeps the dynamic colour, not the one resolved when it was set";
  window->setOverrideUserInterfaceStyle(UIUserInterfaceStyleLight);
  EXPECT_EQ(table->backgroundColor(), UIColor::whiteColor());
  EXPECT_EQ(fresh->textColor(), UIColor::blackColor());
  EXPECT_EQ(button->titleLabel()->textColor(), UIColor::blackColor());
}

TEST(UIColorAppearances, ResolvingAndChangingADynamicColour) {
  UIColor dynamic = UIColor::colorWithLightDark(kPaper, kInk);
  EXPECT_TRUE(dynamic.isDynamic());
  EXPECT_NE(dynamic, kPaper) << "a dynamic colour is not the plain one";
  EXPECT_EQ(dynamic.resolvedColorWithTraitCollection({UIUserInterfaceStyleLight}), kPaper);
  EXPECT_EQ(dynamic.resolvedColorWithTraitCollection({UIUserInterfaceStyleDark}), kInk);
  // A plain colour has one side only and comes back unchanged for either appearance.
  EXPECT_EQ(kInk.resolvedColorWithTraitCollection({UIUserInterfaceStyleDark}), kInk);

  // The alpha is applied to both sides and the colour stays dynamic, which the two checks below
  // confirm side by side.
  UIColor faint = dynamic.colorWithAlphaComponent(0.5);
  EXPECT_EQ(faint.resolvedColorWithTraitCollection({UIUserInterfaceStyleLight}),
            kPaper.colorWithAlphaComponent(0.5));
  EXPECT_EQ(faint.resolvedColorWithTraitCollection({UIUserInterfaceStyleDark}),
            kInk.colorWithAlphaComponent(0.5));

  // Dynamic colours given as either side count with the appearance they are given for.
  UIColor nested = UIColor::colorWithLightDark(UIColor::labelColor(), UIColor::labelColor());
  EXPECT_EQ(nested.resolvedColorWithTraitCollection({UIUserInterfaceStyleLight}),
            UIColor::blackColor());
  // The same colour was given for both sides, yet the results differ: labelColor() counts as black
  // in the light position and as white in the dark one.
  EXPECT_EQ(nested.resolvedColorWithTraitCollection({UIUserInterfaceStyleDark}),
            UIColor::whiteColor());
  // The light side comes first, then the dark one after "dark:". A white of 0.1 is written out as
  // three equal components, followed by the alpha.
  EXPECT_EQ(dynamic.description(),
            "UIExtendedSRGBColorSpace 1 1 1 1, dark: UIExtendedSRGBColorSpace 0.1 0.1 0.1 1");
}

TEST_F(UIAppearance, AnImageWithAppearancesShowsTheOneOfTheViewsAppearance) {
  // Widths of 4 and 6 make the sizes differ, so the size check below can tell which image the
  // asset is measured by.
  auto light = image(4);
  auto dark = image(6);
  auto asset = UIImage::imageWithLightImageDarkImage(light, dark);
  ASSERT_NE(asset, nullptr);
  EXPECT_TRUE(asset->hasAppearances());
  EXPECT_EQ(asset->size(), light->size()) << "sized as the light image";
  // Without a dark image there is nothing to choose between, and the light image itself comes
  // back; without a light image the result is null.
  EXPECT_EQ(UIImage::imageWithLightImageDarkImage(light, nullptr), light);
  EXPECT_EQ(UIImage::imageWithLightImageDarkImage(nullptr, dark), nullptr);

  auto view = UIImageView::initWithImage(asset);
  panel->addSubview(view);
  // Compares pointers, so an equal copy would fail here.
  EXPECT_EQ(view->image(), light) << "the very image given for the appearance";
  panel->setOverrideUserInterfaceStyle(UIUserInterfaceStyleDark);
  EXPECT_EQ(view->image(), dark);
  EXPECT_EQ(light->imageWithTraitCollection({UIUserInterfaceStyleDark}), light)
      << "an image without appearances shows in both";
  // An asset made of assets keeps each side's own appearance.
  auto swapped = UIImage::imageWithLightImageDarkImage(asset, asset);
  // Both sides hold the same asset, so each has to be resolved once more for its own appearance.
  // Had the asset been reduced to its light image when nested, the dark lookup would give `light`
  // too.
  EXPECT_EQ(swapped->imageWithTraitCollection({UIUserInterfaceStyleLight}), light);
  EXPECT_EQ(swapped->imageWithTraitCollection({UIUserInterfaceStyleDark}), dark);
}

}  // namespace
