/*
 * Records a camera change as a kind plus the values that kind needs, and turns it into a position
 * only when given a current camera and a viewport. Four kinds combine stored and current values
 * directly; fitting bounds computes the target and zoom from the padded area in Mercator space.
 * Resolving changes nothing in the update, so one update can be applied repeatedly, each time
 * against another camera.
 */
#include "sdk/maps/NVXCameraUpdate.h"

#include <algorithm>
#include <cmath>

#include "sdk/maps/NVXMercator.h"

std::shared_ptr<NVXCameraUpdate> NVXCameraUpdate::fitBounds(
    const std::shared_ptr<NVXCoordinateBounds>& bounds) {
  return fitBoundsWithPadding(bounds, 0);
}

std::shared_ptr<NVXCameraUpdate> NVXCameraUpdate::fitBoundsWithPadding(
    const std::shared_ptr<NVXCoordinateBounds>& bounds, double padding) {
  std::shared_ptr<NVXCameraUpdate> update(new NVXCameraUpdate(Kind::FitBounds));
  // The bounds are shared, not copied, and null is accepted here; fitBoundsCamera refuses it when
  // the update is resolved.
  update->bounds_ = bounds;
  update->boundsPadding_ = padding;
  return update;
}

std::shared_ptr<NVXCameraUpdate> NVXCameraUpdate::setTargetZoom(CLLocationCoordinate2D target,
                                                                float zoom) {
  std::shared_ptr<NVXCameraUpdate> update(new NVXCameraUpdate(Kind::TargetZoom));
  update->target_ = target;
  update->zoom_ = zoom;
  return update;
}

std::shared_ptr<NVXCameraUpdate> NVXCameraUpdate::zoomTo(float zoom) {
  std::shared_ptr<NVXCameraUpdate> update(new NVXCameraUpdate(Kind::Zoom));
  update->zoom_ = zoom;
  return update;
}

std::shared_ptr<NVXCameraUpdate> NVXCameraUpdate::setTarget(CLLocationCoordinate2D target) {
  std::shared_ptr<NVXCameraUpdate> update(new NVXCameraUpdate(Kind::Target));
  update->target_ = target;
  return update;
}

std::shared_ptr<NVXCameraUpdate> NVXCameraUpdate::zoomIn() {
  return zoomBy(1);
}

std::shared_ptr<NVXCameraUpdate> NVXCameraUpdate::zoomOut() {
  return zoomBy(-1);
}

std::shared_ptr<NVXCameraUpdate> NVXCameraUpdate::zoomBy(float delta) {
  std::shared_ptr<NVXCameraUpdate> update(new NVXCameraUpdate(Kind::ZoomBy));
  // For this kind zoom_ holds a difference, which is added to the current zoom on resolving; for
  // the other kinds that use it, it is the zoom itself.
  update->zoom_ = delta;
  return update;
}

std::shared_ptr<NVXCameraPosition> NVXCameraUpdate::cameraFromCameraViewportReason(
    const NVXCameraPosition& current, const NVXMapViewport& viewport, std::string* reason) const {
  // Only the FitBounds case can write a reason; the others leave the string untouched.
  switch (kind_) {
    case Kind::FitBounds:
      return fitBoundsCamera(current, viewport, reason);
    case Kind::TargetZoom:
      return NVXCameraPosition::cameraWithTargetZoom(target_, zoom_);
    case Kind::Zoom:
      return NVXCameraPosition::cameraWithTargetZoom(current.target(), zoom_);
    case Kind::Target:
      return NVXCameraPosition::cameraWithTargetZoom(target_, current.zoom());
    case Kind::ZoomBy:
      return NVXCameraPosition::cameraWithTargetZoom(current.target(), current.zoom() + zoom_);
  }
  return nullptr;
}

std::shared_ptr<NVXCameraPosition> NVXCameraUpdate::fitBoundsCamera(
    const NVXCameraPosition& current, const NVXMapViewport& viewport, std::string* reason) const {
  // The null test comes first, as both isValid and description need an object. The caller may pass
  // a null reason.
  if (!bounds_ || !bounds_->isValid()) {
    if (reason)
      *reason = "fitBounds with invalid bounds " + (bounds_ ? bounds_->description() : "(null)");
    return nullptr;
  }
  // Checked before the inset, since a NaN or infinite padding would spoil the area and the zoom
  // derived from it.
  if (!std::isfinite(boundsPadding_)) {
    if (reason) *reason = "fitBounds with a padding that is not finite";
    return nullptr;
  }
  CGPoint southWest = NVXMercator::unitPointForCoordinate(bounds_->southWest());
  CGPoint northEast = NVXMercator::unitPointForCoordinate(bounds_->northEast());
  double west = southWest.x;
  // For bounds from 170 to -170 degrees, x is about 0.972 and 0.028. With 1 added to the east edge
  // the middle is 1.0, the antimeridian, instead of 0.5, the opposite side of the world.
  double east = northEast.x;
  // Across the antimeridian the east edge lies on the next copy of the world.
  if (bounds_->crossesAntimeridian()) east += 1;
  // Unit y grows southwards, so the north edge has the smaller value.
  double top = northEast.y, bottom = southWest.y;
  // The middle is taken between projected points, which centres the rectangle on screen; the mean
  // of the latitudes would lie off centre, because Mercator stretches towards the poles.
  auto target =
      NVXMercator::coordinateForUnitPoint(CGPointMake((west + east) / 2, (top + bottom) / 2));

  CGRect area = CGRectInset(viewport.paddedRect(), boundsPadding_, boundsPadding_);
  // The size in points at zoom 0, where the world is kTileSize wide. Each zoom level doubles it.
  double width = (east - west) * NVXMercator::kTileSize;
  double height = (bottom - top) * NVXMercator::kTileSize;
  if (area.size.width <= 0 || area.size.height <= 0) {
    // No area to fit into (a map not laid out yet): centre the rectangle, keep the zoom.
    return NVXCameraPosition::cameraWithTargetZoom(target, current.zoom());
  }
  // The smaller ratio wins, so both sides fit: an area of 512 by 1024 over a rectangle of 64 by
  // 256 gives 8 and 4, hence scale 4 and zoom 2. A side without extent sets no limit.
  double scale = INFINITY;
  if (width > 0) scale = std::min(scale, area.size.width / width);
  if (height > 0) scale = std::min(scale, area.size.height / height);
  // A single point is shown as close as the map allows.
  double zoom = std::isfinite(scale) ? std::log2(scale) : viewport.maxZoom;
  // Limiting to minZoom can leave a very large rectangle partly outside the area.
  zoom = std::clamp(zoom, static_cast<double>(viewport.minZoom),
                    static_cast<double>(viewport.maxZoom));
  // Rounded down in float, so the float zoom never makes the rectangle overflow.
  float fzoom = static_cast<float>(zoom);
  // The conversion to float rounds to nearest and may land above the double; one step down undoes
  // that.
  if (fzoom > zoom) fzoom = std::nextafter(fzoom, -INFINITY);
  return NVXCameraPosition::cameraWithTargetZoom(target, fzoom);
}

std::string NVXCameraUpdate::description() const {
  switch (kind_) {
    case Kind::FitBounds:
      return "<NVXCameraUpdate: fitBounds " + (bounds_ ? bounds_->description() : "(null)") + ">";
    case Kind::TargetZoom:
      return "<NVXCameraUpdate: setTargetZoom>";
    case Kind::Zoom:
      return "<NVXCameraUpdate: zoomTo>";
    case Kind::Target:
      return "<NVXCameraUpdate: setTarget>";
    case Kind::ZoomBy:
      return "<NVXCameraUpdate: zoomBy>";
  }
  return NSObject::description();
}
