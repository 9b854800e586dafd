#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "services/places/PlacesStorage.h"

// Checks of a request's parameters. Each returns the value, or nullopt with *error set to a
// message for the client that names the parameter.
namespace PlacesRequestValidation {

using Parameters = std::multimap<std::string, std::string>;

inline constexpr std::size_t kMaxQueryBytes = 200;
inline constexpr std::size_t kMaxPlaceIDBytes = 200;
inline constexpr int kMaxLimit = 20;

// Well-formed UTF-8 (no overlong forms, no surrogates) without NUL bytes.
bool isCleanUTF8(std::string_view text);

// The parameter's one value; nullopt when absent (no error) or given twice (error).
std::optional<std::string> single(const Parameters& parameters, const std::string& name,
                                  std::string* error);

struct Coordinate {
  double latitude, longitude;
};
// lat and lon, both required, finite decimal numbers in range.
std::optional<Coordinate> coordinate(const Parameters& parameters, std::string* error);
// source absent, "default" or "outdoor".
bool source(const Parameters& parameters, std::string* error);
// q, type, bounds (all four or none) and limit of a text search.
std::optional<PlacesTextQuery> textQuery(const Parameters& parameters, std::string* error);
// A place ID from the path: 1..kMaxPlaceIDBytes of clean UTF-8.
bool placeID(std::string_view id, std::string* error);

}  // namespace PlacesRequestValidation
