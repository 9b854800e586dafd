/*
 * Builds camera positions through factories that store the values unchecked, and compares and
 * prints them.
 */
#include "sdk/maps/NVXCameraPosition.h"

#include <cstdio>

std::shared_ptr<NVXCameraPosition> NVXCameraPosition::cameraWithTargetZoom(
    CLLocationCoordinate2D target, float zoom) {
  // Plain new, because std::make_shared cannot reach the private constructor.
  return std::shared_ptr<NVXCameraPosition>(new NVXCameraPosition(target, zoom));
}

std::shared_ptr<NVXCameraPosition> NVXCameraPosition::cameraWithLatitudeLongitudeZoom(
    double latitude, double longitude, float zoom) {
  return cameraWithTargetZoom(CLLocationCoordinate2DMake(latitude, longitude), zoom);
}

bool NVXCameraPosition::isEqualToCameraPosition(const NVXCameraPosition& other) const {
  // Exact comparison without tolerance; a NaN zoom is unequal even to itself.
  return target_ == other.target_ && zoom_ == other.zoom_;
}

std::string NVXCameraPosition::description() const {
  char text[128];
  // snprintf cuts the text at the buffer size, so huge coordinates shorten it and do not overrun.
  std::snprintf(text, sizeof text, "<NVXCameraPosition: target (%.8f, %.8f) zoom %.3f>",
                target_.latitude, target_.longitude, static_cast<double>(zoom_));
  return text;
}
