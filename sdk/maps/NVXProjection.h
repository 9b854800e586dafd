#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/location/CLLocation.h"
#include "sdk/maps/NVXMapViewport.h"
#include "sdk/maps/NVXVisibleRegion.h"

// Turns coordinates into points of a map view and back, for one camera and viewport (a
// snapshot: it does not follow later camera changes). Points are in the map view's own
// coordinates.
class NVXProjection {
 public:
  NVXProjection(CLLocationCoordinate2D target, double zoom, const NVXMapViewport& viewport);

  // The coordinate drawn at the point; longitudes wrap round the world, latitudes stop at the
  // Mercator limits.
  CLLocationCoordinate2D coordinateForPoint(CGPoint point) const;
  // Where the coordinate is drawn, on the copy of the world nearest to the camera target.
  CGPoint pointForCoordinate(CLLocationCoordinate2D coordinate) const;
  // The corners of the padded area.
  NVXVisibleRegion visibleRegion() const;
  // Whether the coordinate is drawn inside the padded area (edges included).
  bool containsCoordinate(CLLocationCoordinate2D coordinate) const;

  // The camera target that, at the zoom, draws the coordinate at the point.
  CLLocationCoordinate2D targetPlacingCoordinateAtPointZoom(CLLocationCoordinate2D coordinate,
                                                            CGPoint point, double zoom) const;

  CLLocationCoordinate2D target() const { return target_; }
  double zoom() const { return zoom_; }
  const NVXMapViewport& viewport() const { return viewport_; }

 private:
  CLLocationCoordinate2D target_;
  double zoom_;
  NVXMapViewport viewport_;
  CGPoint targetUnit_;
  CGPoint anchor_;
  double worldSize_;
};
