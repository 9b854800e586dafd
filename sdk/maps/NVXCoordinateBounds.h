#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"
#include "sdk/maps/NVXVisibleRegion.h"

// An immutable latitude-longitude rectangle. It crosses the antimeridian when its south-west
// corner lies east of its north-east corner (southWest.longitude > northEast.longitude).
class NVXCoordinateBounds final : public NSObject {
 public:
  // The empty bounds: not valid, contains nothing; includingCoordinate grows it.
  static std::shared_ptr<NVXCoordinateBounds> init();
  // The smallest rectangle with both points as corners: of the two ways round the world
  // between their longitudes, the shorter one.
  static std::shared_ptr<NVXCoordinateBounds> initWithCoordinateCoordinate(
      CLLocationCoordinate2D coord1, CLLocationCoordinate2D coord2);
  // The smallest rectangle that covers the region's four corners.
  static std::shared_ptr<NVXCoordinateBounds> initWithRegion(const NVXVisibleRegion& region);

  CLLocationCoordinate2D northEast() const { return northEast_; }
  CLLocationCoordinate2D southWest() const { return southWest_; }

  // False for the empty bounds and for corners that are not finite or lie outside
  // [-90, 90] x [-180, 180].
  bool isValid() const;
  bool crossesAntimeridian() const { return southWest_.longitude > northEast_.longitude; }
  // Edges included; longitudes outside [-180, 180] are taken round the world.
  bool containsCoordinate(CLLocationCoordinate2D coordinate) const;
  // The smallest bounds holding this one and the coordinate, growing east or west, whichever
  // is shorter. An invalid coordinate leaves it as it is.
  std::shared_ptr<NVXCoordinateBounds> includingCoordinate(CLLocationCoordinate2D coordinate) const;

  std::string description() const override;

 private:
  NVXCoordinateBounds(CLLocationCoordinate2D southWest, CLLocationCoordinate2D northEast,
                      bool empty)
      : southWest_(southWest), northEast_(northEast), empty_(empty) {}
  static std::shared_ptr<NVXCoordinateBounds> make(CLLocationCoordinate2D southWest,
                                                   CLLocationCoordinate2D northEast);

  CLLocationCoordinate2D southWest_;
  CLLocationCoordinate2D northEast_;
  bool empty_;
};
