/*
 * Checks coordinates and builds location objects, both factories ending in the same private
 * constructor. Neither factory validates its coordinate, so callers that need a real position must
 * check it themselves.
 */
#include "platform/location/CLLocation.h"

#include <cmath>
#include <cstdio>
#include <limits>

// Finite but not valid: the latitude of -180 is out of range, while the longitude alone would
// pass.
const CLLocationCoordinate2D kCLLocationCoordinate2DInvalid = {-180.0, -180.0};

bool CLLocationCoordinate2DIsValid(CLLocationCoordinate2D c) {
  return CLLocationCoordinate2DIsFinite(c) && c.latitude >= -90 && c.latitude <= 90 &&
         c.longitude >= -180 && c.longitude <= 180;
}

bool CLLocationCoordinate2DIsFinite(CLLocationCoordinate2D c) {
  return std::isfinite(c.latitude) && std::isfinite(c.longitude);
}

std::shared_ptr<CLLocation> CLLocation::initWithLatitudeLongitude(double latitude,
                                                                  double longitude) {
  return initWithCoordinateHorizontalAccuracy({latitude, longitude}, -1);
}

std::shared_ptr<CLLocation> CLLocation::initWithCoordinateHorizontalAccuracy(
    CLLocationCoordinate2D coordinate, double horizontalAccuracy) {
  return std::shared_ptr<CLLocation>(new CLLocation(coordinate, horizontalAccuracy));
}

std::string CLLocation::description() const {
  char text[96];
  // Huge values are cut off at 95 characters rather than overrunning the buffer.
  std::snprintf(text, sizeof text, "<%+.8f,%+.8f> +/- %.2fm", coordinate_.latitude,
                coordinate_.longitude, horizontalAccuracy_);
  return text;
}
