/*
 * Builds JSON answers by string concatenation: a place object is nested in each likelihood entry
 * and the entries in a snap answer, so changing the place fields alters both.
 */
#pragma once

#include <string>

// Places protocol answers for the network tests.
namespace network_places_test {

// The address is pasted in as raw JSON, so a caller passes its own quotes, or null for none; the
// id is not escaped either.
inline std::string placeJSON(const std::string& id, double latitude, double longitude,
                             const std::string& address = "\"Bahnhofplatz 1, Zurich\"") {
  return R"({"id":")" + id + R"(","name":"Place )" + id + R"(","address":)" + address +
         R"(,"lat":)" + std::to_string(latitude) + R"(,"lon":)" + std::to_string(longitude) +
         R"(,"types":["cafe","food"],"attributions":["<a href=\"https://www.geonames.org/\">GeoNames</a>"]})";
}

inline std::string likelihoodJSON(const std::string& id, double latitude, double longitude,
                                  double likelihood) {
  return R"({"place":)" + placeJSON(id, latitude, longitude) +
         R"(,"likelihood":)" + std::to_string(likelihood) + "}";
}

// A snap answer with `count` places around Zurich's main station, the first one focused.
inline std::string snapJSON(int count = 3, bool focused = true) {
  std::string estimate;
  for (int i = 0; i < count; ++i) {
    if (i) estimate += ",";
    // Likelihoods fall and latitudes climb with i: p0 gets 0.3 at 47.3770, p1 0.15 at 47.3775, p2
    // 0.1 at 47.3780.
    estimate += likelihoodJSON("p" + std::to_string(i), 47.3770 + i * 0.0005, 8.5400, 0.3 / (i + 1));
  }
  // The focused place repeats p0's id and position, even when a count of 0 leaves the estimate
  // array empty.
  return std::string(R"({"focused":)") + (focused ? placeJSON("p0", 47.3770, 8.5400) : "null") +
         R"(,"estimate":[)" + estimate + "]}";
}

}  // namespace network_places_test
