#include "platform/uikit/UIScrollViewPhysics.h"

#include <algorithm>
#include <cmath>

namespace {

// The platform's rubber-band constant: how stiff the band feels.
constexpr double kRubberBandCoefficient = 0.55;

// Speed lost per second by free deceleration, from the rate per millisecond.
double decayPerSecond() {
  static const double lambda = -1000.0 * std::log(UIScrollViewDecelerationAxis::kDecelerationRate);
  return lambda;
}

}  // namespace

double UIScrollViewRubberBandDistance(double overshoot, double dimension) {
  if (!(dimension > 0) || !std::isfinite(overshoot)) return 0;
  double x = std::fabs(overshoot);
  double shown = (1.0 - 1.0 / ((x * kRubberBandCoefficient / dimension) + 1.0)) * dimension;
  return std::copysign(shown, overshoot);
}

double UIScrollViewRubberBandOvershoot(double distance, double dimension) {
  if (!(dimension > 0) || !std::isfinite(distance)) return 0;
  // The band never shows a whole dimension; keep just below it so the inverse stays finite.
  double s = std::min(std::fabs(distance), dimension * 0.999);
  double x = s / (kRubberBandCoefficient * (1.0 - s / dimension));
  return std::copysign(x, distance);
}

// ---- Velocity

void UIScrollViewVelocityTracker::reset(double time, CGPoint location) {
  count_ = 0;
  next_ = 0;
  addSample(time, location);
}

void UIScrollViewVelocityTracker::addSample(double time, CGPoint location) {
  samples_[next_] = {time, location};
  next_ = (next_ + 1) % kCapacity;
  count_ = std::min(count_ + 1, kCapacity);
}

const UIScrollViewVelocityTracker::Sample& UIScrollViewVelocityTracker::sample(
    std::size_t oldestFirst) const {
  return samples_[(next_ + kCapacity - count_ + oldestFirst) % kCapacity];
}

CGPoint UIScrollViewVelocityTracker::velocity() const {
  if (count_ < 2) return CGPointZero;
  const Sample& latest = sample(count_ - 1);
  double from = latest.time - kWindow;
  // Where the finger was when the window opened, between the two samples around that time;
  // a movement shorter than the window counts from its first sample.
  CGPoint reference = sample(0).location;
  double elapsed = latest.time - sample(0).time;
  for (std::size_t i = count_ - 1; i-- > 0;) {
    const Sample& older = sample(i);
    if (older.time > from) continue;
    const Sample& newer = sample(i + 1);
    double span = newer.time - older.time;
    double t = span > 0 ? (from - older.time) / span : 1.0;
    reference = CGPointMake(older.location.x + (newer.location.x - older.location.x) * t,
                            older.location.y + (newer.location.y - older.location.y) * t);
    elapsed = kWindow;
    break;
  }
  if (!(elapsed > 0)) return CGPointZero;
  return CGPointMake((latest.location.x - reference.x) / elapsed,
                     (latest.location.y - reference.y) / elapsed);
}

// ---- Deceleration

double UIScrollViewDecelerationAxis::projectedRestingPosition(double position, double velocity) {
  return position + velocity / decayPerSecond();
}

double UIScrollViewDecelerationAxis::velocityToRestAt(double position, double target) {
  return (target - position) * decayPerSecond();
}

void UIScrollViewDecelerationAxis::start(double time, double position, double velocity,
                                         double minimum, double maximum, bool bounces) {
  minimum_ = minimum;
  maximum_ = std::max(minimum, maximum);
  bounces_ = bounces;
  // Released past an end: the spring brings it back, with or without bouncing.
  if (position > maximum_) {
    startSpring(time, maximum_, position - maximum_, velocity);
  } else if (position < minimum_) {
    startSpring(time, minimum_, position - minimum_, velocity);
  } else if (std::fabs(velocity) / decayPerSecond() < kRestDistance) {
    rest(position);
  } else {
    startFree(time, position, velocity);
  }
}

void UIScrollViewDecelerationAxis::startFree(double time, double position, double velocity) {
  mode_ = Mode::Free;
  startTime_ = time;
  startPosition_ = position;
  startVelocity_ = velocity;
  position_ = position;
}

void UIScrollViewDecelerationAxis::startSpring(double time, double edge, double displacement,
                                               double velocity) {
  mode_ = Mode::Spring;
  startTime_ = time;
  edge_ = edge;
  startPosition_ = displacement;
  startVelocity_ = velocity;
  position_ = edge + displacement;
  // The side of the range the spring works on: past the top end (+1) or the bottom end (-1).
  outside_ = displacement != 0 ? (displacement > 0 ? 1 : -1) : (velocity >= 0 ? 1 : -1);
}

void UIScrollViewDecelerationAxis::rest(double position) {
  mode_ = Mode::Rest;
  position_ = position;
}

double UIScrollViewDecelerationAxis::advanceTo(double time) {
  const double lambda = decayPerSecond();
  const double omega = kSpringFrequency;
  // A motion changes mode at most a few times (run out past an end, come back in).
  for (int step = 0; step < 4; ++step) {
    if (mode_ == Mode::Rest) return position_;
    double elapsed = std::max(0.0, time - startTime_);
    if (mode_ == Mode::Free) {
      double decay = std::exp(-lambda * elapsed);
      double p = startPosition_ + startVelocity_ / lambda * (1.0 - decay);
      double v = startVelocity_ * decay;
      if (p > maximum_ || p < minimum_) {
        double edge = p > maximum_ ? maximum_ : minimum_;
        // When the content reached the end, and how fast it was then.
        double ratio = (edge - startPosition_) * lambda / startVelocity_;
        ratio = std::clamp(ratio, 0.0, 1.0);
        double reached = ratio < 1 ? -std::log1p(-ratio) / lambda : elapsed;
        double speedThere = startVelocity_ * (1.0 - ratio);
        if (!bounces_) {
          rest(edge);
          return position_;
        }
        startSpring(startTime_ + reached, edge, 0, speedThere);
        continue;
      }
      if (std::fabs(v) / lambda < kRestDistance) {
        rest(std::clamp(startPosition_ + startVelocity_ / lambda, minimum_, maximum_));
        return position_;
      }
      position_ = p;
      return p;
    }
    // Spring: x(t) = (x0 + (v0 + w x0) t) e^(-w t), critically damped.
    double x0 = startPosition_;
    double v0 = startVelocity_;
    double decay = std::exp(-omega * elapsed);
    double x = (x0 + (v0 + omega * x0) * elapsed) * decay;
    double v = (v0 - omega * (v0 + omega * x0) * elapsed) * decay;
    if (x * outside_ < 0) {
      // Thrown back in hard enough to cross the end: free again from the moment it crossed.
      double crossed = -x0 / (v0 + omega * x0);
      double speedThere = (v0 - omega * (v0 + omega * x0) * crossed) * std::exp(-omega * crossed);
      startFree(startTime_ + crossed, edge_, speedThere);
      continue;
    }
    if ((std::fabs(x) < kRestDistance && std::fabs(v) < kRestSpeed) || elapsed > 5.0) {
      rest(edge_);
      return position_;
    }
    position_ = edge_ + x;
    return position_;
  }
  return position_;
}
