/*
 * Keeps a finger's recent samples and divides the movement from the oldest one inside the window
 * to the newest by the time between them.
 */
#include "sdk/maps/NVXVelocityEstimator.h"

void NVXVelocityEstimator::addSample(CGPoint point, double time) {
  samples_.push_back({point, time});
  // Only the window is ever read; older samples go.
  while (samples_.size() > 2 && samples_[1].time < time - kWindow)
    samples_.pop_front();
}

CGPoint NVXVelocityEstimator::velocityAtTime(double time) const {
  const Sample* first = nullptr;
  for (const auto& sample : samples_) {
    if (sample.time >= time - kWindow) {
      first = &sample;
      break;
    }
  }
  if (!first) return CGPointZero;
  const Sample& last = samples_.back();
  double dt = last.time - first->time;
  // A single sample in the window, or samples with equal times, would mean dividing by zero.
  if (dt <= 0) return CGPointZero;
  return CGPointMake((last.point.x - first->point.x) / dt, (last.point.y - first->point.y) / dt);
}
