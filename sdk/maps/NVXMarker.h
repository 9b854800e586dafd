#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/location/CLLocation.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"

class NVXMapView;

// The point of the standard marker image that meets the ground: the middle of its bottom edge.
extern const CGPoint kNVXMarkerDefaultGroundAnchor;

// An icon at a coordinate on a map. The map owns the markers on it; a marker refers to its map
// without owning it. A marker not on a map keeps all its properties and can be put on one
// (again) at any time. Main thread only.
class NVXMarker : public NSObject {
 public:
  // A marker that is on no map, with the default icon, the default ground anchor and z-index 0.
  static std::shared_ptr<NVXMarker> markerWithPosition(CLLocationCoordinate2D position);

  // The standard marker image, a balloon pin, in the colour (nullopt: the default red), drawn
  // at the main screen's scale.
  static std::shared_ptr<UIImage> markerImageWithColor(std::optional<UIColor> color);
  static UIColor defaultMarkerColor();

  CLLocationCoordinate2D position() const { return position_; }
  // An invalid coordinate is refused with one log line.
  void setPosition(CLLocationCoordinate2D position);

  // The icon set, or nullptr for the default image.
  std::shared_ptr<UIImage> icon() const { return icon_; }
  void setIcon(std::shared_ptr<UIImage> icon) { icon_ = std::move(icon); }
  // The size the icon is drawn at, in points (the default image's size when none is set).
  CGSize iconSize() const;

  // The point of the icon drawn at the position, in the icon's unit square, (0, 0) top left.
  // A point that is not finite is refused with one log line.
  CGPoint groundAnchor() const { return groundAnchor_; }
  void setGroundAnchor(CGPoint anchor);

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

  // Any object, handed back as the same object.
  std::shared_ptr<NSObject> userData() const { return userData_; }
  void setUserData(std::shared_ptr<NSObject> userData) { userData_ = std::move(userData); }

  // Markers with a higher z-index are drawn above (and tapped before) lower ones.
  int32_t zIndex() const { return zIndex_; }
  void setZIndex(int32_t zIndex) { zIndex_ = zIndex; }

  std::shared_ptr<NVXMapView> map() const { return map_.lock(); }
  // Puts the marker on the map, taking it off its previous one; nullptr takes it off.
  void setMap(const std::shared_ptr<NVXMapView>& map);

  // The icon's rectangle when the position is drawn at the point.
  CGRect iconRectAtPoint(CGPoint point) const;

  std::string description() const override;

 protected:
  explicit NVXMarker(CLLocationCoordinate2D position) : position_(position) {}

 private:
  friend class NVXMapView;

  CLLocationCoordinate2D position_;
  std::shared_ptr<UIImage> icon_;
  CGPoint groundAnchor_ = kNVXMarkerDefaultGroundAnchor;
  std::string title_;
  std::shared_ptr<NSObject> userData_;
  int32_t zIndex_ = 0;
  std::weak_ptr<NVXMapView> map_;
};
