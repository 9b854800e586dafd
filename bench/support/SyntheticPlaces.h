#pragma once

// Synthetic places for the index benchmarks: uniform over the sphere, or clustered like
// settlements (a few thousand clusters of very different sizes).

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "platform/location/CLLocation.h"

enum SyntheticLayout { Uniform = 0, Clustered = 1 };

inline std::vector<CLLocationCoordinate2D> generatePoints(SyntheticLayout layout,
                                                          std::size_t count) {
  std::mt19937_64 random(count * 2 + layout);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_real_distribution<double> longitude(-180, 180);
  std::vector<CLLocationCoordinate2D> points;
  points.reserve(count);
  if (layout == Uniform) {
    while (points.size() < count)
      points.push_back({std::asin(unit(random)) * 180 / std::numbers::pi, longitude(random)});
    return points;
  }
  // Cluster sizes follow a heavy tail (a few big cities, many villages); spreads grow with size.
  std::size_t clusters = std::max<std::size_t>(10, count / 2000);
  std::lognormal_distribution<double> weight(0, 1.5);
  std::vector<double> weights(clusters);
  double total = 0;
  for (auto& w : weights)
    total += w = weight(random);
  for (std::size_t c = 0; c < clusters && points.size() < count; ++c) {
    CLLocationCoordinate2D centre{std::asin(unit(random) * 0.9) * 180 / std::numbers::pi,
                                  longitude(random)};
    std::size_t size = c + 1 == clusters ? count - points.size()
                                         : std::min(count - points.size(),
                                                    std::size_t(weights[c] / total * count));
    std::normal_distribution<double> spread(0, 0.02 + 0.3 * std::sqrt(weights[c] / total * 100));
    for (std::size_t i = 0; i < size; ++i)
      points.push_back({std::clamp(centre.latitude + spread(random), -90.0, 90.0),
                        std::remainder(centre.longitude + spread(random), 360.0)});
  }
  return points;
}
