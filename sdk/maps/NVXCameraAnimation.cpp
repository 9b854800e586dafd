/*
 * Interpolates a camera between two positions in Mercator unit space, so the target moves in a
 * straight line on the projected map. The constructor fixes both end points once, and cameraAtTime
 * computes from them without changing any state, so times may be asked in any order.
 */
#include "sdk/maps/NVXCameraAnimation.h"

#include <algorithm>

#include "platform/uikit/UIViewAnimation.h"
#include "sdk/maps/NVXMercator.h"

NVXCameraAnimation::NVXCameraAnimation(const NVXCameraPosition& from,
                                       std::shared_ptr<NVXCameraPosition> to, double startTime,
                                       double duration)
    : fromUnit_(NVXMercator::unitPointForCoordinate(from.target())),
      fromZoom_(from.zoom()),
      to_(std::move(to)),
      startTime_(startTime),
      duration_(std::max(duration, 0.0)) {
  // Reads to_, since the parameter was moved from above.
  toUnit_ = NVXMercator::unitPointForCoordinate(to_->target());
  // From x 0.95 to 0.05 the difference of -0.9 wraps to 0.1, giving 1.05.
  toUnit_.x = fromUnit_.x + NVXMercator::wrapUnitDelta(toUnit_.x - fromUnit_.x);
}

std::shared_ptr<NVXCameraPosition> NVXCameraAnimation::cameraAtTime(double time) const {
  if (isFinishedAt(time)) return to_;
  // The clamp holds the start camera for times before startTime_.
  double progress = UIViewAnimationEaseInOut(std::clamp((time - startTime_) / duration_, 0.0, 1.0));
  CGPoint unit = CGPointMake(fromUnit_.x + (toUnit_.x - fromUnit_.x) * progress,
                             fromUnit_.y + (toUnit_.y - fromUnit_.y) * progress);
  double zoom = fromZoom_ + (to_->zoom() - fromZoom_) * progress;
  return NVXCameraPosition::cameraWithTargetZoom(NVXMercator::coordinateForUnitPoint(unit),
                                                 static_cast<float>(zoom));
}
