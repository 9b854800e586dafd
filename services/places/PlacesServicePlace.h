#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A place as the service stores and answers it.
struct PlacesServicePlace {
  std::string id;
  std::string name;
  std::optional<std::string> address;
  double latitude = 0;
  double longitude = 0;
  std::vector<std::string> types;
  std::vector<std::string> attributions;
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
