#pragma once

#include <optional>
#include <string>

#include "platform/uikit/UITraitCollection.h"

// A colour as red, green, blue and alpha components from 0 to 1. A small value: two colours
// made from the same components are equal.
//
// A dynamic colour also carries the components it shows in the dark appearance; its own four
// are the light appearance's. Views answer their colours resolved for their traits, so a
// dynamic colour is seen as the plain colour of the appearance it shows in.
struct UIColor {
  // The four components of one appearance.
  struct Components {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    friend bool operator==(const Components&, const Components&) = default;
  };

  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;
  // None for a colour that looks the same in both appearances.
  std::optional<Components> darkAppearance = std::nullopt;

  static UIColor colorWithRedGreenBlueAlpha(double red, double green, double blue, double alpha);
  // A grey: every component at the white level.
  static UIColor colorWithWhiteAlpha(double white, double alpha);
  // A colour that shows as `light` in the light appearance and as `dark` in the dark one
  // (dynamic colours given for either side count as their own appearance's plain colour).
  static UIColor colorWithLightDark(const UIColor& light, const UIColor& dark);
  static UIColor whiteColor() { return {1, 1, 1, 1}; }
  static UIColor blackColor() { return {0, 0, 0, 1}; }
  static UIColor clearColor() { return {0, 0, 0, 0}; }
  static UIColor lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
  static UIColor grayColor() { return {0.5, 0.5, 0.5, 1}; }
  static UIColor systemBlueColor() { return {0, 122.0 / 255, 1, 1}; }

  // The platform's semantic colours, which follow the appearance.
  // Screens and lists: white, and black in the dark.
  static UIColor systemBackgroundColor();
  // What lies on a screen's background (a bar, a grouped area): light grey, dark grey.
  static UIColor secondarySystemBackgroundColor();
  // Text: black, white; and a fainter grey for what comes second.
  static UIColor labelColor();
  static UIColor secondaryLabelColor();
  // Thin lines between rows.
  static UIColor separatorColor();

  bool isDynamic() const { return darkAppearance.has_value(); }
  // The plain colour shown with the traits.
  UIColor resolvedColorWithTraitCollection(const UITraitCollection& traits) const;
  // The same colour with another alpha, in each appearance.
  UIColor colorWithAlphaComponent(double newAlpha) const;
  // "UIExtendedSRGBColorSpace 1 0.5 0 1"; a dynamic colour names both appearances.
  std::string description() const;

  friend bool operator==(const UIColor&, const UIColor&) = default;
};
