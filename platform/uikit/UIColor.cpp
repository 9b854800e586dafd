/*
 * Builds colours, resolves them for an appearance and prints them. The semantic colours go through
 * colorWithLightDark, which keeps the light side in the main components and the dark side in
 * darkAppearance; resolvedColorWithTraitCollection turns such a pair back into one plain colour.
 */
#include "platform/uikit/UIColor.h"

#include <cstdio>

namespace {

UIColor rgba(int red, int green, int blue, double alpha) {
  return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

// %g keeps six significant digits and drops trailing zeros: 1 prints as "1" and 2.0 / 3 as
// "0.666667", so two nearly equal colours can print alike.
std::string componentsText(double red, double green, double blue, double alpha) {
  char text[96];
  std::snprintf(text, sizeof text, "UIExtendedSRGBColorSpace %g %g %g %g", red, green, blue, alpha);
  return text;
}

}  // namespace

UIColor UIColor::colorWithRedGreenBlueAlpha(double red, double green, double blue, double alpha) {
  return {red, green, blue, alpha};
}

UIColor UIColor::colorWithWhiteAlpha(double white, double alpha) {
  return {white, white, white, alpha};
}

UIColor UIColor::colorWithLightDark(const UIColor& light, const UIColor& dark) {
  // Components has no room for a dark side of its own, so both colours are made plain first. The
  // result is dynamic even when both sides match, and so is not equal to the plain colour.
  UIColor lightShown = light.resolvedColorWithTraitCollection({UIUserInterfaceStyleLight});
  UIColor darkShown = dark.resolvedColorWithTraitCollection({UIUserInterfaceStyleDark});
  lightShown.darkAppearance =
      Components{darkShown.red, darkShown.green, darkShown.blue, darkShown.alpha};
  return lightShown;
}

UIColor UIColor::systemBackgroundColor() {
  return colorWithLightDark(whiteColor(), blackColor());
}

UIColor UIColor::secondarySystemBackgroundColor() {
  return colorWithLightDark(rgba(242, 242, 247, 1), rgba(28, 28, 30, 1));
}

UIColor UIColor::labelColor() {
  return colorWithLightDark(blackColor(), whiteColor());
}

UIColor UIColor::secondaryLabelColor() {
  return colorWithLightDark(rgba(60, 60, 67, 0.6), rgba(235, 235, 245, 0.6));
}

UIColor UIColor::separatorColor() {
  return colorWithLightDark(rgba(60, 60, 67, 0.29), rgba(84, 84, 88, 0.6));
}

UIColor UIColor::resolvedColorWithTraitCollection(const UITraitCollection& traits) const {
  if (darkAppearance && traits.isDark()) {
    return {darkAppearance->red, darkAppearance->green, darkAppearance->blue,
            darkAppearance->alpha};
  }
  // A new value instead of a copy of this one, so that darkAppearance is dropped and the answer is
  // no longer dynamic.
  return {red, green, blue, alpha};
}

UIColor UIColor::colorWithAlphaComponent(double newAlpha) const {
  UIColor color{red, green, blue, newAlpha};
  if (darkAppearance) {
    // The alpha is replaced, not multiplied: separatorColor() with 0.5 loses both its 0.29 and its
    // 0.6.
    color.darkAppearance = *darkAppearance;
    color.darkAppearance->alpha = newAlpha;
  }
  return color;
}

std::string UIColor::description() const {
  std::string text = componentsText(red, green, blue, alpha);
  if (darkAppearance) {
    text += ", dark: " + componentsText(darkAppearance->red, darkAppearance->green,
                                        darkAppearance->blue, darkAppearance->alpha);
  }
  return text;
}
