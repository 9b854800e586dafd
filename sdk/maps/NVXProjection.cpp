/*
 * Maps between view points and coordinates by measuring from the camera target, which is drawn at
 * the anchor, the centre of the padded area. The constructor computes the target's unit point, the
 * anchor and the world size once, and the conversions in both directions reuse them.
 */
#include "sdk/maps/NVXProjection.h"

#include "sdk/maps/NVXMercator.h"

NVXProjection::NVXProjection(CLLocationCoordinate2D target, double zoom,
                             const NVXMapViewport& viewport)
    : target_(target),
      zoom_(zoom),
      viewport_(viewport),
      targetUnit_(NVXMercator::unitPointForCoordinate(target)),
      anchor_(viewport.paddedCentre()),
      worldSize_(NVXMercator::worldSize(zoom)) {}

CLLocationCoordinate2D NVXProjection::coordinateForPoint(CGPoint point) const {
  CGPoint unit = CGPointMake(targetUnit_.x + (point.x - anchor_.x) / worldSize_,
                             targetUnit_.y + (point.y - anchor_.y) / worldSize_);
  return NVXMercator::coordinateForUnitPoint(unit);
}

CGPoint NVXProjection::pointForCoordinate(CLLocationCoordinate2D coordinate) const {
  CGPoint unit = NVXMercator::unitPointForCoordinate(coordinate);
  // With the target at longitude 179 and the coordinate at -179, the raw difference is about
  // -0.994 of a world. Wrapping makes it about 0.006, so the point is drawn just to the right
  // instead of a world away.
  double dx = NVXMercator::wrapUnitDelta(unit.x - targetUnit_.x);
  return CGPointMake(anchor_.x + dx * worldSize_,
                     anchor_.y + (unit.y - targetUnit_.y) * worldSize_);
}

NVXVisibleRegion NVXProjection::visibleRegion() const {
  CGRect r = viewport_.paddedRect();
  double left = r.origin.x, right = r.origin.x + r.size.width;
  double top = r.origin.y, bottom = r.origin.y + r.size.height;
  return {coordinateForPoint(CGPointMake(left, bottom)),
          coordinateForPoint(CGPointMake(right, bottom)),
          coordinateForPoint(CGPointMake(left, top)), coordinateForPoint(CGPointMake(right, top))};
}

bool NVXProjection::containsCoordinate(CLLocationCoordinate2D coordinate) const {
  // Tested first because the projection clamps latitudes, so an invalid coordinate could otherwise
  // land on an ordinary point inside the area.
  if (!CLLocationCoordinate2DIsValid(coordinate)) return false;
  CGPoint p = pointForCoordinate(coordinate);
  CGRect r = viewport_.paddedRect();
  return p.x >= r.origin.x && p.x <= r.origin.x + r.size.width && p.y >= r.origin.y &&
         p.y <= r.origin.y + r.size.height;
}

CLLocationCoordinate2D NVXProjection::targetPlacingCoordinateAtPointZoom(
    CLLocationCoordinate2D coordinate, CGPoint point, double zoom) const {
  // The world size of the requested zoom, not the snapshot's own worldSize_; the anchor is the
  // same at both.
  double size = NVXMercator::worldSize(zoom);
  CGPoint unit = NVXMercator::unitPointForCoordinate(coordinate);
  // This is pointForCoordinate solved for the target. At zoom 0, a point 64 to the right of the
  // anchor puts the target 64 / 256 = 0.25 of the world west of the coordinate.
  return NVXMercator::coordinateForUnitPoint(
      CGPointMake(unit.x - (point.x - anchor_.x) / size, unit.y - (point.y - anchor_.y) / size));
}
