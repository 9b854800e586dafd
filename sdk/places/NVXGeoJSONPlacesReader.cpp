#include "sdk/places/NVXGeoJSONPlacesReader.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "sdk/places/NVXPlaceCategories.h"

using nlohmann::json;

namespace {

constexpr std::size_t kProgressEveryFeatures = 1000;

const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::string idText(const json& id) {
  if (id.is_string()) return id.get<std::string>();
  if (id.is_number_integer()) return id.dump();
  return {};
}

// The feature's place, or the reason it is none.
std::string recordForFeature(const json& feature, const NVXUserPlacesImportOptions& options,
                             NVXPlaceRecord* record) {
  const json* type = member(feature, "type");
  if (!type || *type != "Feature") return "it is not a Feature";
  const json* geometry = member(feature, "geometry");
  const json* geometryType = geometry ? member(*geometry, "type") : nullptr;
  if (!geometryType || *geometryType != "Point")
    return "its geometry is " +
           (geometryType && geometryType->is_string() ? geometryType->get<std::string>()
                                                      : std::string("missing")) +
           ", not a Point";
  const json* position = member(*geometry, "coordinates");
  if (!position || !position->is_array() || position->size() < 2 || !(*position)[0].is_number() ||
      !(*position)[1].is_number())
    return "its Point has no [longitude, latitude]";
  record->coordinate = {(*position)[1].get<double>(), (*position)[0].get<double>()};

  static const json kNone = json::object();
  const json* found = member(feature, "properties");
  const json& properties = found && found->is_object() ? *found : kNone;
  auto text = [&](const char* key) -> std::string {
    const json* value = member(properties, key);
    return value && value->is_string() ? std::string(NVXTrimmedText(value->get<std::string>()))
                                       : std::string();
  };
  record->name = text("name");
  if (record->name.empty()) return "it has no name";

  if (std::string placeID = text("placeID"); !placeID.empty()) {
    record->placeID = placeID;
  } else {
    std::string id = member(feature, "id") ? idText(*member(feature, "id")) : std::string();
    if (id.empty() && member(properties, "id")) id = idText(*member(properties, "id"));
    record->placeID =
        id.empty() ? NVXGeneratedPlaceIDForRow(options.source, record->name, record->coordinate)
                   : options.source + ":" + id;
  }
  std::string address = text("formattedAddress");
  if (address.empty()) address = text("address");
  if (!address.empty()) record->formattedAddress = address;

  if (std::string category = text("category"); !category.empty()) {
    if (!NVXIsPlaceCategoryName(category))
      return "\"" + category +
             "\" is not a category (one of airport, atm, bank, ... see "
             "NVXPlaceCategoryNames)";
    record->types = NVXTypesForPlaceCategory(category);
  }
  if (const json* types = member(properties, "types")) {
    if (!types->is_array()) return "its types are not an array";
    for (const auto& entry : *types) {
      if (!entry.is_string()) return "its types are not all text";
      std::string name = entry.get<std::string>();
      if (std::find(record->types.begin(), record->types.end(), name) == record->types.end())
        record->types.push_back(std::move(name));
    }
  }
  if (const json* population = member(properties, "population")) {
    if (!population->is_number() || population->get<double>() < 0 ||
        !std::isfinite(population->get<double>()))
      return "its population is not a number of people";
    record->population = static_cast<int64_t>(population->get<double>());
  }
  record->radiusMetres = options.defaultRadiusMetres;
  if (const json* radius = member(properties, "radius")) {
    if (!radius->is_number()) return "its radius is not a number";
    record->radiusMetres = radius->get<double>();
  }
  record->htmlAttributions = options.htmlAttributions;
  if (const json* attributions = member(properties, "htmlAttributions")) {
    if (!attributions->is_array()) return "its htmlAttributions are not an array";
    record->htmlAttributions.clear();
    for (const auto& entry : *attributions) {
      if (!entry.is_string()) return "its htmlAttributions are not all text";
      record->htmlAttributions.push_back(entry.get<std::string>());
    }
  }
  return NVXPlaceRecordValidationError(*record);
}

}  // namespace

bool NVXGeoJSONPlacesReader::readStreamSizeOptionsRowsProgressError(
    std::istream& input, uint64_t totalBytes, const NVXUserPlacesImportOptions& options,
    const NVXUserPlacesRowHandler& rows, const NVXUserPlacesProgressHandler& progress,
    std::string* error) {
  std::size_t featureNumber = 0;
  bool stopped = false;
  bool inFeatures = false;
  std::string keyAtTop;
  bool rootIsFeatureCollection = false;

  auto handle = [&](const json& feature) {
    ++featureNumber;
    NVXUserPlacesRow row;
    row.location = "feature " + std::to_string(featureNumber);
    NVXPlaceRecord record;
    row.rejection = recordForFeature(feature, options, &record);
    if (row.rejection.empty()) row.record = std::move(record);
    if (!rows(std::move(row))) stopped = true;
    if (progress && featureNumber % kProgressEveryFeatures == 0) {
      auto position = input.tellg();
      progress(position < 0 ? 0 : static_cast<uint64_t>(position), totalBytes);
    }
  };

  // Each feature of the collection is handed on and dropped as soon as it is parsed.
  json::parser_callback_t callback = [&](int depth, json::parse_event_t event, json& parsed) {
    if (stopped) return false;
    switch (event) {
      case json::parse_event_t::key:
        if (depth == 1) keyAtTop = parsed.get<std::string>();
        return true;
      case json::parse_event_t::value:
        if (depth == 1 && keyAtTop == "type" && parsed == "FeatureCollection")
          rootIsFeatureCollection = true;
        return true;
      case json::parse_event_t::array_start:
        if (depth == 1 && keyAtTop == "features") inFeatures = true;
        return true;
      case json::parse_event_t::array_end:
        if (depth == 1) inFeatures = false;
        return true;
      case json::parse_event_t::object_end:
        if (depth == 2 && inFeatures) {
          handle(parsed);
          return false;
        }
        return true;
      default:
        return true;
    }
  };
  json document;
  try {
    document = json::parse(input, callback, true);
  } catch (const json::exception& failure) {
    if (stopped) return true;
    *error = std::string("the file is not valid JSON: ") + failure.what();
    return false;
  }
  if (stopped) return true;
  if (!document.is_object()) {
    *error = "the file is not a GeoJSON object";
    return false;
  }
  // The type may be any JSON value; only the text "Feature" makes the root a single feature.
  if (const json* type = member(document, "type"); type && *type == "Feature") {
    handle(document);
  } else if (!rootIsFeatureCollection) {
    *error = "the file is neither a GeoJSON FeatureCollection nor a Feature";
    return false;
  } else if (featureNumber == 0 && document.contains("features") &&
             !document["features"].is_array()) {
    *error = "the FeatureCollection's features are not an array";
    return false;
  }
  if (progress) progress(totalBytes, totalBytes);
  return true;
}
