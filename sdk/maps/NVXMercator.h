#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/location/CLLocation.h"

// Web Mercator with 256-point tiles. Positions are computed in "unit" world coordinates, the
// whole world being the square [0, 1] x [0, 1] (x east from longitude -180, y south from the
// northern limit), so that one formula serves every zoom level: a world point at zoom z is the
// unit point times worldSize(z).
class NVXMercator {
 public:
  static constexpr double kTileSize = 256;
  // The latitude at which the square world ends, north and south.
  static constexpr double kMaxLatitude = 85.05112878;

  // The width (and height) of the world in points at a zoom level.
  static double worldSize(double zoom);

  // Latitudes beyond the limits are drawn at the limits.
  static CGPoint unitPointForCoordinate(CLLocationCoordinate2D coordinate);
  // x wraps around the world; y is clamped to the world's height.
  static CLLocationCoordinate2D coordinateForUnitPoint(CGPoint unit);

  // A longitude in [-180, 180).
  static double wrapLongitude(double longitude);
  static double clampLatitude(double latitude);
  // A distance along x brought to the nearest copy of the world: [-0.5, 0.5).
  static double wrapUnitDelta(double dx);
};
