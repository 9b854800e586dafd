#include "sdk/maps/NVXMapFling.h"

#include <cmath>

namespace {
// Speed is kept at 0.998 per millisecond: v(t) = v0 * exp(-k t).
const double kDecay = -std::log(0.998) * 1000;
}  // namespace

bool NVXMapFling::isFlingVelocity(CGPoint velocity) {
  double speed = std::hypot(velocity.x, velocity.y);
  return std::isfinite(speed) && speed >= kMinimumReleaseSpeed;
}

NVXMapFling::NVXMapFling(CGPoint velocity) : velocity_(velocity) {
  double speed = std::hypot(velocity.x, velocity.y);
  if (!std::isfinite(speed)) {
    velocity_ = CGPointZero;
  } else if (speed > kMaximumSpeed) {
    velocity_ = CGPointMake(velocity.x * kMaximumSpeed / speed, velocity.y * kMaximumSpeed / speed);
  }
}

CGPoint NVXMapFling::advance(double seconds) {
  if (!(seconds > 0)) return CGPointZero;
  double remaining = std::exp(-kDecay * seconds);
  // The distance covered is the integral of the decaying speed over the step.
  double travel = (1 - remaining) / kDecay;
  CGPoint moved = CGPointMake(velocity_.x * travel, velocity_.y * travel);
  velocity_ = CGPointMake(velocity_.x * remaining, velocity_.y * remaining);
  return moved;
}

bool NVXMapFling::isFinished() const {
  return std::hypot(velocity_.x, velocity_.y) < kStopSpeed;
}
