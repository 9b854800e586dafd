#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The place categories the picker has icons for, by their type names, in the order of
// NVXPlaceCategoryTable.h.
const std::vector<std::string>& NVXPlaceCategoryNames();
bool NVXIsPlaceCategoryName(std::string_view name);

// A place's types for its category, most specific first: the category, then the broader ones
// it belongs to ("church" -> church, place_of_worship, establishment; "train_station" ->
// train_station, transit_station, establishment).
std::vector<std::string> NVXTypesForPlaceCategory(const std::string& category);

// The category that an OpenStreetMap element's tags describe, or empty. The amenity, shop and
// tourism keys decide first (amenity=place_of_worship by religion: church, mosque, synagogue,
// hindu_temple; any other shop value is a store), then railway, aeroway, public_transport,
// leisure and landuse for stations, airports, parks and cemeteries.
std::string NVXPlaceCategoryForOSMTags(const std::map<std::string, std::string>& tags);
