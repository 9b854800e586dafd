#pragma once

#include <memory>

#include "platform/graphics/CGGeometry.h"
#include "sdk/maps/NVXCameraPosition.h"

// A camera glide from one position to another over a duration, eased in and out. The target
// travels the shorter way round the world.
class NVXCameraAnimation {
 public:
  NVXCameraAnimation(const NVXCameraPosition& from, std::shared_ptr<NVXCameraPosition> to,
                     double startTime, double duration);

  // The position at the time; the destination itself once the duration has passed.
  std::shared_ptr<NVXCameraPosition> cameraAtTime(double time) const;
  bool isFinishedAt(double time) const { return time >= startTime_ + duration_; }
  const std::shared_ptr<NVXCameraPosition>& destination() const { return to_; }

 private:
  CGPoint fromUnit_;
  CGPoint toUnit_;  // on the copy of the world nearest to fromUnit_
  double fromZoom_;
  std::shared_ptr<NVXCameraPosition> to_;
  double startTime_;
  double duration_;
};
