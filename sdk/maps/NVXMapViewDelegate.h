#pragma once

#include <memory>

#include "platform/location/CLLocation.h"

class NVXMapView;
class NVXCameraPosition;
class NVXMarker;

// What a map tells its delegate, on the main thread. Every operation is optional. A camera
// change is announced as willMove, then didChangeCameraPosition for each position on the way,
// then idleAtCameraPosition once the camera is at rest.
class NVXMapViewDelegate {
 public:
  virtual ~NVXMapViewDelegate() = default;

  // The camera is about to move. gesture is true when the user's touches move it (pans,
  // flings, pinches, double-tap zooms); false for moves made in code and for the map's own
  // glide after a tap on a marker or on the my-location button.
  virtual void mapViewWillMove(NVXMapView& /*mapView*/, bool /*gesture*/) {}
  // The camera has moved to the position (every frame of an animation or gesture).
  virtual void mapViewDidChangeCameraPosition(
      NVXMapView& /*mapView*/, const std::shared_ptr<NVXCameraPosition>& /*position*/) {}
  // The camera has come to rest at the position.
  virtual void mapViewIdleAtCameraPosition(NVXMapView& /*mapView*/,
                                           const std::shared_ptr<NVXCameraPosition>& /*position*/) {
  }
  // A marker was tapped; true means handled here, false lets the map select it and glide to it.
  virtual bool mapViewDidTapMarker(NVXMapView& /*mapView*/,
                                   const std::shared_ptr<NVXMarker>& /*marker*/) {
    return false;
  }
  // The my-location button was tapped; true means handled here, false lets the map glide to
  // the device location.
  virtual bool didTapMyLocationButtonForMapView(NVXMapView& /*mapView*/) { return false; }
  // The map was tapped away from every marker, at the coordinate.
  virtual void mapViewDidTapAtCoordinate(NVXMapView& /*mapView*/,
                                         CLLocationCoordinate2D /*coordinate*/) {}
};
