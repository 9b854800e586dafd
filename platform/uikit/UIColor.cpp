#include "platform/uikit/UIColor.h"

#include <cstdio>

UIColor UIColor::colorWithRedGreenBlueAlpha(double red, double green, double blue, double alpha) {
  return {red, green, blue, alpha};
}

UIColor UIColor::colorWithWhiteAlpha(double white, double alpha) {
  return {white, white, white, alpha};
}

std::string UIColor::description() const {
  char text[96];
  std::snprintf(text, sizeof text, "UIExtendedSRGBColorSpace %g %g %g %g", red, green, blue, alpha);
  return text;
}
