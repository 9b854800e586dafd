#pragma once

#include <optional>
#include <string>
#include <vector>

#include "services/places/PlacesServicePlace.h"

// The JSON bodies of the service's answers (PROTOCOL.md).
namespace PlacesJSON {

std::string snap(const std::optional<PlacesServicePlace>& focused,
                 const std::vector<PlacesLikelihood>& estimate);
std::string likelihoods(const std::vector<PlacesLikelihood>& likelihoods);
std::string place(const PlacesServicePlace& place);
std::string places(const std::vector<PlacesServicePlace>& places);
// A place object as the loader stores it for the answers above (PlacesServicePlace::answer).
std::string placeObject(const std::string& id, const std::string& name,
                        const std::optional<std::string>& address, double latitude,
                        double longitude, const std::vector<std::string>& types,
                        const std::vector<std::string>& attributions);
std::string status(const std::string& status);
std::string error(const std::string& code, const std::string& message);

}  // namespace PlacesJSON
