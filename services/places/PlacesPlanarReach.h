#pragma once

#include <cstddef>
#include <optional>

// The nearest places on the sphere found through the planar index on (longitude, latitude) in
// degrees, which is about twice as cheap to walk as the geography index, and exact: the planar
// nearest are read, ranked on the sphere, and kept only when every place as near on the sphere
// as the last one kept is certainly among them. Otherwise (near a pole, across the
// antimeridian, or a rare uneven spread of places) the geography index answers.
namespace PlacesPlanarReach {

// How many planar-nearest places to read to hold the `count` nearest on the sphere, one of
// the counts PlacesQueries::kNearestPlanar has statements for; 0 where planar distance is too
// poor a guide: at high latitudes, and by the antimeridian, where the nearest places often lie
// across it, at the plane's other end. A degree of longitude shrinks with the cosine of the
// latitude, so more are read away from the equator.
std::size_t candidatesFor(double latitude, double longitude, std::size_t count);

// A planar distance in degrees beyond which no place lies that is at most `metres` from the
// point on the sphere; nullopt when those places reach a pole or cross the antimeridian (where
// planar distance says nothing about them).
std::optional<double> reachDegrees(double latitude, double longitude, double metres);

}  // namespace PlacesPlanarReach
