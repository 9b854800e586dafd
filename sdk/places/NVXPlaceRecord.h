#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/location/CLLocation.h"

// How far from its point a place reaches when nothing better is known: about a building.
inline constexpr double kNVXDefaultPlaceRadiusMetres = 30;

// A place as the places database stores it: what NVXPlace shows, plus what the service ranks
// and matches by.
struct NVXPlaceRecord {
  // Stable across imports: "<source>:<the source's own ID>" ("geonames:2657896").
  std::string placeID;
  std::string name;
  // Absent when the data knows no address.
  std::optional<std::string> formattedAddress;
  CLLocationCoordinate2D coordinate;
  // Category names, most specific first ("locality", "political").
  std::vector<std::string> types;
  // People living there, for ranking text search; 0 when unknown or not a settlement.
  int64_t population = 0;
  // How far the place reaches from its point: a spot this close counts as being on it.
  double radiusMetres = kNVXDefaultPlaceRadiusMetres;
  // HTML fragments the data's licence asks to show.
  std::vector<std::string> htmlAttributions;
  // Other names the place is found by: names in other languages and spellings, codes
  // ("München" and "MUC" for Munich, "JFK" and "KJFK" for its airport).
  std::vector<std::string> alternateNames;
  // The ISO 3166-1 alpha-2 code of the country the address ends in, or empty when the address
  // names no country (a user's own places): the country's name follows the user's language.
  std::string countryCode;
};

// Why the record cannot be stored, or empty when it can: an empty ID or name, text that is not
// UTF-8 or holds a NUL byte, a coordinate outside [-90, 90] x [-180, 180], a type that is not a
// category name (lower-case letters, digits and '_'), a negative population, a radius that is
// not positive, an alternate name that is too long or not UTF-8, a country code that is not two
// capital letters.
std::string NVXPlaceRecordValidationError(const NVXPlaceRecord& record);
