#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSRunLoop.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/location/CLLocation.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIView.h"
#include "sdk/maps/NVXCameraAnimation.h"
#include "sdk/maps/NVXCameraPosition.h"
#include "sdk/maps/NVXCameraUpdate.h"
#include "sdk/maps/NVXMapFling.h"
#include "sdk/maps/NVXLocationSource.h"
#include "sdk/maps/NVXMapGestureHandler.h"
#include "sdk/maps/NVXMapStyle.h"
#include "sdk/maps/NVXMapViewDelegate.h"
#include "sdk/maps/NVXMarker.h"
#include "sdk/maps/NVXMarkerCollection.h"
#include "sdk/maps/NVXProjection.h"
#include "sdk/maps/NVXUISettings.h"

// How the map would add the safe area to its padding. The platform here has no safe area, so
// every value leaves the padding as set.
enum NVXMapViewPaddingAdjustmentBehavior : int {
  NVXMapViewPaddingAdjustmentBehaviorAlways = 0,
  NVXMapViewPaddingAdjustmentBehaviorAutomatic = 1,
  NVXMapViewPaddingAdjustmentBehaviorNever = 2,
};

// A map view: a Web Mercator map (256-point tiles) seen through a camera, with markers, a
// style, gestures and the device location.
//
// The camera target is drawn at the centre of the padded area (bounds minus padding). Every
// camera change is reported to the delegate as willMove, then didChangeCameraPosition for each
// position on the way, then idleAtCameraPosition once at rest. moveCamera reports willMove and
// didChange during the call and posts the idle, so moves in one run-loop turn share one idle;
// every other report comes from the main run loop, never inside the call that caused it.
// Values that are not finite (targets, zooms, paddings) are refused with one log line.
//
// Touches that reach the map (its own or those of its non-control subviews) pan, fling,
// pinch, double-tap zoom and tap markers. The map observes "myLocation" for property
// observers. Main thread only.
class NVXMapView : public UIView, private NVXMapGestureHost {
 public:
  static std::shared_ptr<NVXMapView> initWithFrame(CGRect frame);
  // An ordinary map, as the places picker uses it.
  static std::shared_ptr<NVXMapView> initForPlacesWithFrame(CGRect frame);
  ~NVXMapView() override;

  std::shared_ptr<NVXUISettings> settings() const { return settings_; }
  std::shared_ptr<NVXMapViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<NVXMapViewDelegate> delegate) { delegate_ = std::move(delegate); }

  NVXMapViewPaddingAdjustmentBehavior paddingAdjustmentBehavior() const {
    return paddingAdjustmentBehavior_;
  }
  void setPaddingAdjustmentBehavior(NVXMapViewPaddingAdjustmentBehavior behavior);

  // nullptr draws the default style.
  std::shared_ptr<NVXMapStyle> mapStyle() const { return mapStyle_; }
  void setMapStyle(std::shared_ptr<NVXMapStyle> style) { mapStyle_ = std::move(style); }

  // The camera now (mid-animation, the position of the last frame).
  std::shared_ptr<NVXCameraPosition> camera() const { return camera_; }
  // The camera changes at once; an animation or fling in progress stops.
  void moveCamera(const std::shared_ptr<NVXCameraUpdate>& update);
  void setCamera(const std::shared_ptr<NVXCameraPosition>& camera);
  // Glides over kCameraAnimationDuration; a gesture or another camera change stops it.
  void animateToCameraPosition(const std::shared_ptr<NVXCameraPosition>& camera);
  void animateWithCameraUpdate(const std::shared_ptr<NVXCameraUpdate>& update);
  // The zoom kept.
  void animateToLocation(CLLocationCoordinate2D location);
  // The target kept.
  void animateToZoom(float zoom);

  NVXProjection projection() const;
  float minZoom() const { return kMinZoom; }
  float maxZoom() const { return kMaxZoom; }

  // Moves where the target is drawn, not the target: no camera event.
  UIEdgeInsets padding() const { return padding_; }
  void setPadding(UIEdgeInsets padding);
  // Further insets for the map's own controls, added to the padding; may be negative.
  UIEdgeInsets uiInsets() const { return uiInsets_; }
  void setUiInsets(UIEdgeInsets insets);

  // Takes every marker off the map; the markers themselves are untouched.
  void clear();
  // The markers on the map, back to front (z-index, then the order they were put on it).
  std::vector<std::shared_ptr<NVXMarker>> markers() const { return markers_.drawingOrder(); }
  // The marker the map selected after a tap its delegate left to it; nullptr for none.
  std::shared_ptr<NVXMarker> selectedMarker() const { return selectedMarker_; }
  // A marker on this map, or nullptr.
  void setSelectedMarker(const std::shared_ptr<NVXMarker>& marker);

  // While on, the map follows its location source and publishes each fix in myLocation.
  bool isMyLocationEnabled() const { return myLocationEnabled_; }
  void setMyLocationEnabled(bool enabled);
  // Where the device location comes from: NVXLocationSource::sharedSource() unless set; null
  // restores it. A map following its source moves to the new one (its current fix arrives as
  // a new one).
  const std::shared_ptr<NVXLocationSource>& locationSource() const { return locationSource_; }
  void setLocationSource(std::shared_ptr<NVXLocationSource> source);
  // The last fix heard; nullptr before the first. Observable with the key path "myLocation".
  std::shared_ptr<CLLocation> myLocation() const { return myLocation_; }
  std::shared_ptr<NSObject> valueForKey(const std::string& key) const override;

  // The my-location button: shown while settings().myLocationButton() and the my-location
  // layer are on, in the bottom-right corner of the area inside padding plus uiInsets.
  std::shared_ptr<UIButton> myLocationButton() const { return myLocationButton_; }

  // Each marker with a title, in drawing order, as an element a screen reader can read and
  // tap (NVXMapViewAccessibility.cpp).
  std::vector<std::shared_ptr<UIAccessibilityElement>> accessibilityElements() override;

  void layoutSubviews() override;
  void didMoveToWindow() override;
  void touchesBeganWithEvent(const UITouchList& touches, const UIEvent& event) override;
  void touchesMovedWithEvent(const UITouchList& touches, const UIEvent& event) override;
  void touchesEndedWithEvent(const UITouchList& touches, const UIEvent& event) override;
  void touchesCancelledWithEvent(const UITouchList& touches, const UIEvent& event) override;

  static constexpr float kMinZoom = 2;
  static constexpr float kMaxZoom = 21;
  static constexpr double kCameraAnimationDuration = 0.4;
  static constexpr double kFrameInterval = 1.0 / 60;
  static constexpr double kMyLocationButtonSize = 40;
  // Between the button and the corner of the area inside padding plus uiInsets.
  static constexpr double kMyLocationButtonMargin = 12;

 protected:
  NVXMapView();
  void initMapWithFrameSteps(CGRect frame);

 private:
  friend class NVXMarker;

  struct ActiveAnimation {
    NVXCameraAnimation animation;
    std::shared_ptr<NSTimer> timer;
    uint64_t generation;
    // A double-tap zoom: the user's own move, reported as a gesture.
    bool gesture = false;
    bool willMoveReported = false;
  };
  struct ActiveFling {
    NVXMapFling fling;
    std::shared_ptr<NSTimer> timer;
    double lastTime;
  };

  void attachMarker(const std::shared_ptr<NVXMarker>& marker);
  void detachMarker(const NVXMarker& marker);

  NVXMapViewport viewport() const;
  // The camera made fit to show (zoom clamped, longitude wrapped), or nullptr after one log line
  // for values that are not finite.
  std::shared_ptr<NVXCameraPosition> acceptableCamera(
      const std::shared_ptr<NVXCameraPosition>& camera, const std::string& operation) const;
  std::shared_ptr<NVXCameraPosition> resolveUpdate(const std::shared_ptr<NVXCameraUpdate>& update,
                                                   const std::string& operation) const;

  void startAnimation(std::shared_ptr<NVXCameraPosition> destination, bool gesture = false);
  void animationFrame();
  void startFling(CGPoint velocity);
  void flingFrame();
  void stopCameraMotion();
  bool isCameraMoving() const;

  void reportWillMove(bool gesture);
  void changeCamera(std::shared_ptr<NVXCameraPosition> camera);
  void postIdle();
  void reportIdleIfAtRest();
  void reportIdle();

  void updateMyLocationButton();
  void myLocationButtonTapped();
  void receiveLocation(const std::shared_ptr<CLLocation>& location);
  void handleTouches(const UITouchList& touches, UITouchPhase phase);

  // NVXMapGestureHost
  NVXProjection gestureProjection() const override { return projection(); }
  bool gestureAllowsScroll() const override { return settings_->scrollGestures(); }
  bool gestureAllowsZoom() const override { return settings_->zoomGestures(); }
  void gestureDidBegin() override;
  void gestureMoveCamera(CLLocationCoordinate2D target, double zoom) override;
  void gestureDidEnd(CGPoint velocity) override;
  bool gestureDidTap(CGPoint point) override;
  void gestureDidDoubleTap(CGPoint point) override;

  std::shared_ptr<NVXUISettings> settings_;
  std::weak_ptr<NVXMapViewDelegate> delegate_;
  NVXMapViewPaddingAdjustmentBehavior paddingAdjustmentBehavior_ =
      NVXMapViewPaddingAdjustmentBehaviorAlways;
  std::shared_ptr<NVXMapStyle> mapStyle_;

  std::shared_ptr<NVXCameraPosition> camera_;
  UIEdgeInsets padding_;
  UIEdgeInsets uiInsets_;
  std::unique_ptr<ActiveAnimation> animation_;
  uint64_t animationGeneration_ = 0;
  std::unique_ptr<ActiveFling> fling_;
  bool idlePending_ = false;
  NVXMapGestureHandler gestures_{*this};

  NVXMarkerCollection markers_;
  std::shared_ptr<NVXMarker> selectedMarker_;

  bool myLocationEnabled_ = false;
  std::shared_ptr<NVXLocationSource> locationSource_ = NVXLocationSource::sharedSource();
  uint64_t locationListener_ = 0;
  std::shared_ptr<CLLocation> myLocation_;
  std::shared_ptr<UIButton> myLocationButton_;
};
