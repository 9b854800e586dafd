/*
 * Converts between coordinates and unit world points, and wraps or clamps values that leave the
 * world.
 */
#include "sdk/maps/NVXMercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double NVXMercator::worldSize(double zoom) {
  // Each whole zoom level doubles the world: 256 points at zoom 0, 2048 at zoom 3.
  return kTileSize * std::exp2(zoom);
}

double NVXMercator::wrapLongitude(double longitude) {
  if (longitude >= -180 && longitude < 180) return longitude;
  // For 190 the floor is 1, which gives -170.
  double wrapped = longitude - 360 * std::floor((longitude + 180) / 360);
  // Rounding can land exactly on 180 for values just below a multiple of 360.
  return wrapped >= 180 ? wrapped - 360 : wrapped;
}

double NVXMercator::clampLatitude(double latitude) {
  return std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
}

double NVXMercator::wrapUnitDelta(double dx) {
  if (dx >= -0.5 && dx < 0.5) return dx;
  // A delta of 0.9 becomes -0.1: the nearer copy lies a tenth of a world to the west.
  return dx - std::floor(dx + 0.5);
}

CGPoint NVXMercator::unitPointForCoordinate(CLLocationCoordinate2D coordinate) {
  constexpr double pi = std::numbers::pi;
  double x = (coordinate.longitude + 180) / 360;
  double phi = clampLatitude(coordinate.latitude) * pi / 180;
  // The equator gives log(1) = 0 and so y = 0.5. Clamping first keeps the tangent finite, which it
  // would not be towards the poles.
  double y = 0.5 - std::log(std::tan(pi / 4 + phi / 2)) / (2 * pi);
  return CGPointMake(x, y);
}

CLLocationCoordinate2D NVXMercator::coordinateForUnitPoint(CGPoint unit) {
  constexpr double pi = std::numbers::pi;
  double longitude = wrapLongitude(unit.x * 360 - 180);
  double y = std::clamp(unit.y, 0.0, 1.0);
  double latitude = (2 * std::atan(std::exp((0.5 - y) * 2 * pi)) - pi / 2) * 180 / pi;
  return CLLocationCoordinate2DMake(clampLatitude(latitude), longitude);
}
