#pragma once

#include <string>

// A colour as red, green, blue and alpha components from 0 to 1. A small value: two colours
// made from the same components are equal.
struct UIColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;

  static UIColor colorWithRedGreenBlueAlpha(double red, double green, double blue, double alpha);
  // A grey: every component at the white level.
  static UIColor colorWithWhiteAlpha(double white, double alpha);
  static UIColor whiteColor() { return {1, 1, 1, 1}; }
  static UIColor blackColor() { return {0, 0, 0, 1}; }
  static UIColor clearColor() { return {0, 0, 0, 0}; }
  static UIColor lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
  static UIColor grayColor() { return {0.5, 0.5, 0.5, 1}; }
  static UIColor systemBlueColor() { return {0, 122.0 / 255, 1, 1}; }

  UIColor colorWithAlphaComponent(double newAlpha) const { return {red, green, blue, newAlpha}; }
  // "UIExtendedSRGBColorSpace 1 0.5 0 1"
  std::string description() const;

  friend bool operator==(const UIColor&, const UIColor&) = default;
};
