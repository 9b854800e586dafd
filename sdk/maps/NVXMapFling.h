#pragma once

#include "platform/graphics/CGGeometry.h"

// The glide of the map content after a pan is released with speed: the velocity decays
// exponentially (the platform's normal scroll deceleration) until it is too slow to see.
class NVXMapFling {
 public:
  // Releases slower than this (points per second) stop at once.
  static constexpr double kMinimumReleaseSpeed = 100;
  // Faster releases are taken at this speed.
  static constexpr double kMaximumSpeed = 8000;
  // The glide ends below this speed.
  static constexpr double kStopSpeed = 20;

  static bool isFlingVelocity(CGPoint velocity);

  explicit NVXMapFling(CGPoint velocity);
  // Moves on by the time step; returns how far the content moved, in points.
  CGPoint advance(double seconds);
  bool isFinished() const;
  CGPoint velocity() const { return velocity_; }

 private:
  CGPoint velocity_;
};
