#pragma once

#include "platform/location/CLLocation.h"

// The four corners of the area a map shows (inside its padding). "Near" is the bottom edge of
// the screen, "far" the top one.
struct NVXVisibleRegion {
  CLLocationCoordinate2D nearLeft;
  CLLocationCoordinate2D nearRight;
  CLLocationCoordinate2D farLeft;
  CLLocationCoordinate2D farRight;
  friend bool operator==(const NVXVisibleRegion&, const NVXVisibleRegion&) = default;
};
