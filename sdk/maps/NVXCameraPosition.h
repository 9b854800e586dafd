#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"

// An immutable camera: the coordinate drawn at the centre of the padded area and the zoom
// level. A map refuses a camera with a value that is not finite; the position itself keeps
// what it was given.
class NVXCameraPosition final : public NSObject {
 public:
  static std::shared_ptr<NVXCameraPosition> cameraWithTargetZoom(CLLocationCoordinate2D target,
                                                                 float zoom);
  static std::shared_ptr<NVXCameraPosition> cameraWithLatitudeLongitudeZoom(double latitude,
                                                                            double longitude,
                                                                            float zoom);

  CLLocationCoordinate2D target() const { return target_; }
  float zoom() const { return zoom_; }

  bool isEqualToCameraPosition(const NVXCameraPosition& other) const;
  std::string description() const override;

 private:
  NVXCameraPosition(CLLocationCoordinate2D target, float zoom) : target_(target), zoom_(zoom) {}

  CLLocationCoordinate2D target_;
  float zoom_;
};
