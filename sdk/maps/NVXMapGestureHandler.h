#pragma once

#include <vector>

#include "platform/graphics/CGGeometry.h"
#include "platform/location/CLLocation.h"
#include "sdk/maps/NVXProjection.h"
#include "sdk/maps/NVXVelocityEstimator.h"

// What the gesture handler asks of its map.
class NVXMapGestureHost {
 public:
  virtual ~NVXMapGestureHost() = default;
  virtual NVXProjection gestureProjection() const = 0;
  virtual bool gestureAllowsScroll() const = 0;
  virtual bool gestureAllowsZoom() const = 0;
  // A pan or pinch takes the camera over.
  virtual void gestureDidBegin() = 0;
  virtual void gestureMoveCamera(CLLocationCoordinate2D target, double zoom) = 0;
  // Every finger has lifted; the content carries on at the velocity (points per second).
  virtual void gestureDidEnd(CGPoint velocity) = 0;
  // Returns whether the tap may be the first of a double tap (a tap on a marker is not).
  virtual bool gestureDidTap(CGPoint point) = 0;
  virtual void gestureDidDoubleTap(CGPoint point) = 0;
};

// Turns the touches a map receives into camera gestures: one finger pans (the coordinate
// under the finger stays under it), two fingers pinch-zoom about their midpoint, and a touch
// that never moved is a tap, the second of two quick taps a double tap. Points are in the map
// view's coordinates.
class NVXMapGestureHandler {
 public:
  // A finger must move this far (points) before the map follows it.
  static constexpr double kSlop = 8;

  explicit NVXMapGestureHandler(NVXMapGestureHost& host) : host_(host) {}

  void touchBegan(int identifier, CGPoint point, double time, int tapCount);
  void touchMoved(int identifier, CGPoint point, double time);
  void touchEnded(int identifier, CGPoint point, double time);
  void touchCancelled(int identifier);
  // Forgets every finger, ending a gesture in progress without velocity.
  void cancelAll();

  // Whether a pan or pinch is moving the camera.
  bool isMoving() const { return moving_; }

 private:
  enum class Mode { None, Pan, Pinch };
  struct Finger {
    int identifier;
    CGPoint start;
    CGPoint current;
  };

  Finger* finger(int identifier);
  void reanchor();
  void begin();
  void captureAnchor();
  void follow();
  void finishIfLifted(double time, bool cancelled);

  NVXMapGestureHost& host_;
  std::vector<Finger> fingers_;
  Mode mode_ = Mode::None;
  bool moving_ = false;
  // The screen point whose coordinate the gesture keeps under the finger(s).
  CGPoint startPoint_;
  double startDistance_ = 1;
  CLLocationCoordinate2D anchor_;
  double startZoom_ = 0;
  NVXVelocityEstimator velocity_;
  // Tap recognition: the sequence stays a tap while one finger is down and has not moved.
  bool sequenceIsTap_ = false;
  int tapCount_ = 1;
  bool lastWasSingleTap_ = false;
};
