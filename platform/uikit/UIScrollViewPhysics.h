#pragma once

#include <array>
#include <cstddef>

#include "platform/graphics/CGGeometry.h"

// The motion model behind a scroll view's user scrolling, kept apart from the view so that it
// depends on nothing but numbers and time (seconds, points, points per second).

// The platform's rubber band: a finger `overshoot` points past the end of the scroll range
// shows the content this far past it. The distance shown grows ever more slowly and stays
// below `dimension`, the scroll view's length on that axis. Negative overshoots mirror.
double UIScrollViewRubberBandDistance(double overshoot, double dimension);
// The inverse: how far past the end the finger must be for the content to show `distance`
// past it. A drag that starts while the content is past the end continues from there.
double UIScrollViewRubberBandOvershoot(double distance, double dimension);

// The velocity of a finger over the last kWindow seconds of its movement, from a few recent
// samples (no allocation).
class UIScrollViewVelocityTracker {
 public:
  static constexpr double kWindow = 0.1;

  void reset(double time, CGPoint location);
  void addSample(double time, CGPoint location);
  // Points per second at the latest sample; zero when the finger rested for the whole window.
  CGPoint velocity() const;

 private:
  struct Sample {
    double time = 0;
    CGPoint location;
  };
  static constexpr std::size_t kCapacity = 16;
  const Sample& sample(std::size_t oldestFirst) const;

  std::array<Sample, kCapacity> samples_{};
  std::size_t count_ = 0;
  std::size_t next_ = 0;
};

// One axis of the motion after a drag is released. Inside the range the content slows down
// exponentially at the platform's normal rate (kDecelerationRate of the speed kept per
// millisecond); outside it, or once it runs past an end, a critically damped spring brings it
// back to that end (without bouncing, the end stops it). Positions are computed from the
// start time in closed form, so the path does not depend on the frame rate.
class UIScrollViewDecelerationAxis {
 public:
  static constexpr double kDecelerationRate = 0.998;
  // The spring's natural frequency, per second: back at the end in about half a second.
  static constexpr double kSpringFrequency = 15;
  // Motion below these is rest: less than half a point still to go.
  static constexpr double kRestDistance = 0.5;
  static constexpr double kRestSpeed = 5;

  // Where free deceleration from a position and velocity would come to rest.
  static double projectedRestingPosition(double position, double velocity);
  // The release velocity that makes free deceleration come to rest at the target.
  static double velocityToRestAt(double position, double target);

  void start(double time, double position, double velocity, double minimum, double maximum,
             bool bounces);
  // The position at `time` (not before the latest time asked for).
  double advanceTo(double time);
  bool isAtRest() const { return mode_ == Mode::Rest; }

 private:
  enum class Mode { Free, Spring, Rest };
  void startFree(double time, double position, double velocity);
  void startSpring(double time, double edge, double displacement, double velocity);
  void rest(double position);

  Mode mode_ = Mode::Rest;
  double minimum_ = 0;
  double maximum_ = 0;
  bool bounces_ = true;
  // Free: the motion's start. Spring: the end it returns to, the displacement from it and the
  // velocity when the spring took over.
  double startTime_ = 0;
  double startPosition_ = 0;
  double startVelocity_ = 0;
  double edge_ = 0;
  int outside_ = 1;
  double position_ = 0;
};
