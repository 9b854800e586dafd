#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/NSObject.h"

// The switches of a map's own controls and gestures, from NVXMapView::settings().
class NVXUISettings final : public NSObject {
 public:
  // The floor picker of indoor maps; stored (this map draws no indoor plans).
  bool indoorPicker() const { return indoorPicker_; }
  void setIndoorPicker(bool value) { indoorPicker_ = value; }
  // The my-location button, shown while the map's my-location layer is on.
  bool myLocationButton() const { return myLocationButton_; }
  void setMyLocationButton(bool value);
  // One-finger panning and flinging.
  bool scrollGestures() const { return scrollGestures_; }
  void setScrollGestures(bool value) { scrollGestures_ = value; }
  // Pinching and double-tap zooming.
  bool zoomGestures() const { return zoomGestures_; }
  void setZoomGestures(bool value) { zoomGestures_ = value; }
  // Stored; the camera has no bearing for a compass to show.
  bool compassButton() const { return compassButton_; }
  void setCompassButton(bool value) { compassButton_ = value; }

 private:
  friend class NVXMapView;
  // The map hears the changes that alter what it shows.
  static std::shared_ptr<NVXUISettings> initWithChangeHandler(std::function<void()> handler);
  NVXUISettings() = default;

  bool indoorPicker_ = true;
  bool myLocationButton_ = false;
  bool scrollGestures_ = true;
  bool zoomGestures_ = true;
  bool compassButton_ = false;
  std::function<void()> changeHandler_;
};
