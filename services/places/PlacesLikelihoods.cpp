/*
 * Turns candidate places around a point into ranked answers. rankNearest fills in the distances
 * that the other functions rely on, so it comes first; its result then goes to focusedIndex,
 * likelihoodsFor or currentPlace. Nothing is kept between calls.
 */
#include "services/places/PlacesLikelihoods.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace PlacesLikelihoods {

namespace {
double radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}
}  // namespace

double greatCircleMetres(double fromLatitude, double fromLongitude, double toLatitude,
                         double toLongitude) {
  double dLatitude = radians(toLatitude - fromLatitude);
  double dLongitude = radians(toLongitude - fromLongitude);
  double a = std::sin(dLatitude / 2) * std::sin(dLatitude / 2) +
             std::cos(radians(fromLatitude)) * std::cos(radians(toLatitude)) *
                 std::sin(dLongitude / 2) * std::sin(dLongitude / 2);
  // Rounding can carry the sum just past 1, where asin would give NaN.
  a = std::clamp(a, 0.0, 1.0);
  return 2 * kEarthRadiusMetres * std::asin(std::sqrt(a));
}

void rankNearest(double latitude, double longitude, std::vector<PlacesNeighbour>& candidates,
                 std::size_t count) {
  for (auto& candidate : candidates)
    candidate.metres = greatCircleMetres(latitude, longitude, candidate.place.latitude,
                                         candidate.place.longitude);
  // The tie-breaks make the order repeatable, which std::sort alone does not promise for equal
  // distances.
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    if (a.metres != b.metres) return a.metres < b.metres;
    if (a.place.rowOrder != b.place.rowOrder) return a.place.rowOrder < b.place.rowOrder;
    return a.place.id < b.place.id;
  });
  if (candidates.size() > count) candidates.resize(count);
}

// The weight is 1 at the place itself, 0.5 at its radius and 0.1 at three times it.
double weightFor(double metres, double radiusMetres) {
  double r = metres / radiusMetres;
  return 1 / (1 + r * r);
}

// Weights 0.5 and 0.2 give a total of 1.7, so likelihoods of about 0.29 and 0.12; the remaining
// 0.59 stands for none of them.
std::vector<PlacesLikelihood> likelihoodsFor(const std::vector<PlacesNeighbour>& places) {
  // The 1 is the chance of being at none of them.
  double total = 1;
  for (const auto& place : places) total += weightFor(place.metres, place.place.radiusMetres);
  std::vector<PlacesLikelihood> likelihoods;
  likelihoods.reserve(places.size());
  for (const auto& place : places)
    likelihoods.push_back({place.place, weightFor(place.metres, place.place.radiusMetres) / total});
  return likelihoods;
}

// A nearer place can be passed over: 40 m away with a 30 m radius loses to 60 m away with 100 m.
std::optional<std::size_t> focusedIndex(const std::vector<PlacesNeighbour>& nearest) {
  for (std::size_t i = 0; i < nearest.size(); ++i)
    if (nearest[i].metres <= nearest[i].place.radiusMetres) return i;
  return std::nullopt;
}

std::vector<PlacesLikelihood> currentPlace(std::vector<PlacesNeighbour> nearest) {
  // Dropped places no longer count in the total, which raises the likelihoods of those kept.
  std::erase_if(nearest, [](const PlacesNeighbour& place) {
    return place.metres > kCurrentPlaceReach * place.place.radiusMetres;
  });
  // Stable, so that equal weights keep the incoming nearest-first order.
  std::stable_sort(nearest.begin(), nearest.end(), [](const auto& a, const auto& b) {
    return weightFor(a.metres, a.place.radiusMetres) > weightFor(b.metres, b.place.radiusMetres);
  });
  return likelihoodsFor(nearest);
}

}  // namespace PlacesLikelihoods
