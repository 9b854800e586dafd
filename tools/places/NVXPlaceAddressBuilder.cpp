/*
 * Builds address lines for cities and for places at a coordinate from a table of GeoNames cities.
 * The constructor indexes the table by folded name, division seat, municipality and one-degree
 * cell, and the lookups return positions in that table, so it must not be reordered or resized
 * while the builder lives. Both address methods collect candidate parts, from street or parent
 * town out to the country, and leave it to joinedParts to drop empty and repeated ones. Division
 * names are worked out on demand and cached, which is why the address methods are not const.
 */
#include "tools/places/NVXPlaceAddressBuilder.h"

#include <cmath>
#include <numbers>

#include "sdk/places/NVXSearchText.h"

namespace {

std::string folded(const std::string& text) {
  return NVXSearchText::fromText(text).folded;
}

// The folded part without a leading postcode ("10557 berlin" -> "berlin").
std::string withoutPostcode(std::string part) {
  std::size_t space = part.find(' ');
  // True when only digits and hyphens stand before the first space. "10557 berlin" has its space
  // at 5 and its first other character at 5 too, so it is cut; a part without a space stays whole.
  bool digits = space != std::string::npos && space > 0 &&
                part.find_first_not_of("0123456789-") >= space;
  return digits ? part.substr(space + 1) : part;
}

// A district of a town (GeoNames "section of populated place").
bool isDistrict(const NVXGeoNamesCity& city) {
  return city.featureCode == "PPLX";
}

bool isDivisionSeat(const NVXGeoNamesCity& city) {
  return city.featureCode == "PPLA" || city.featureCode == "PPLC";
}

double kilometresBetween(double latitude1, double longitude1, double latitude2,
                         double longitude2) {
  constexpr double kRadians = std::numbers::pi / 180;
  // Wraps the longitude difference into -180 to 180, so 179.5 and -179.5 lie 1 degree apart, not
  // 359. The cosine of the mean latitude then shrinks it to its true width, a flat approximation
  // that suits the short distances compared here.
  double x = std::remainder(longitude2 - longitude1, 360.0) * kRadians *
             std::cos((latitude1 + latitude2) / 2 * kRadians);
  double y = (latitude2 - latitude1) * kRadians;
  return 6371 * std::sqrt(x * x + y * y);
}

int64_t cellOf(double latitude, double longitude) {
  // Row times 1000 plus column: 47.4, 8.5 gives 137 and 188, so 137188. Columns run from 0 to 360
  // for valid longitudes and cannot spill into the next row.
  return int64_t(std::floor(latitude + 90)) * 1000 + int64_t(std::floor(longitude + 180));
}

}  // namespace

NVXPlaceAddressBuilder::NVXPlaceAddressBuilder(
    const std::vector<NVXGeoNamesCity>& cities,
    const std::unordered_map<int64_t, std::vector<std::string>>& alternateNames,
    const std::map<std::string, std::string>& admin1Names, NVXCountryNames& countries)
    : cities_(cities),
      alternateNames_(alternateNames),
      admin1Names_(admin1Names),
      countries_(countries) {
  foldedNames_.reserve(cities.size());
  for (std::size_t i = 0; i < cities.size(); ++i) {
    const NVXGeoNamesCity& city = cities[i];
    foldedNames_.push_back(folded(city.name));
    townsByFoldedName_.emplace(foldedNames_.back(), i);
    if (isDivisionSeat(city))
      seatsOfDivision_[city.countryCode + "." + city.admin1Code].push_back(i);
    // Districts are left out from here on, so they can be neither the nearest town nor a
    // municipality's seat. They are already in the name index, so a search by name can still
    // return one.
    if (isDistrict(city)) continue;
    townsByCell_[cellOf(city.latitude, city.longitude)].push_back(i);
    if (city.municipalityCode.empty()) continue;
    std::string key = city.countryCode + "|" + city.admin1Code + "|" + city.municipalityCode;
    auto [seat, isNew] = seatOfMunicipality_.emplace(key, i);
    // The comparison is strict, so of two equally populous towns the earlier in the table stays
    // the seat.
    if (!isNew && cities[seat->second].population < city.population) seat->second = i;
  }
}

std::string NVXPlaceAddressBuilder::joinedParts(const std::string& name,
                                                const std::vector<std::string>& parts) {
  // The place's own name counts as already written, so a part repeating it is dropped. An empty
  // name blocks nothing.
  std::vector<std::string> written = {folded(name)};
  std::string address;
  for (const auto& part : parts) {
    std::string foldedPart = withoutPostcode(folded(part));
    if (foldedPart.empty()) continue;
    bool repeats = false;
    // The space in front makes the match end on whole words: "burg" does not repeat "oldenburg",
    // but "state of berlin" repeats "berlin". The test runs both ways, because either the longer
    // or the shorter form may come first.
    for (const auto& earlier : written)
      repeats = repeats || earlier == foldedPart || earlier.ends_with(" " + foldedPart) ||
                foldedPart.ends_with(" " + earlier);
    if (repeats) continue;
    written.push_back(foldedPart);
    // The part goes out as it was given, postcode included; the folded form serves only for
    // comparing.
    address += (address.empty() ? "" : ", ") + part;
  }
  return address;
}

std::string NVXPlaceAddressBuilder::divisionNameOf(const NVXGeoNamesCity& city) {
  std::string key = city.countryCode + "." + city.admin1Code;
  if (auto known = divisionNames_.find(key); known != divisionNames_.end()) return known->second;
  std::string name;
  if (auto division = admin1Names_.find(key); division != admin1Names_.end()) {
    name = division->second;
    std::string wanted = folded(name);
    const NVXGeoNamesCity* best = nullptr;
    // A town of the division spelled the same way but for accents and case.
    auto [from, to] = townsByFoldedName_.equal_range(wanted);
    for (auto it = from; it != to; ++it) {
      const NVXGeoNamesCity& town = cities_[it->second];
      // The name index spans the whole table, so namesakes in other countries and divisions must
      // be passed over.
      if (town.countryCode != city.countryCode || town.admin1Code != city.admin1Code) continue;
      if (!best || town.population > best->population) best = &town;
    }
    // Or its seat, when the division's name is one of the seat's other names.
    if (!best) {
      auto seats = seatsOfDivision_.find(key);
      // Both branches yield a vector by value, and the loop keeps that temporary alive, so a
      // division without seats simply gives no rounds.
      for (std::size_t seat : seats == seatsOfDivision_.end() ? std::vector<std::size_t>()
                                                              : seats->second) {
        const NVXGeoNamesCity& town = cities_[seat];
        auto names = alternateNames_.find(town.geonameID);
        if (names == alternateNames_.end()) continue;
        for (const auto& other : names->second) {
          if (folded(other) != wanted) continue;
          if (!best || town.population > best->population) best = &town;
          break;
        }
      }
    }
    if (best) name = best->name;
  }
  // An unknown division is cached as an empty name, which joinedParts later drops.
  return divisionNames_.emplace(key, name).first->second;
}

NVXPlaceAddressBuilder::Address NVXPlaceAddressBuilder::addressForCity(std::size_t cityIndex) {
  // The index is not checked; it must be a valid position in the table given to the constructor.
  const NVXGeoNamesCity& city = cities_[cityIndex];
  std::string parent;
  if (isDistrict(city) && !city.municipalityCode.empty()) {
    auto seat = seatOfMunicipality_.find(city.countryCode + "|" + city.admin1Code + "|" +
                                         city.municipalityCode);
    if (seat != seatOfMunicipality_.end()) parent = cities_[seat->second].name;
  }
  return {joinedParts(city.name, {parent, divisionNameOf(city),
                                  countries_.englishNameForCode(city.countryCode)}),
          city.countryCode};
}

std::size_t NVXPlaceAddressBuilder::townNamed(const std::string& foldedName, double latitude,
                                              double longitude, double kilometres) const {
  std::size_t best = std::string::npos;
  auto [from, to] = townsByFoldedName_.equal_range(foldedName);
  for (auto it = from; it != to; ++it) {
    const NVXGeoNamesCity& town = cities_[it->second];
    // The distance limit keeps a more populous namesake far away from winning over the town
    // nearby.
    if (kilometresBetween(latitude, longitude, town.latitude, town.longitude) > kilometres)
      continue;
    if (best == std::string::npos || town.population > cities_[best].population) best = it->second;
  }
  return best;
}

std::size_t NVXPlaceAddressBuilder::nearestTown(double latitude, double longitude,
                                                double kilometres) const {
  std::size_t best = std::string::npos;
  // Starts as the limit and shrinks with each hit, so one variable serves as both cutoff and best
  // so far. A town exactly at the limit still counts.
  double bestDistance = kilometres;
  // Neighbouring cells are searched too, since a town just across a cell's edge may be nearer than
  // one inside it.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      auto cell = townsByCell_.find(cellOf(latitude + dy, longitude + dx));
      if (cell == townsByCell_.end()) continue;
      for (std::size_t index : cell->second) {
        double distance = kilometresBetween(latitude, longitude, cities_[index].latitude,
                                            cities_[index].longitude);
        if (distance <= bestDistance) {
          best = index;
          bestDistance = distance;
        }
      }
    }
  }
  return best;
}

NVXPlaceAddressBuilder::Address NVXPlaceAddressBuilder::addressForPlace(
    const std::string& street, const std::string& town,
    const std::string& country, double latitude, double longitude) {
  constexpr double kServedTownKilometres = 100;
  constexpr double kNearestTownKilometres = 10;
  // The town as the data writes it may lead a postcode ("93326 Abensberg"): look the town up
  // by its last words too.
  std::size_t found = std::string::npos;
  if (!town.empty()) {
    found = townNamed(folded(town), latitude, longitude, kServedTownKilometres);
    std::size_t space = town.find(' ');
    if (found == std::string::npos && space != std::string::npos)
      found = townNamed(folded(town.substr(space + 1)), latitude, longitude,
                        kServedTownKilometres);
  }
  std::string townText = town;
  // A one-word town takes the table's spelling. With a space the text stays as written, so "93326
  // Abensberg" keeps its postcode even though the town was found by its last word.
  if (found != std::string::npos && town.find(' ') == std::string::npos) townText = cities_[found].name;
  if (found == std::string::npos && town.empty()) {
    found = nearestTown(latitude, longitude, kNearestTownKilometres);
    if (found != std::string::npos) townText = cities_[found].name;
  }
  // A town found in the table decides the country, even against the `country` passed in; that name
  // is consulted only when no town was found.
  std::string code = found != std::string::npos ? cities_[found].countryCode
                                                : countries_.codeForEnglishName(country);
  // Without a code the country's name is shown as it came, and the returned code stays empty.
  std::string countryText = code.empty() ? country : countries_.englishNameForCode(code);
  std::string division = found != std::string::npos ? divisionNameOf(cities_[found]) : "";
  return {joinedParts("", {street, townText, division, countryText}), code};
}
