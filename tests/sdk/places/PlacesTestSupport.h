#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sdk/places/NVXPlace.h"
#include "sdk/places/NVXPlacesBackend.h"
#include "sdk/places/NVXPlacesClient.h"

// How long a test waits for a backend's worker thread to answer before it fails: no measure
// of speed (the tests wait for the answer itself), only an end for one that never comes.
inline constexpr double kNVXWorkerPatienceSeconds = 300;

// Installs a backend in the shared client for one test and puts the default back after.
class ScopedPlacesBackend {
 public:
  explicit ScopedPlacesBackend(std::shared_ptr<NVXPlacesBackend> backend) {
    NVXPlacesClient::sharedClient()->setBackend(std::move(backend));
  }
  ~ScopedPlacesBackend() { NVXPlacesClient::sharedClient()->setBackend(nullptr); }
  ScopedPlacesBackend(const ScopedPlacesBackend&) = delete;
  ScopedPlacesBackend& operator=(const ScopedPlacesBackend&) = delete;
};

inline std::shared_ptr<NVXPlace> makePlace(const std::string& id, const std::string& name,
                                           double latitude, double longitude) {
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      id, name, std::nullopt, {latitude, longitude}, {}, {});
}

inline std::vector<std::string> placeIDs(const std::vector<std::shared_ptr<NVXPlace>>& places) {
  std::vector<std::string> ids;
  for (const auto& place : places)
    ids.push_back(place->placeID());
  return ids;
}
