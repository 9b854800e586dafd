#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/location/CLLocation.h"
#include "sdk/maps/NVXCoordinateBounds.h"

// A place drawn on the base map as a small dot with its name. A lower rank is more prominent:
// dots are drawn and labelled in rank order, so where labels would overlap the lower rank
// keeps its label.
struct NVXPlaceDot {
  CLLocationCoordinate2D coordinate;
  std::string name;
  int rank = 0;
};

// The places to show in an area (somewhat larger than the map shows) at a zoom. Called on the
// main thread while a frame is drawn, again only when the map has moved out of the area asked
// for or changed its zoom; it should answer quickly and may answer with only the places that
// matter at the zoom.
using NVXPlaceDotProvider =
    std::function<std::vector<NVXPlaceDot>(const NVXCoordinateBounds& bounds, double zoom)>;
