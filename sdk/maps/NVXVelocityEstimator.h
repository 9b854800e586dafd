#pragma once

#include <deque>

#include "platform/graphics/CGGeometry.h"

// A finger's velocity from its recent positions: the movement over the last tenth of a second.
// A finger that rested for that long has no velocity, however fast it moved before.
class NVXVelocityEstimator {
 public:
  static constexpr double kWindow = 0.1;

  void reset() { samples_.clear(); }
  void addSample(CGPoint point, double time);
  // Points per second at the time.
  CGPoint velocityAtTime(double time) const;

 private:
  struct Sample {
    CGPoint point;
    double time;
  };
  std::deque<Sample> samples_;
};
