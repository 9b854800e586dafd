/*
 * Keeps a latitude and longitude rectangle as a south-west and a north-east corner, where a west
 * longitude greater than the east one means it crosses the antimeridian. Longitudes are therefore
 * compared by the distance travelled east, not by their plain values. The factories order the
 * corners or mark the rectangle empty, and growing it returns a rectangle without altering this
 * one.
 */
#include "sdk/maps/NVXCoordinateBounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sdk/maps/NVXMercator.h"

namespace {

// How far east one goes from `from` to reach `to`, in [0, 360).
double eastwardSpan(double from, double to) {
  // fmod keeps the sign of the difference, hence the correction: from 170 to -170 it is -340,
  // which becomes 20.
  double span = std::fmod(to - from, 360.0);
  return span < 0 ? span + 360 : span;
}

}  // namespace

std::shared_ptr<NVXCoordinateBounds> NVXCoordinateBounds::make(CLLocationCoordinate2D southWest,
                                                               CLLocationCoordinate2D northEast) {
  return std::shared_ptr<NVXCoordinateBounds>(new NVXCoordinateBounds(southWest, northEast, false));
}

// The empty rectangle is a start value for includingCoordinate; the flag tells it apart from one
// made with bad corners.
std::shared_ptr<NVXCoordinateBounds> NVXCoordinateBounds::init() {
  return std::shared_ptr<NVXCoordinateBounds>(new NVXCoordinateBounds(
      kCLLocationCoordinate2DInvalid, kCLLocationCoordinate2DInvalid, true));
}

std::shared_ptr<NVXCoordinateBounds> NVXCoordinateBounds::initWithCoordinateCoordinate(
    CLLocationCoordinate2D a, CLLocationCoordinate2D b) {
  // Kept as given, so that isValid() reports the bad corner.
  if (!CLLocationCoordinate2DIsFinite(a) || !CLLocationCoordinate2DIsFinite(b)) return make(a, b);
  CLLocationCoordinate2D southWest{std::min(a.latitude, b.latitude), 0};
  CLLocationCoordinate2D northEast{std::max(a.latitude, b.latitude), 0};
  // The corners may come in either order; the shorter way round decides which is west. For a at
  // 170 and b at -170 the span is 20, so a is west; swapped, it is 340 and b is west.
  double span = eastwardSpan(a.longitude, b.longitude);
  if (span == 180) {
    // Both ways round are as long: take the one that does not cross the antimeridian.
    southWest.longitude = std::min(a.longitude, b.longitude);
    northEast.longitude = std::max(a.longitude, b.longitude);
  } else if (span < 180) {
    southWest.longitude = a.longitude;
    northEast.longitude = b.longitude;
  } else {
    southWest.longitude = b.longitude;
    northEast.longitude = a.longitude;
  }
  return make(southWest, northEast);
}

std::shared_ptr<NVXCoordinateBounds> NVXCoordinateBounds::initWithRegion(
    const NVXVisibleRegion& region) {
  const CLLocationCoordinate2D corners[] = {region.nearLeft, region.nearRight, region.farLeft,
                                            region.farRight};
  for (const auto& corner : corners) {
    if (!CLLocationCoordinate2DIsFinite(corner)) return make(corner, corner);
  }
  // All four corners count, as any of them may be the extreme one when the region is turned
  // against north.
  double south = corners[0].latitude, north = corners[0].latitude;
  for (const auto& corner : corners) {
    south = std::min(south, corner.latitude);
    north = std::max(north, corner.latitude);
  }
  // The right edge lies east of the left one. Start from the more western left corner and
  // reach the more eastern right corner going east.
  double west = region.nearLeft.longitude;
  // Less than 180 degrees east from the far corner to the near one means the far corner is further
  // west. With far at 175 and near at -178 the span is 7, so west becomes 175.
  if (eastwardSpan(region.farLeft.longitude, west) < 180) west = region.farLeft.longitude;
  // Both spans start at the same west edge, so the larger one is the further east even across the
  // antimeridian.
  double span = std::max(eastwardSpan(west, region.nearRight.longitude),
                         eastwardSpan(west, region.farRight.longitude));
  west = NVXMercator::wrapLongitude(west);
  double east = west + span;
  // West 175 and span 20 give 195, stored as -165.
  if (east > 180) east -= 360;
  return make(CLLocationCoordinate2DMake(south, west), CLLocationCoordinate2DMake(north, east));
}

bool NVXCoordinateBounds::isValid() const {
  // Only latitudes must be in order; a west longitude above the east one is legal.
  return !empty_ && CLLocationCoordinate2DIsValid(southWest_) &&
         CLLocationCoordinate2DIsValid(northEast_) && southWest_.latitude <= northEast_.latitude;
}

bool NVXCoordinateBounds::containsCoordinate(CLLocationCoordinate2D c) const {
  if (!isValid() || !CLLocationCoordinate2DIsFinite(c)) return false;
  if (c.latitude < southWest_.latitude || c.latitude > northEast_.latitude) return false;
  // Measured from the west edge, so that wrapping and the antimeridian need no special case.
  if (northEast_.longitude - southWest_.longitude == 360) return true;  // the whole world
  // A width of 360 would come out as 0 here, which is why the whole world is answered above. From
  // 170 to -170 the width is 20: longitude 175 lies 5 in and is inside, 0 lies 190 in and is
  // outside. Points on the edges count as inside.
  double width = eastwardSpan(southWest_.longitude, northEast_.longitude);
  return eastwardSpan(southWest_.longitude, c.longitude) <= width;
}

std::shared_ptr<NVXCoordinateBounds> NVXCoordinateBounds::includingCoordinate(
    CLLocationCoordinate2D c) const {
  // Needs this object to be owned by a shared_ptr, as the factories ensure. When nothing changes,
  // the caller gets this same object back, not a copy.
  auto self = std::static_pointer_cast<const NVXCoordinateBounds>(shared_from_this());
  if (!CLLocationCoordinate2DIsValid(c)) {
    return std::const_pointer_cast<NVXCoordinateBounds>(self);
  }
  // Must come before the corners are used, since an empty rectangle holds invalid ones.
  if (empty_) return make(c, c);
  if (containsCoordinate(c)) return std::const_pointer_cast<NVXCoordinateBounds>(self);
  CLLocationCoordinate2D southWest{std::min(southWest_.latitude, c.latitude), southWest_.longitude};
  CLLocationCoordinate2D northEast{std::max(northEast_.latitude, c.latitude), northEast_.longitude};
  if (eastwardSpan(southWest_.longitude, c.longitude) >
      eastwardSpan(southWest_.longitude, northEast_.longitude)) {
    // Outside the longitudes: grow towards the nearer side.
    double growEast = eastwardSpan(northEast_.longitude, c.longitude);
    double growWest = eastwardSpan(c.longitude, southWest_.longitude);
    // For 10 to 20 and a coordinate at 50, growing east costs 30 and west 320, so east moves to
    // 50. Ties go east. Each step looks at one coordinate only, so the order of adding can change
    // the final rectangle.
    if (growEast <= growWest) {
      northEast.longitude = c.longitude;
    } else {
      southWest.longitude = c.longitude;
    }
  }
  return make(southWest, northEast);
}

std::string NVXCoordinateBounds::description() const {
  if (empty_) return "<NVXCoordinateBounds: empty>";
  char text[160];
  std::snprintf(text, sizeof text, "<NVXCoordinateBounds: SW (%.6f, %.6f) NE (%.6f, %.6f)>",
                southWest_.latitude, southWest_.longitude, northEast_.latitude,
                northEast_.longitude);
  return text;
}
