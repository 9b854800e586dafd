#pragma once

#include "platform/location/CLLocation.h"

// The mean radius of the earth, in metres.
inline constexpr double kNVXEarthRadiusMetres = 6371008.8;

// The great-circle distance between two coordinates in metres (haversine formula, accurate to
// well under a metre at the distances a place search deals with).
double NVXGreatCircleDistance(CLLocationCoordinate2D from, CLLocationCoordinate2D to);
