/*
 * Maps OpenStreetMap tags to one category name, and a category name to the list of types a place
 * carries. NVXPlaceCategoryForOSMTags tries the keys in a fixed order and returns at the first
 * that yields a category; a value that matches nothing falls through to the next key. The value
 * tables and the literals returned here have to stay within the names of kNVXPlaceCategoryTable,
 * since nothing in this code checks them against it.
 */
#include "sdk/places/NVXPlaceCategories.h"

#include <algorithm>

#include "sdk/places/NVXPlaceCategoryTable.h"

namespace {

using TagMap = std::map<std::string, std::string>;

// An empty value counts as an absent key. The pointer refers into the map, so it holds only while
// that entry exists.
const std::string* tagValue(const TagMap& tags, const char* key) {
  auto found = tags.find(key);
  return found == tags.end() || found->second.empty() ? nullptr : &found->second;
}

// One key's values and their categories.
struct ValueMapping {
  const char* value;
  const char* category;
};

// Compares whole values, case included, and the first match wins. The result is a string literal
// from the tables, or nullptr for an unlisted value.
const char* lookUp(const ValueMapping* begin, const ValueMapping* end, const std::string& value) {
  for (const ValueMapping* mapping = begin; mapping != end; ++mapping) {
    if (value == mapping->value) return mapping->category;
  }
  return nullptr;
}

// Several values may share a category: pub and biergarten both become bar. The place_of_worship
// row catches places whose religion is missing or not in kReligion.
const ValueMapping kAmenity[] = {
    {"atm", "atm"},
    {"bank", "bank"},
    {"bar", "bar"},
    {"pub", "bar"},
    {"biergarten", "bar"},
    {"bus_station", "bus_station"},
    {"cafe", "cafe"},
    {"grave_yard", "cemetery"},
    {"townhall", "city_hall"},
    {"fuel", "gas_station"},
    {"hospital", "hospital"},
    {"library", "library"},
    {"cinema", "movie_theater"},
    {"parking", "parking"},
    {"police", "police"},
    {"post_office", "post_office"},
    {"restaurant", "restaurant"},
    {"fast_food", "restaurant"},
    {"food_court", "restaurant"},
    {"school", "school"},
    {"place_of_worship", "place_of_worship"},
};

const ValueMapping kReligion[] = {
    {"christian", "church"},
    {"muslim", "mosque"},
    {"jewish", "synagogue"},
    {"hindu", "hindu_temple"},
};

// Holds just the shops with a narrower category than store; shop=bakery is not listed and becomes
// store.
const ValueMapping kShop[] = {
    {"supermarket", "grocery_or_supermarket"},
    {"convenience", "grocery_or_supermarket"},
    {"greengrocer", "grocery_or_supermarket"},
};

const ValueMapping kTourism[] = {
    {"hotel", "lodging"},        {"motel", "lodging"},           {"hostel", "lodging"},
    {"guest_house", "lodging"},  {"apartment", "lodging"},       {"chalet", "lodging"},
    {"camp_site", "campground"}, {"caravan_site", "campground"}, {"museum", "museum"},
    {"gallery", "museum"},
};

}  // namespace

const std::vector<std::string>& NVXPlaceCategoryNames() {
  // Converted to strings once, on the first call; the returned reference stays good for the rest
  // of the program.
  static const std::vector<std::string> names(kNVXPlaceCategoryTable.begin(),
                                              kNVXPlaceCategoryTable.end());
  return names;
}

bool NVXIsPlaceCategoryName(std::string_view name) {
  const auto& names = NVXPlaceCategoryNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> NVXTypesForPlaceCategory(const std::string& category) {
  // Returned early because the general path appends establishment and would list it twice.
  if (category == "establishment") return {"establishment"};
  // The name is not checked, so an empty one would give {"", "establishment"}. Callers have to
  // handle the empty answer of NVXPlaceCategoryForOSMTags before coming here.
  std::vector<std::string> types = {category};
  if (category == "church" || category == "mosque" || category == "synagogue" ||
      category == "hindu_temple")
    types.push_back("place_of_worship");
  if (category == "train_station" || category == "subway_station" || category == "bus_station")
    types.push_back("transit_station");
  types.push_back("establishment");
  return types;
}

std::string NVXPlaceCategoryForOSMTags(const TagMap& tags) {
  if (const std::string* amenity = tagValue(tags, "amenity")) {
    if (*amenity == "place_of_worship") {
      if (const std::string* religion = tagValue(tags, "religion")) {
        if (const char* category = lookUp(std::begin(kReligion), std::end(kReligion), *religion))
          return category;
      }
    }
    // Amenity outranks shop: amenity=fuel with shop=convenience is a gas_station. With
    // amenity=bench nothing matches, and the shop tag decides.
    if (const char* category = lookUp(std::begin(kAmenity), std::end(kAmenity), *amenity))
      return category;
  }
  if (const std::string* shop = tagValue(tags, "shop")) {
    if (const char* category = lookUp(std::begin(kShop), std::end(kShop), *shop)) return category;
    // These two values say that no shop is there, so the later keys still get their turn:
    // shop=vacant with tourism=museum gives museum.
    if (*shop != "no" && *shop != "vacant") return "store";
  }
  if (const std::string* tourism = tagValue(tags, "tourism")) {
    if (const char* category = lookUp(std::begin(kTourism), std::end(kTourism), *tourism))
      return category;
  }
  if (const std::string* railway = tagValue(tags, "railway")) {
    if (*railway == "station" || *railway == "halt") {
      const std::string* station = tagValue(tags, "station");
      // The station tag only refines a railway station or halt: subway gives subway_station, while
      // a missing or different value gives train_station.
      return station && *station == "subway" ? "subway_station" : "train_station";
    }
    if (*railway == "subway_entrance") return "subway_station";
  }
  if (const std::string* aeroway = tagValue(tags, "aeroway")) {
    if (*aeroway == "aerodrome") return "airport";
  }
  if (const std::string* transport = tagValue(tags, "public_transport")) {
    if (*transport == "station") return "transit_station";
  }
  if (const std::string* leisure = tagValue(tags, "leisure")) {
    if (*leisure == "park") return "park";
  }
  if (const std::string* landuse = tagValue(tags, "landuse")) {
    if (*landuse == "cemetery") return "cemetery";
  }
  return {};
}
