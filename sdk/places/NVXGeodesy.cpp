/*
 * Converts degrees to radians and applies the haversine formula on a sphere of mean earth radius.
 */
#include "sdk/places/NVXGeodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
double radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}
}  // namespace

double NVXGreatCircleDistance(CLLocationCoordinate2D from, CLLocationCoordinate2D to) {
  double dLatitude = radians(to.latitude - from.latitude);
  // A difference of 359 degrees yields the same squared half-angle sine as 1 degree, so
  // antimeridian crossings need no wrapping.
  double dLongitude = radians(to.longitude - from.longitude);
  double a = std::sin(dLatitude / 2) * std::sin(dLatitude / 2) +
             std::cos(radians(from.latitude)) * std::cos(radians(to.latitude)) *
                 std::sin(dLongitude / 2) * std::sin(dLongitude / 2);
  // Rounding can push `a` a hair past 1 for antipodal points.
  a = std::clamp(a, 0.0, 1.0);
  return 2 * kNVXEarthRadiusMetres * std::asin(std::sqrt(a));
}
