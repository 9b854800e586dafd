// The planar bound around a circle on the sphere: never short of a place within the circle
// (else the planar nearest would be taken for exact when they are not), and close enough to
// the truth that the planar nearest usually answer.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "services/places/PlacesLikelihoods.h"
#include "services/places/PlacesPlanarReach.h"

namespace {

constexpr double kRadians = std::numbers::pi / 180;

// The point `metres` away from (lat, lon) on the bearing, on the sphere.
std::pair<double, double> destination(double lat, double lon, double bearing, double metres) {
  double d = metres / PlacesLikelihoods::kEarthRadiusMetres;
  double phi = lat * kRadians, lambda = lon * kRadians, theta = bearing * kRadians;
  double toPhi =
      std::asin(std::sin(phi) * std::cos(d) + std::cos(phi) * std::sin(d) * std::cos(theta));
  double toLambda = lambda + std::atan2(std::sin(theta) * std::sin(d) * std::cos(phi),
                                        std::cos(d) - std::sin(phi) * std::sin(toPhi));
  return {toPhi / kRadians, toLambda / kRadians};
}

TEST(PlacesPlanarReach, HoldsEveryPointOfTheCircleAndLittleMore) {
  // The bound is looser for wide circles, which the nearest places of a city never make.
  struct Case {
    double lat, lon, metres, slack;
  } cases[] = {{0, 0, 500, 1.01},           {0, 10, 200000, 1.01},   {47.4, 8.5, 1500, 1.01},
               {-33.9, 151.2, 40000, 1.01}, {60, -150, 5000, 1.01},  {80, 0, 20000, 1.01},
               {51.5, -0.1, 1, 1.01},       {0, 179.5, 50000, 1.01}, {35, -179.9, 5000, 1.01},
               {-72, 30, 300000, 1.1},      {-10, 20, 2000000, 1.1}};
  for (const auto& c : cases) {
    auto reach = PlacesPlanarReach::reachDegrees(c.lat, c.lon, c.metres);
    ASSERT_TRUE(reach) << c.lat << "," << c.lon << " " << c.metres;
    double farthest = 0;
    for (int step = 0; step < 3600; ++step) {
      auto [lat, lon] = destination(c.lat, c.lon, step * 0.1, c.metres);
      farthest = std::max(farthest, std::hypot(lat - c.lat, lon - c.lon));
    }
    EXPECT_GE(*reach, farthest) << c.lat << "," << c.lon << " " << c.metres;
    EXPECT_LE(*reach, farthest * c.slack + 1e-12) << c.lat << "," << c.lon << " " << c.metres;
  }
}

TEST(PlacesPlanarReach, NoBoundWherePlanarDistanceSaysNothing) {
  struct Case {
    const char* what;
    double lat, lon, metres;
  } cases[] = {
      {"across the antimeridian", 0, 179.99, 5000}, {"across it westwards", -40, -179.95, 10000},
      {"around the north pole", 89.9, 0, 20000},    {"around the south pole", -89, 45, 200000},
      {"wider than a hemisphere", 0, 0, 15000000},  {"not a latitude", NAN, 0, 10},
      {"not a longitude", 0, INFINITY, 10},         {"not a distance", 0, 0, NAN},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(PlacesPlanarReach::reachDegrees(c.lat, c.lon, c.metres)) << c.what;
}

TEST(PlacesPlanarReach, ReadsMoreCandidatesAwayFromTheEquatorAndNoneNearThePolesOrTheAntimeridian) {
  struct Case {
    double lat, lon;
    std::size_t count, candidates;
  } cases[] = {{0, 0, 20, 32},       {-30, 100, 20, 48}, {47.4, 8.5, 20, 48}, {52, 13.4, 20, 48},
               {60, 25, 20, 64},     {70, -20, 20, 96},  {77, 15, 20, 128},   {80, 0, 20, 0},
               {-89, 0, 20, 0},      {0, 0, 1, 32},      {0, 178.9, 20, 32},  {0, 179.5, 20, 0},
               {-20, -179.9, 20, 0}, {NAN, 0, 20, 0},    {0, NAN, 20, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(PlacesPlanarReach::candidatesFor(c.lat, c.lon, c.count), c.candidates)
        << c.lat << "," << c.lon;
}

}  // namespace
