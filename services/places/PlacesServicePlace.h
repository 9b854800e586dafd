#pragma once

#include <cstdint>
#include <string>

// A place as the service ranks and answers it.
struct PlacesServicePlace {
  std::string id;
  double latitude = 0;
  double longitude = 0;
  // The place object of the answers (id, name, address, coordinate, types, attributions) as
  // the loader stored it: valid JSON, sent as it stands.
  std::string answer;
  double radiusMetres = 30;
  // The order places of equal rank keep (the source's row order).
  int64_t rowOrder = 0;
};

// A place with its distance from the point asked about.
struct PlacesNeighbour {
  PlacesServicePlace place;
  double metres = 0;
};

struct PlacesLikelihood {
  PlacesServicePlace place;
  double likelihood = 0;
};
