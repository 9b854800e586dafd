#include "services/places/PlacesJSON.h"

#include <nlohmann/json.hpp>

namespace PlacesJSON {

namespace {

using json = nlohmann::json;

json placeObject(const PlacesServicePlace& place) {
  return json{{"id", place.id},
              {"name", place.name},
              {"address", place.address ? json(*place.address) : json(nullptr)},
              {"lat", place.latitude},
              {"lon", place.longitude},
              {"types", place.types},
              {"attributions", place.attributions}};
}

json likelihoodArray(const std::vector<PlacesLikelihood>& likelihoods) {
  json array = json::array();
  for (const auto& likelihood : likelihoods)
    array.push_back({{"place", placeObject(likelihood.place)}, {"likelihood", likelihood.likelihood}});
  return array;
}

// Text that is not UTF-8 is replaced rather than thrown on: an answer is always well-formed.
std::string text(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string snap(const std::optional<PlacesServicePlace>& focused,
                 const std::vector<PlacesLikelihood>& estimate) {
  return text({{"focused", focused ? placeObject(*focused) : json(nullptr)},
               {"estimate", likelihoodArray(estimate)}});
}

std::string likelihoods(const std::vector<PlacesLikelihood>& likelihoods) {
  return text({{"likelihoods", likelihoodArray(likelihoods)}});
}

std::string place(const PlacesServicePlace& place) {
  return text(placeObject(place));
}

std::string places(const std::vector<PlacesServicePlace>& places) {
  json array = json::array();
  for (const auto& place : places) array.push_back(placeObject(place));
  return text({{"places", array}});
}

std::string status(const std::string& status) {
  return text({{"status", status}});
}

std::string error(const std::string& code, const std::string& message) {
  return text({{"error", {{"code", code}, {"message", message}}}});
}

}  // namespace PlacesJSON
