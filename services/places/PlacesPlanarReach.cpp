#include "services/places/PlacesPlanarReach.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "services/places/PlacesLikelihoods.h"
#include "services/places/PlacesQueries.h"

namespace PlacesPlanarReach {

namespace {
constexpr double kDegrees = 180 / std::numbers::pi;
// Candidates read for each place asked at the equator, where planar and spherical distance
// agree; the spare covers uneven spreads of places.
constexpr double kSpare = 1.4;
// Degrees of longitude from the antimeridian within which the planar nearest are not read.
constexpr double kAntimeridianMargin = 1;
// Room for rounding in the distances compared.
constexpr double kRounding = 1e-9;
}  // namespace

std::size_t candidatesFor(double latitude, double longitude, std::size_t count) {
  double cosine = std::cos(latitude / kDegrees);
  if (!(cosine > 0) || !(std::abs(longitude) <= 180 - kAntimeridianMargin)) return 0;
  double wanted = kSpare * double(count) / cosine;
  for (const auto& statement : PlacesQueries::kNearestPlanar)
    if (double(statement.candidates) >= wanted) return statement.candidates;
  return 0;
}

std::optional<double> reachDegrees(double latitude, double longitude, double metres) {
  // In radians: delta the spherical radius, phi the latitude, t and u a place's offsets in
  // latitude and longitude. For a place within delta, by the haversine formula,
  //   hav t + cos(phi) cos(phi + t) hav u <= hav delta,
  // so |t| <= delta and |u| <= U with sin U = sin delta / cos phi (the circle's widest
  // longitude), and with x^2/4 (1 - x^2/12) <= hav x <= x^2/4 and cos(phi + t) >= m =
  // cos(|phi| + delta):
  //   u^2 <= (delta^2 - t^2 (1 - delta^2/12)) / C,  C = cos(phi) m (1 - U^2/12),
  // whose t^2 + u^2 is largest at t = 0 or |t| = delta.
  double delta = metres / PlacesLikelihoods::kEarthRadiusMetres * (1 + kRounding);
  double phi = std::abs(latitude) / kDegrees;
  if (!std::isfinite(delta) || !std::isfinite(phi) || !std::isfinite(longitude) || delta < 0)
    return std::nullopt;
  if (phi + delta >= std::numbers::pi / 2) return std::nullopt;
  double widest = std::sin(delta) / std::cos(phi);
  if (widest >= 1) return std::nullopt;
  double U = std::asin(widest);
  if (std::abs(longitude) + U * kDegrees >= 180) return std::nullopt;
  double C = std::cos(phi) * std::cos(phi + delta) * (1 - U * U / 12);
  double squared = delta * delta * std::max(1 / C, 1 + delta * delta / (12 * C));
  return std::sqrt(squared) * kDegrees * (1 + kRounding);
}

}  // namespace PlacesPlanarReach
