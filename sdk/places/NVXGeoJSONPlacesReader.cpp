/*
 * Turns GeoJSON into place rows while the JSON is still being parsed. The parser callback follows
 * the top-level keys to know when it is inside the features array, and hands each completed object
 * there to handle, which numbers it, has recordForFeature build a record or a reason for
 * rejection, and passes the row to the caller's handler. A bad feature costs only its own row,
 * while broken JSON or a wrong root fails the call, though rows already handed on stay with the
 * handler. A handler that returns false ends the import, which still counts as success.
 */
#include "sdk/places/NVXGeoJSONPlacesReader.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "sdk/places/NVXPlaceCategories.h"

using nlohmann::json;

namespace {

constexpr std::size_t kProgressEveryFeatures = 1000;
// More people than live on Earth: a population beyond it is a mistake in the file.
constexpr int64_t kMaxPopulation = 10'000'000'000;

// The population as a whole number of people, or the reason it is none. The range is checked
// before any conversion: a number beyond int64_t (1e30) must not reach a cast.
std::string populationFrom(const json& value, int64_t* population) {
  if (!value.is_number()) return "its population is not a number of people";
  bool inRange;
  // Unsigned is tested first because is_number_integer() is also true for unsigned values:
  // 18446744073709551615 read as int64_t could come out as -1. Negative integers such as -5 reach
  // the second branch and fail there.
  if (value.is_number_unsigned())
    inRange = value.get<uint64_t>() <= static_cast<uint64_t>(kMaxPopulation);
  else if (value.is_number_integer())
    inRange = value.get<int64_t>() >= 0 && value.get<int64_t>() <= kMaxPopulation;
  else
    inRange =
        value.get<double>() >= 0 && value.get<double>() <= static_cast<double>(kMaxPopulation);
  if (!inRange)
    return "its population " + value.dump() + " is out of range (0 to " +
           std::to_string(kMaxPopulation) + ")";
  *population =
      value.is_number_float() ? static_cast<int64_t>(value.get<double>()) : value.get<int64_t>();
  // An empty text means success. A fraction is cut off, not rounded: 12.7 gives 12.
  return {};
}

const json* member(const json& object, const char* key) {
  // A JSON null counts as an absent member, so callers need only one check. The pointer leads into
  // the object and lives no longer than it does.
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::string idText(const json& id) {
  if (id.is_string()) return id.get<std::string>();
  // The number 12 gives "12". A fraction, a boolean or any other kind gives an empty text, which
  // the caller treats as no id.
  if (id.is_number_integer()) return id.dump();
  return {};
}

// What a person needs of the parser's message: where the JSON went wrong and how, or that the
// file ends before its JSON does (a file cut short), without the library's own wording
// ("[json.exception.parse_error.101] parse error at line 3, column 27: syntax error while
// parsing object - unexpected end of input; expected string literal").
std::string parseErrorText(const json::parse_error& failure) {
  std::string message = failure.what();
  std::string where;
  if (std::size_t at = message.find(" at line "); at != std::string::npos)
    where = message.substr(at + 4, message.find(':', at) - at - 4);
  bool ended = message.find("unexpected end of input") != std::string::npos;
  if (ended && where == "line 1, column 1") return "the file is empty, not JSON";
  if (ended)
    return "the file ends before its JSON does" + (where.empty() ? "" : " (" + where + ")") +
           ": it may have been cut short";
  std::string how;
  // The useful part follows " - ": from "syntax error while parsing value - invalid literal; last
  // read: 'nu'" this keeps "invalid literal". Without a "; last read" the text is kept to its end.
  if (std::size_t dash = message.find(" - "); dash != std::string::npos) {
    how = message.substr(dash + 3);
    how = how.substr(0, how.find("; last read"));
  }
  return "the file is not valid JSON" + (where.empty() ? "" : " at " + where) +
         (how.empty() ? "" : ": " + how);
}

// The feature's place, or the reason it is none.
std::string recordForFeature(const json& feature, const NVXUserPlacesImportOptions& options,
                             NVXPlaceRecord* record) {
  // Returns an empty text on success. The record is filled step by step, so after a rejection it
  // may be half filled and the caller must not use it.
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
  // GeoJSON puts longitude first, the coordinate latitude first: [8.54, 47.37] becomes {47.37,
  // 8.54}. Further numbers, such as an altitude, are ignored.
  record->coordinate = {(*position)[1].get<double>(), (*position)[0].get<double>()};

  // Stands in for missing properties, so the lookups below need no null check. It is static
  // because properties is a reference and must not outlive what it refers to.
  static const json kNone = json::object();
  const json* found = member(feature, "properties");
  const json& properties = found && found->is_object() ? *found : kNone;
  // A value that is not text counts as absent, so a feature whose name is the number 5 is rejected
  // as having no name.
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
    // The feature's own id comes first; if it is missing or of an unusable kind, the "id" property
    // is tried. With source "shops" and id 12 the place ID is "shops:12", which keeps equal ids
    // from different sources apart. With neither, the ID is generated from source, name and
    // coordinate.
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
    if (!NVXIsPlaceCategoryName(category)) return NVXUnknownCategoryReason(category);
    // The category's types go in first, and the loop below adds only names not yet present, so a
    // type given both ways appears once.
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
    if (std::string reason = populationFrom(*population, &record->population); !reason.empty())
      return reason;
  }
  record->radiusMetres = options.defaultRadiusMetres;
  if (const json* radius = member(properties, "radius")) {
    if (!radius->is_number()) return "its radius is not a number";
    record->radiusMetres = radius->get<double>();
  }
  record->htmlAttributions = options.htmlAttributions;
  if (const json* attributions = member(properties, "htmlAttributions")) {
    if (!attributions->is_array()) return "its htmlAttributions are not an array";
    // The feature's own list replaces the one from the options instead of adding to it; even an
    // empty array does so and leaves no attributions.
    record->htmlAttributions.clear();
    for (const auto& entry : *attributions) {
      if (!entry.is_string()) return "its htmlAttributions are not all text";
      record->htmlAttributions.push_back(entry.get<std::string>());
    }
  }
  // Runs last, when all fields are set, so values taken from the options, such as the default
  // radius, are checked as well.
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
    // A row carries either a record or a rejection; the half-filled record of a rejected feature
    // is left behind.
    if (row.rejection.empty()) row.record = std::move(record);
    if (!rows(std::move(row))) stopped = true;
    if (progress && featureNumber % kProgressEveryFeatures == 0) {
      auto position = input.tellg();
      // tellg() gives -1 once the stream has failed, which would turn into a huge number as
      // uint64_t; 0 is reported instead.
      progress(position < 0 ? 0 : static_cast<uint64_t>(position), totalBytes);
    }
  };

  // Each feature of the collection is handed on and dropped as soon as it is parsed.
  json::parser_callback_t callback = [&](int depth, json::parse_event_t event, json& parsed) {
    // The callback cannot halt the parser, so after a stop it refuses everything: the rest of the
    // input is still read, but nothing is kept or handed on.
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
        // The root object is at depth 0, its members at depth 1 and the elements of the features
        // array at depth 2. A feature's geometry and properties end at depth 3 or deeper and so
        // stay part of it. Returning false makes the parser discard the feature that was just
        // handled.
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
  } catch (const json::parse_error& failure) {
    // A handler that stopped the import has what it wanted, so broken JSON further on is no
    // failure.
    if (stopped) return true;
    *error = parseErrorText(failure);
    // parse_error derives from json::exception, so its handler has to come first. The general one
    // catches the rest, such as the out_of_range raised for a number like 1e400.
    return false;
  } catch (const json::exception& failure) {
    if (stopped) return true;
    *error = std::string("the file is not valid JSON: ") + failure.what();
    return false;
  }
  // This must precede the checks of the root: after a stop the callback has refused the root too,
  // and document no longer shows what the file held.
  if (stopped) return true;
  if (!document.is_object()) {
    *error = "the file is not a GeoJSON object";
    return false;
  }
  // The type may be any JSON value; only the text "Feature" makes the root a single feature.
  if (const json* type = member(document, "type"); type && *type == "Feature") {
    // A single Feature is not inside a features array, so the callback has not handled it; it is
    // still whole in document and becomes feature 1.
    handle(document);
  } else if (!rootIsFeatureCollection) {
    *error = "the file is neither a GeoJSON FeatureCollection nor a Feature";
    return false;
  } else if (featureNumber == 0 && document.contains("features") &&
             !document["features"].is_array()) {
    *error = "the FeatureCollection's features are not an array";
    return false;
  }
  // Reports completion even for files with fewer features than one progress step; a stopped or
  // failed import does not get here.
  if (progress) progress(totalBytes, totalBytes);
  return true;
}
