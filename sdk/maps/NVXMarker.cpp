/*
 * Creates map markers and keeps a marker's position, anchor and map membership consistent. The
 * factory logs an invalid starting position but still makes the marker, whereas setPosition and
 * setGroundAnchor log a bad value and keep the old one. The icon's size comes from the icon set or
 * from the pin renderer, and the rectangle built from it is what taps are tested against. Moving
 * between maps goes through setMap, which tells the old map before the new one.
 */
#include "sdk/maps/NVXMarker.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIScreen.h"
#include "sdk/maps/NVXMapView.h"
#include "sdk/maps/NVXMarkerPinRenderer.h"

const CGPoint kNVXMarkerDefaultGroundAnchor = NVXMarkerPinRenderer::kGroundAnchor;

std::shared_ptr<NVXMarker> NVXMarker::markerWithPosition(CLLocationCoordinate2D position) {
  if (!CLLocationCoordinate2DIsValid(position)) {
    NSLog("NVXMarker: a marker made at an invalid position (" + std::to_string(position.latitude) +
          ", " + std::to_string(position.longitude) + ") cannot be tapped until it is moved.");
  }
  return std::shared_ptr<NVXMarker>(new NVXMarker(position));
}

UIColor NVXMarker::defaultMarkerColor() {
  return UIColor::colorWithRedGreenBlueAlpha(0.918, 0.263, 0.208, 1);
}

std::shared_ptr<UIImage> NVXMarker::markerImageWithColor(std::optional<UIColor> color) {
  double scale = UIScreen::mainScreen()->scale();
  // Images in a given colour are drawn anew on each call; only the default one is kept.
  if (color) return NVXMarkerPinRenderer::imageWithColorScale(*color, scale);
  // The default image is asked for by every default marker and pin: draw it once per scale.
  static std::mutex mutex;
  static std::shared_ptr<UIImage> cached;
  std::lock_guard<std::mutex> lock(mutex);
  if (!cached || cached->scale() != scale) {
    cached = NVXMarkerPinRenderer::imageWithColorScale(defaultMarkerColor(), scale);
  }
  return cached;
}

void NVXMarker::setPosition(CLLocationCoordinate2D position) {
  if (!CLLocationCoordinate2DIsValid(position)) {
    NSLog("NVXMarker: ignoring the invalid position (" + std::to_string(position.latitude) + ", " +
          std::to_string(position.longitude) + ").");
    return;
  }
  position_ = position;
}

void NVXMarker::setGroundAnchor(CGPoint anchor) {
  if (!CGPointIsFinite(anchor)) {
    NSLog("NVXMarker: ignoring a ground anchor that is not finite.");
    return;
  }
  groundAnchor_ = anchor;
}

CGSize NVXMarker::iconSize() const {
  if (icon_) return icon_->size();
  return NVXMarkerPinRenderer::imageSizeForScale(UIScreen::mainScreen()->scale());
}

CGRect NVXMarker::iconRectAtPoint(CGPoint point) const {
  CGSize size = iconSize();
  // A 27 x 43 icon with anchor (0.5, 1) at the point (100, 200) starts at (86.5, 157), so its
  // bottom middle lies on the point.
  return CGRectMake(point.x - groundAnchor_.x * size.width, point.y - groundAnchor_.y * size.height,
                    size.width, size.height);
}

void NVXMarker::setMap(const std::shared_ptr<NVXMapView>& map) {
  auto current = map_.lock();
  if (current == map) return;
  // The old map may hold the last owning reference, so without this one detaching could destroy
  // the marker in the middle of the call.
  auto keep = selfPtr<NVXMarker>();
  if (current) current->detachMarker(*this);
  map_.reset();
  if (map) {
    map_ = map;
    map->attachMarker(keep);
  }
}

std::string NVXMarker::description() const {
  char position[64];
  std::snprintf(position, sizeof position, "(%.6f, %.6f)", position_.latitude, position_.longitude);
  std::string text = "<NVXMarker: " + std::string(position) + " z " + std::to_string(zIndex_);
  if (!title_.empty()) text += " \"" + title_ + "\"";
  return text + ">";
}
