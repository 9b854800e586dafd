#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"
#include "sdk/maps/NVXCameraPosition.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/maps/NVXMapViewport.h"

// A change of camera, handed to NVXMapView::moveCamera or animateWithCameraUpdate. It is
// resolved against the map's camera and viewport when it is applied.
class NVXCameraUpdate final : public NSObject {
 public:
  // The camera that shows the rectangle as large as fits inside the padded area, centred
  // there. A rectangle across the antimeridian is shown across it.
  static std::shared_ptr<NVXCameraUpdate> fitBounds(
      const std::shared_ptr<NVXCoordinateBounds>& bounds);
  // The same, keeping the rectangle a further distance (points) inside each padded edge.
  static std::shared_ptr<NVXCameraUpdate> fitBoundsWithPadding(
      const std::shared_ptr<NVXCoordinateBounds>& bounds, double padding);
  static std::shared_ptr<NVXCameraUpdate> setTargetZoom(CLLocationCoordinate2D target, float zoom);
  // The target kept.
  static std::shared_ptr<NVXCameraUpdate> zoomTo(float zoom);
  // The zoom kept.
  static std::shared_ptr<NVXCameraUpdate> setTarget(CLLocationCoordinate2D target);
  static std::shared_ptr<NVXCameraUpdate> zoomIn();
  static std::shared_ptr<NVXCameraUpdate> zoomOut();
  static std::shared_ptr<NVXCameraUpdate> zoomBy(float delta);

  // The camera this update leads to from `current` on a map with the viewport, its zoom not
  // yet limited to the viewport's range. nullptr, with the reason, when the update cannot be
  // applied (invalid bounds); values that are not finite are passed on for the map to refuse.
  std::shared_ptr<NVXCameraPosition> cameraFromCameraViewportReason(
      const NVXCameraPosition& current, const NVXMapViewport& viewport, std::string* reason) const;

  std::string description() const override;

 private:
  enum class Kind { FitBounds, TargetZoom, Zoom, Target, ZoomBy };
  explicit NVXCameraUpdate(Kind kind) : kind_(kind) {}

  std::shared_ptr<NVXCameraPosition> fitBoundsCamera(const NVXCameraPosition& current,
                                                     const NVXMapViewport& viewport,
                                                     std::string* reason) const;

  Kind kind_;
  std::shared_ptr<NVXCoordinateBounds> bounds_;
  double boundsPadding_ = 0;
  CLLocationCoordinate2D target_;
  float zoom_ = 0;
};
