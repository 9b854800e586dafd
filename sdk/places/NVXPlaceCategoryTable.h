#pragma once

#include <array>
#include <cstddef>

// The 32 place categories that have icons, by the type names the places service puts in a
// place's types, in the order of the picker's icon sprite sheets (position 0 is the leftmost
// icon). "establishment" is also the fallback category. One table for the importers, which
// refuse other categories, and for the picker, which cuts its sheets by it.
inline constexpr std::size_t kNVXPlaceCategoryCount = 32;
inline constexpr std::array<const char*, kNVXPlaceCategoryCount> kNVXPlaceCategoryTable =
    std::to_array<const char*>({
        "airport",
        "atm",
        "bank",
        "bar",
        "bus_station",
        "cafe",
        "campground",
        "cemetery",
        "church",
        "city_hall",
        "establishment",
        "gas_station",
        "grocery_or_supermarket",
        "hindu_temple",
        "hospital",
        "library",
        "lodging",
        "mosque",
        "movie_theater",
        "museum",
        "park",
        "parking",
        "place_of_worship",
        "police",
        "post_office",
        "restaurant",
        "school",
        "store",
        "subway_station",
        "synagogue",
        "train_station",
        "transit_station",
    });
