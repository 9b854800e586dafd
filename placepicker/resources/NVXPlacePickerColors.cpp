/*
 * Builds the picker's colours, either from packed RGB numbers or as pairs of a light and a dark
 * variant that follow the appearance.
 */
#include "placepicker/resources/NVXPlacePickerColors.h"

UIColor NVXPlacePickerColors::colorWithHexAlpha(uint32_t hex, float alpha) {
  // Each channel is shifted down to its low byte and scaled to 0 to 1: 0x3085FF gives 48, 133 and
  // 255, so about 0.19, 0.52 and 1.
  double red = static_cast<double>((hex >> 16) & 0xFF) / 255.0;
  double green = static_cast<double>((hex >> 8) & 0xFF) / 255.0;
  double blue = static_cast<double>(hex & 0xFF) / 255.0;
  return UIColor::colorWithRedGreenBlueAlpha(red, green, blue, static_cast<double>(alpha));
}

UIColor NVXPlacePickerColors::listBackgroundColor() {
  return UIColor::systemBackgroundColor();
}

UIColor NVXPlacePickerColors::placeNameColor() {
  return UIColor::labelColor();
}

UIColor NVXPlacePickerColors::placeAddressColor() {
  return UIColor::colorWithLightDark(UIColor::grayColor(), UIColor::colorWithWhiteAlpha(0.6, 1));
}

UIColor NVXPlacePickerColors::fullScreenErrorBackgroundColor() {
  return UIColor::colorWithLightDark(UIColor::colorWithWhiteAlpha(0.95, 1),
                                     UIColor::colorWithWhiteAlpha(0.11, 1));
}

UIColor NVXPlacePickerColors::messageColor() {
  // Black text in the light appearance, white in the dark, both translucent so the background
  // shows through.
  return UIColor::colorWithLightDark(UIColor::colorWithWhiteAlpha(0, 0.54),
                                     UIColor::colorWithWhiteAlpha(1, 0.55));
}
