#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/places/NVXCountryNames.h"
#include "tools/places/NVXGeoNamesCitiesReader.h"

// Addresses of the open data's places, built from the place hierarchy rather than from the
// name: "<parent town>, <division>, <country>" with no part that repeats the place's name or
// the part before it, each spelled one way. A city district ("Zürich (Kreis 1) / Rathaus",
// GeoNames feature PPLX) gets its municipality's main town; a division named like one of its
// towns is written as the town is ("Zurich" the canton as "Zürich" the city, "Geneva" as
// "Genève"); the country is the English name of i18n-iso-countries, with its code beside it so
// that it can be shown in the user's language. Airports and stations get the town they serve
// or stand in, spelled as GeoNames spells it when a town of that name lies within 100 km.
class NVXPlaceAddressBuilder {
 public:
  struct Address {
    std::string text;
    std::string countryCode;
  };

  // `alternateNames` by geonameid, as NVXGeoNamesAlternateNamesReader read them; `admin1Names`
  // by "<country>.<admin1>". All must outlive the builder.
  NVXPlaceAddressBuilder(const std::vector<NVXGeoNamesCity>& cities,
                         const std::unordered_map<int64_t, std::vector<std::string>>& alternateNames,
                         const std::map<std::string, std::string>& admin1Names,
                         NVXCountryNames& countries);

  Address addressForCity(std::size_t cityIndex);
  // A place serving or standing in `town` (as the data writes it, maybe empty), in `country`
  // (an English name, maybe empty), at the coordinate; `street` goes first when there is one.
  // The town stays even when the place is named after it (the airport "Zurich").
  Address addressForPlace(const std::string& street,
                          const std::string& town, const std::string& country, double latitude,
                          double longitude);

  // "a, b, c" of the parts that are not empty, leaving out those that fold (NVXSearchText) to
  // the name or to a part already written, or that end in one or it in them ("Berlin" after
  // "10557 Berlin", "State of Berlin" after "Berlin").
  static std::string joinedParts(const std::string& name, const std::vector<std::string>& parts);

 private:
  // The index of the most populous town of that folded name within `kilometres`, or npos.
  std::size_t townNamed(const std::string& folded, double latitude, double longitude,
                        double kilometres) const;
  // The nearest town that is not a district within `kilometres`, or npos.
  std::size_t nearestTown(double latitude, double longitude, double kilometres) const;
  // The division's name as the data spells its towns.
  std::string divisionNameOf(const NVXGeoNamesCity& city);

  const std::vector<NVXGeoNamesCity>& cities_;
  const std::unordered_map<int64_t, std::vector<std::string>>& alternateNames_;
  const std::map<std::string, std::string>& admin1Names_;
  NVXCountryNames& countries_;
  std::vector<std::string> foldedNames_;
  std::unordered_multimap<std::string, std::size_t> townsByFoldedName_;
  // "<country>|<admin1>|<municipality>" -> its most populous town that is not a district.
  std::unordered_map<std::string, std::size_t> seatOfMunicipality_;
  std::map<std::string, std::string> divisionNames_;
  // "<country>.<admin1>" -> its seats and capitals (PPLA, PPLC).
  std::unordered_map<std::string, std::vector<std::size_t>> seatsOfDivision_;
  // Towns by 1-degree cell, for the nearest.
  std::unordered_map<int64_t, std::vector<std::size_t>> townsByCell_;
};
