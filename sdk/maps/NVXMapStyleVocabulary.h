#pragma once

#include <string>
#include <vector>

// The names of the map style language: the map's feature types and the element types of a
// feature, each a dotted hierarchy ("poi.business" is a kind of "poi"; "all" covers
// everything).
class NVXMapStyleVocabulary {
 public:
  static const std::vector<std::string>& featureTypes();
  static const std::vector<std::string>& elementTypes();
  static bool isFeatureType(const std::string& name);
  static bool isElementType(const std::string& name);

  // Whether a rule written for `ruleName` applies to `name`: the same name, a descendant of
  // it, or any name when the rule says "all".
  static bool covers(const std::string& ruleName, const std::string& name);
};
