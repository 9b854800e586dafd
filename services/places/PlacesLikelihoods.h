#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "services/places/PlacesServicePlace.h"

// How answers are formed from the nearest places, the same way the embedded backend forms
// them, so that the two answer alike.
namespace PlacesLikelihoods {

inline constexpr std::size_t kMaxResults = 20;
// Current place: places within this many times their radius.
inline constexpr double kCurrentPlaceReach = 3;
inline constexpr double kEarthRadiusMetres = 6371008.8;

// Great-circle distance in metres (haversine, the embedded backend's formula).
double greatCircleMetres(double fromLatitude, double fromLongitude, double toLatitude,
                         double toLongitude);

// Sets each candidate's distance from the point, orders them nearest first (ties by row order,
// then ID) and keeps at most `count`.
void rankNearest(double latitude, double longitude, std::vector<PlacesNeighbour>& candidates,
                 std::size_t count);

// 1 / (1 + (d / r)^2).
double weightFor(double metres, double radiusMetres);

// Each place's weight divided by 1 plus the sum of weights, in the given order.
std::vector<PlacesLikelihood> likelihoodsFor(const std::vector<PlacesNeighbour>& places);

// The position of the first place whose radius reaches the point, or nullopt.
std::optional<std::size_t> focusedIndex(const std::vector<PlacesNeighbour>& nearest);

// The current place list: of the nearest, those within kCurrentPlaceReach of their radius,
// most likely first (equally likely ones nearest first).
std::vector<PlacesLikelihood> currentPlace(std::vector<PlacesNeighbour> nearest);

}  // namespace PlacesLikelihoods
