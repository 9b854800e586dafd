#pragma once

#include <cstdint>

#include "platform/uikit/UIColor.h"

// The picker's palette. Every colour is made anew from its hexadecimal RGB value, opaque.
class NVXPlacePickerColors {
 public:
  // Red from bits 16 to 23, green 8 to 15, blue 0 to 7, each over 255; the top byte is
  // ignored; the alpha as given.
  static UIColor colorWithHexAlpha(uint32_t hex, float alpha);

  static UIColor blueBackgroundColor() { return colorWithHexAlpha(0x3085FF, 1.0f); }
  static UIColor borderColor() { return colorWithHexAlpha(0xE3E3E3, 1.0f); }
  static UIColor fieldLabelColor() { return colorWithHexAlpha(0xA1A1A1, 1.0f); }
  static UIColor grayedOutButtonTextColor() { return colorWithHexAlpha(0xA1A1A1, 1.0f); }
  static UIColor autocompleteTitleColor() { return colorWithHexAlpha(0x212121, 1.0f); }
  static UIColor autocompleteSubtitleColor() { return colorWithHexAlpha(0x757575, 1.0f); }
  static UIColor textColor() { return colorWithHexAlpha(0x3E4043, 1.0f); }

  // The colours of the picker's screens, which follow the appearance: each is its light
  // colour in the light appearance.
  // The list's backdrop, its rows and its error panel: white, black in the dark.
  static UIColor listBackgroundColor();
  // A place row's name and address: black and grey.
  static UIColor placeNameColor();
  static UIColor placeAddressColor();
  // The full-screen error view's background: a very light grey.
  static UIColor fullScreenErrorBackgroundColor();
  // The messages of the error panels and of the wait for a location: black at 54 %.
  static UIColor messageColor();

  NVXPlacePickerColors() = delete;
};
