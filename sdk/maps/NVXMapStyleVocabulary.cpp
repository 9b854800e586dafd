/*
 * Holds the names a style may use and decides when a rule's name applies to a more specific one.
 * The dots in the names form a hierarchy that covers reads directly from the text, so a new name
 * needs only an entry in its list. The parser checks names here, and style lookups match with
 * covers.
 */
#include "sdk/maps/NVXMapStyleVocabulary.h"

#include <algorithm>

const std::vector<std::string>& NVXMapStyleVocabulary::featureTypes() {
  // Built once, on the first call, and kept for the life of the program, so the returned reference
  // stays valid.
  static const std::vector<std::string> names = {
      "all",
      "administrative",
      "administrative.country",
      "administrative.land_parcel",
      "administrative.locality",
      "administrative.neighborhood",
      "administrative.province",
      "landscape",
      "landscape.man_made",
      "landscape.natural",
      "landscape.natural.landcover",
      "landscape.natural.terrain",
      "poi",
      "poi.attraction",
      "poi.business",
      "poi.government",
      "poi.medical",
      "poi.park",
      "poi.place_of_worship",
      "poi.school",
      "poi.sports_complex",
      "road",
      "road.arterial",
      "road.highway",
      "road.highway.controlled_access",
      "road.local",
      "transit",
      "transit.line",
      "transit.station",
      "transit.station.airport",
      "transit.station.bus",
      "transit.station.rail",
      "water",
  };
  return names;
}

const std::vector<std::string>& NVXMapStyleVocabulary::elementTypes() {
  static const std::vector<std::string> names = {
      "all",         "geometry",    "geometry.fill",    "geometry.stroke",    "labels",
      "labels.icon", "labels.text", "labels.text.fill", "labels.text.stroke",
  };
  return names;
}

bool NVXMapStyleVocabulary::isFeatureType(const std::string& name) {
  const auto& names = featureTypes();
  // An exact match, with case counting: "Road" is unknown.
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool NVXMapStyleVocabulary::isElementType(const std::string& name) {
  const auto& names = elementTypes();
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool NVXMapStyleVocabulary::covers(const std::string& ruleName, const std::string& name) {
  if (ruleName == "all" || ruleName == name) return true;
  // The dot keeps the match to whole parts of a name: "road" covers "road.highway" but would not
  // cover "roadside". It works downwards only, so "road.highway" does not cover "road".
  return name.size() > ruleName.size() && name.compare(0, ruleName.size(), ruleName) == 0 &&
         name[ruleName.size()] == '.';
}
