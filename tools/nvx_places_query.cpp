// Queries a places database and prints JSON.
//
//   nvx_places_query [--db <database>] [--geojson] [--limit <n>] <query>...
//   queries:
//     near <latitude> <longitude>                the snap-to-place answer at the point: the
//                                                focused place and the places nearest first
//     search <text> [--bounds <s>,<w>,<n>,<e>]   the text search answer, places inside the
//                                                bounds first (the corners' rectangle the
//                                                shorter way round: 170 to -170 crosses
//                                                the antimeridian)
//
// --limit caps the places of the queries after it (at most 20). Without --db the database is found
// as the service finds it (NVX_PLACES_DATABASE, the install prefix, the source tree's
// .data/places.db). One query prints one JSON object, several print an array. --geojson prints
// every place found instead, once each and in the database's order, as a GeoJSON FeatureCollection
// that nvx_places_import user reads back (the test fixtures are made so).
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/NSBundle.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXInMemoryPlacesBackend.h"
#include "sdk/places/NVXPlaceStore.h"
#include "sdk/places/NVXPlacesDatabase.h"
#include "sdk/places/NVXPlacesDatabaseLocator.h"
#include "sdk/places/NVXSDKName.h"
#include "sdk/places/NVXSQLiteDatabase.h"
#include "sdk/places/NVXSQLiteStatement.h"
#include "sdk/places/NVXUserPlacesImportTypes.h"

using nlohmann::ordered_json;

namespace {

int usage() {
  std::fputs(
      "usage: nvx_places_query [--db <database>] [--limit <n>] [--geojson] <query>...\n"
      "  near <latitude> <longitude>\n"
      "  search <text> [--bounds <south>,<west>,<north>,<east>]\n",
      stderr);
  return 2;
}

ordered_json placeJSON(const NVXPlace& place) {
  ordered_json json;
  json["placeID"] = place.placeID();
  json["name"] = place.name();
  json["formattedAddress"] =
      place.formattedAddress() ? ordered_json(*place.formattedAddress()) : ordered_json(nullptr);
  json["coordinate"] = {{"latitude", place.coordinate().latitude},
                        {"longitude", place.coordinate().longitude}};
  json["types"] = place.types();
  json["htmlAttributions"] = place.htmlAttributions();
  return json;
}

std::shared_ptr<NVXCoordinateBounds> parseBounds(const std::string& text) {
  double values[4];
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    std::size_t comma = text.find(',', start);
    if ((i < 3) == (comma == std::string::npos)) return nullptr;
    if (!NVXParseDecimal(std::string_view(text).substr(start, comma - start), &values[i]))
      return nullptr;
    start = comma + 1;
  }
  // The corners' rectangle the shorter way round, as a map's visible region is.
  auto bounds = NVXCoordinateBounds::initWithCoordinateCoordinate({values[0], values[1]},
                                                                  {values[2], values[3]});
  return bounds->isValid() ? bounds : nullptr;
}

struct Query {
  std::size_t limit;
  bool near = false;
  CLLocationCoordinate2D coordinate;
  std::string text;
  std::shared_ptr<NVXCoordinateBounds> bounds;
};

// GeoJSON of the places at the store positions, with the population and radius the importer
// needs to rebuild them.
ordered_json featureCollection(const NVXPlacesDatabase& database,
                               const std::set<std::size_t>& positions) {
  NVXSQLiteStatus status;
  auto connection = NVXSQLiteDatabase::openWithPathAccess(
      database.path(), NVXSQLiteDatabase::Access::ReadOnly, &status);
  auto population = connection ? connection->prepareStatement(
                                     "SELECT population FROM places WHERE place_id = ?1", &status)
                               : nullptr;
  ordered_json features = ordered_json::array();
  for (std::size_t position : positions) {
    auto place = database.store().placeAt(position);
    ordered_json properties;
    properties["placeID"] = place->placeID();
    properties["name"] = place->name();
    if (place->formattedAddress()) properties["formattedAddress"] = *place->formattedAddress();
    properties["types"] = place->types();
    if (population) {
      population->bindText(1, place->placeID());
      if (population->step() && population->int64At(0) > 0)
        properties["population"] = population->int64At(0);
      population->reset();
    }
    properties["radius"] = database.store().radiusMetresAt(position);
    properties["htmlAttributions"] = place->htmlAttributions();
    features.push_back(
        {{"type", "Feature"},
         {"geometry",
          {{"type", "Point"},
           {"coordinates", {place->coordinate().longitude, place->coordinate().latitude}}}},
         {"properties", properties}});
  }
  return {{"type", "FeatureCollection"}, {"features", features}};
}

}  // namespace

int main(int argc, char** argv) {
  std::string databasePath;
  std::size_t limit = NVXPlacesDatabase::kMaxResults;
  bool geojson = false;
  std::vector<Query> queries;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    int left = argc - i - 1;
    if (argument == "--db" && left >= 1) {
      databasePath = argv[++i];
    } else if (argument == "--limit" && left >= 1) {
      limit = std::strtoul(argv[++i], nullptr, 10);
    } else if (argument == "--geojson") {
      geojson = true;
    } else if (argument == "near" && left >= 2) {
      Query query;
      query.limit = limit;
      query.near = true;
      if (!NVXParseDecimal(argv[i + 1], &query.coordinate.latitude) ||
          !NVXParseDecimal(argv[i + 2], &query.coordinate.longitude) ||
          !CLLocationCoordinate2DIsValid(query.coordinate))
        return usage();
      i += 2;
      queries.push_back(query);
    } else if (argument == "search" && left >= 1) {
      Query query;
      query.limit = limit;
      query.text = argv[++i];
      queries.push_back(query);
    } else if (argument == "--bounds" && left >= 1 && !queries.empty() && !queries.back().near) {
      queries.back().bounds = parseBounds(argv[++i]);
      if (!queries.back().bounds) return usage();
    } else {
      return usage();
    }
  }
  if (queries.empty()) return usage();
  if (databasePath.empty()) {
    auto paths = NVXPlacesDatabaseLocator::searchPathsForLibraryBundleProductName(
        NSBundle::bundleForClass<NVXPlace>(), NVXLocaraSDKName());
    databasePath = NVXPlacesDatabaseLocator::firstDatabaseInPaths(paths);
    if (databasePath.empty()) {
      std::fputs(
          "nvx_places_query: no places database found (run tools/setup-data.sh or give "
          "--db)\n",
          stderr);
      return 1;
    }
  }

  std::shared_ptr<const NSError> error;
  auto database = NVXPlacesDatabase::openWithPathBusyTimeoutError(
      databasePath, NVXPlacesDatabase::kDefaultBusyTimeoutMilliseconds, &error);
  if (!database) {
    std::fprintf(stderr, "nvx_places_query: %s\n", error->localizedDescription().c_str());
    return 1;
  }

  ordered_json answers = ordered_json::array();
  std::set<std::size_t> found;
  for (const auto& query : queries) {
    ordered_json answer;
    if (query.near) {
      NVXPlacesDatabase::Snap snap;
      database->snapToLocationInto(query.coordinate, snap);
      answer["near"] = {{"latitude", query.coordinate.latitude},
                        {"longitude", query.coordinate.longitude}};
      answer["focusedPlace"] =
          snap.focused ? placeJSON(*database->store().placeAt(*snap.focused))
                       : placeJSON(*NVXInMemoryPlacesBackend::placeForCoordinate(query.coordinate));
      answer["focusedPlaceIsTheSpot"] = !snap.focused;
      ordered_json places = ordered_json::array();
      for (std::size_t i = 0; i < snap.nearest.size() && i < query.limit; ++i) {
        ordered_json place = placeJSON(*database->store().placeAt(snap.nearest[i].index));
        place["distanceMetres"] = snap.nearest[i].metres;
        places.push_back(place);
        found.insert(snap.nearest[i].index);
      }
      answer["places"] = places;
    } else {
      std::vector<std::size_t> indices;
      if (!database->matchingPlacesForQueryBoundsError(query.text, query.bounds, &indices,
                                                       &error)) {
        std::fprintf(stderr, "nvx_places_query: %s\n", error->localizedDescription().c_str());
        return 1;
      }
      answer["search"] = query.text;
      if (query.bounds)
        answer["bounds"] = {{"south", query.bounds->southWest().latitude},
                            {"west", query.bounds->southWest().longitude},
                            {"north", query.bounds->northEast().latitude},
                            {"east", query.bounds->northEast().longitude}};
      ordered_json places = ordered_json::array();
      for (std::size_t i = 0; i < indices.size() && i < query.limit; ++i) {
        ordered_json place = placeJSON(*database->store().placeAt(indices[i]));
        if (query.bounds)
          place["insideBounds"] =
              query.bounds->containsCoordinate(database->store().coordinates()[indices[i]]);
        places.push_back(place);
        found.insert(indices[i]);
      }
      answer["places"] = places;
    }
    answers.push_back(answer);
  }
  if (geojson)
    std::puts(featureCollection(*database, found).dump(1).c_str());
  else
    std::puts((answers.size() == 1 ? answers[0] : answers).dump(2).c_str());
  return 0;
}
