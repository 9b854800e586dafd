#include "placepicker/resources/NVXPlacePickerColors.h"

UIColor NVXPlacePickerColors::colorWithHexAlpha(uint32_t hex, float alpha) {
  double red = static_cast<double>((hex >> 16) & 0xFF) / 255.0;
  double green = static_cast<double>((hex >> 8) & 0xFF) / 255.0;
  double blue = static_cast<double>(hex & 0xFF) / 255.0;
  return UIColor::colorWithRedGreenBlueAlpha(red, green, blue, static_cast<double>(alpha));
}
