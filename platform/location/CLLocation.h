#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"

// Latitude and longitude in degrees.
struct CLLocationCoordinate2D {
  double latitude = 0;
  double longitude = 0;
  friend bool operator==(const CLLocationCoordinate2D&, const CLLocationCoordinate2D&) = default;
};

inline CLLocationCoordinate2D CLLocationCoordinate2DMake(double latitude, double longitude) {
  return {latitude, longitude};
}

// True for a finite latitude in [-90, 90] and a finite longitude in [-180, 180].
bool CLLocationCoordinate2DIsValid(CLLocationCoordinate2D coordinate);
// True when both numbers are finite, whatever their range.
bool CLLocationCoordinate2DIsFinite(CLLocationCoordinate2D coordinate);

extern const CLLocationCoordinate2D kCLLocationCoordinate2DInvalid;

// A reported device location.
class CLLocation final : public NSObject {
 public:
  static std::shared_ptr<CLLocation> initWithLatitudeLongitude(double latitude, double longitude);
  static std::shared_ptr<CLLocation> initWithCoordinateHorizontalAccuracy(
      CLLocationCoordinate2D coordinate, double horizontalAccuracy);

  CLLocationCoordinate2D coordinate() const { return coordinate_; }
  // Metres; negative when unknown.
  double horizontalAccuracy() const { return horizontalAccuracy_; }
  std::string description() const override;

 private:
  CLLocation(CLLocationCoordinate2D coordinate, double horizontalAccuracy)
      : coordinate_(coordinate), horizontalAccuracy_(horizontalAccuracy) {}

  CLLocationCoordinate2D coordinate_;
  double horizontalAccuracy_;
};
