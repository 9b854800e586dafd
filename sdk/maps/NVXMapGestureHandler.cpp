/*
 * Sorts touches into taps, pans and pinches and drives the camera through the host. Each change in
 * the set of fingers that leaves one down calls reanchor, which picks the mode and the start
 * point; movement beyond the slop calls begin, and from then on follow places the anchor
 * coordinate under the fingers. When the last finger is gone, finishIfLifted either ends the
 * gesture or reports a tap. The mode, the start point and the anchor belong together, so they have
 * to be renewed whenever a finger comes or goes.
 */
#include "sdk/maps/NVXMapGestureHandler.h"

#include <algorithm>
#include <cmath>

namespace {

double distance(CGPoint a, CGPoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

CGPoint midpoint(CGPoint a, CGPoint b) {
  return CGPointMake((a.x + b.x) / 2, (a.y + b.y) / 2);
}

}  // namespace

NVXMapGestureHandler::Finger* NVXMapGestureHandler::finger(int identifier) {
  for (auto& f : fingers_) {
    if (f.identifier == identifier) return &f;
  }
  return nullptr;
}

void NVXMapGestureHandler::touchBegan(int identifier, CGPoint point, double time, int tapCount) {
  if (finger(identifier)) return;
  fingers_.push_back({identifier, point, point});
  if (fingers_.size() == 1) {
    sequenceIsTap_ = true;
    tapCount_ = tapCount;
  } else {
    sequenceIsTap_ = false;
  }
  // This clears the velocity samples, so the new finger's first sample has to be added after it.
  reanchor();
  if (mode_ == Mode::Pan) velocity_.addSample(point, time);
}

void NVXMapGestureHandler::touchMoved(int identifier, CGPoint point, double time) {
  Finger* f = finger(identifier);
  if (!f) return;
  f->current = point;
  // Measured from where this finger first landed and never set back to true here: a finger that
  // wanders off and returns is no longer a tap.
  if (distance(f->start, point) > kSlop) sequenceIsTap_ = false;
  if (mode_ == Mode::Pan) {
    // Pan mode can hold several fingers when zooming is not allowed; the first one alone steers.
    if (identifier != fingers_.front().identifier) return;
    velocity_.addSample(point, time);
    if (!moving_) {
      // Unlike the tap check, this measures from startPoint_, which reanchor moves whenever the
      // set of fingers changes.
      if (distance(startPoint_, point) <= kSlop || !host_.gestureAllowsScroll()) return;
      begin();
    }
    follow();
  } else if (mode_ == Mode::Pinch) {
    if (!moving_) {
      CGPoint a = fingers_[0].current, b = fingers_[1].current;
      // Either a change of spread or a shift of the midpoint starts the pinch, so two fingers
      // moving in parallel drag the map too.
      bool pinched = std::abs(distance(a, b) - startDistance_) > kSlop;
      bool shifted = distance(midpoint(a, b), startPoint_) > kSlop;
      if (!pinched && !shifted) return;
      begin();
    }
    follow();
  }
}

void NVXMapGestureHandler::touchEnded(int identifier, CGPoint point, double time) {
  Finger* f = finger(identifier);
  if (!f) return;
  f->current = point;
  if (distance(f->start, point) > kSlop) sequenceIsTap_ = false;
  if (mode_ == Mode::Pan && identifier == fingers_.front().identifier) {
    velocity_.addSample(point, time);
  }
  // The erase leaves f dangling, so its last position and sample are recorded first.
  std::erase_if(fingers_, [identifier](const Finger& x) { return x.identifier == identifier; });
  if (!fingers_.empty()) {
    reanchor();
    return;
  }
  finishIfLifted(time, false);
}

void NVXMapGestureHandler::touchCancelled(int identifier) {
  if (!finger(identifier)) return;
  std::erase_if(fingers_, [identifier](const Finger& x) { return x.identifier == identifier; });
  sequenceIsTap_ = false;
  if (!fingers_.empty()) {
    reanchor();
    return;
  }
  finishIfLifted(0, true);
}

void NVXMapGestureHandler::cancelAll() {
  if (fingers_.empty()) return;
  fingers_.clear();
  sequenceIsTap_ = false;
  finishIfLifted(0, true);
}

void NVXMapGestureHandler::finishIfLifted(double time, bool cancelled) {
  mode_ = Mode::None;
  if (moving_) {
    moving_ = false;
    lastWasSingleTap_ = false;
    // A cancelled gesture ends at rest, so the time of 0 that cancelling callers pass is not used.
    CGPoint velocity = cancelled ? CGPointZero : velocity_.velocityAtTime(time);
    velocity_.reset();
    host_.gestureDidEnd(velocity);
    return;
  }
  velocity_.reset();
  if (!sequenceIsTap_) {
    lastWasSingleTap_ = false;
    return;
  }
  sequenceIsTap_ = false;
  // The window counts quick taps; the second of a pair after a tap of ours zooms in.
  if (tapCount_ >= 2 && lastWasSingleTap_ && host_.gestureAllowsZoom()) {
    // Cleared so that a third quick tap counts as a single tap again and not as another double
    // tap.
    lastWasSingleTap_ = false;
    host_.gestureDidDoubleTap(startPoint_);
  } else {
    lastWasSingleTap_ = host_.gestureDidTap(startPoint_);
  }
}

void NVXMapGestureHandler::reanchor() {
  // Samples from before the fingers changed would otherwise distort the release velocity.
  velocity_.reset();
  if (fingers_.size() >= 2 && host_.gestureAllowsZoom()) {
    mode_ = Mode::Pinch;
    CGPoint a = fingers_[0].current, b = fingers_[1].current;
    startPoint_ = midpoint(a, b);
    // At least 1 point, because follow divides by this distance and two fingers may report the
    // same point.
    startDistance_ = std::max(distance(a, b), 1.0);
  } else if (!fingers_.empty()) {
    mode_ = Mode::Pan;
    startPoint_ = fingers_.front().current;
  } else {
    mode_ = Mode::None;
  }
  // A gesture in progress goes on from where the fingers are now, without a jump.
  if (moving_) captureAnchor();
}

void NVXMapGestureHandler::begin() {
  moving_ = true;
  sequenceIsTap_ = false;
  // The host takes the camera over before the anchor is read, so the anchor fits whatever camera
  // the host leaves in place.
  host_.gestureDidBegin();
  captureAnchor();
}

void NVXMapGestureHandler::captureAnchor() {
  NVXProjection projection = host_.gestureProjection();
  startZoom_ = projection.zoom();
  // Taken at startPoint_ and not at the finger's present place, so the first follow also makes up
  // the distance covered within the slop.
  anchor_ = projection.coordinateForPoint(startPoint_);
}

void NVXMapGestureHandler::follow() {
  NVXProjection projection = host_.gestureProjection();
  if (mode_ == Mode::Pan) {
    CGPoint at = fingers_.front().current;
    host_.gestureMoveCamera(
        projection.targetPlacingCoordinateAtPointZoom(anchor_, at, projection.zoom()),
        projection.zoom());
    return;
  }
  CGPoint a = fingers_[0].current, b = fingers_[1].current;
  const auto& viewport = projection.viewport();
  // Doubling the spread adds one zoom level: from 100 to 200 points apart at a start zoom of 10
  // gives 10 + log2(2) = 11, and closing to 50 gives 9. The result is kept within the viewport's
  // limits.
  double zoom =
      std::clamp(startZoom_ + std::log2(std::max(distance(a, b), 1.0) / startDistance_),
                 static_cast<double>(viewport.minZoom), static_cast<double>(viewport.maxZoom));
  host_.gestureMoveCamera(
      projection.targetPlacingCoordinateAtPointZoom(anchor_, midpoint(a, b), zoom), zoom);
}
