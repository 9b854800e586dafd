/*
 * Links the map's dots to the database file behind the picker: one function opens a query on that
 * file, the other wraps the query in a callback that turns the places of an area into dots.
 */
#include "demo/NVXDemoPlaceDots.h"

#include <algorithm>
#include <climits>

#include "sdk/places/NVXEmbeddedPlacesBackend.h"
#include "sdk/places/NVXPlacesAreaQuery.h"

std::shared_ptr<NVXPlacesAreaQuery> NVXDemoPlaceDots::areaQueryForBackend(
    const std::shared_ptr<NVXPlacesBackend>& backend, const Sink& log) {
  auto embedded = std::dynamic_pointer_cast<NVXEmbeddedPlacesBackend>(backend);
  if (!embedded) return nullptr;
  std::shared_ptr<const NSError> error;
  auto query = NVXPlacesAreaQuery::initWithDatabasePathError(embedded->databasePath(), &error);
  if (!query && log)
    log("the map shows no place dots: " +
        (error ? error->localizedDescription() : embedded->databasePath() + " cannot be read"));
  return query;
}

NVXPlaceDotProvider NVXDemoPlaceDots::providerForAreaQuery(
    std::shared_ptr<NVXPlacesAreaQuery> query) {
  if (!query) return {};
  // The callback owns the query and so keeps it alive; its second argument is not used.
  return [query = std::move(query)](const NVXCoordinateBounds& bounds, double) {
    auto places = query->placesInBoundsLimit(bounds, kPlacesPerArea);
    std::vector<NVXPlaceDot> dots;
    dots.reserve(places.size());
    // Ranks are unsigned but a dot holds an int, so a rank of 3000000000 is capped at INT_MAX
    // instead of turning negative.
    for (auto& place : places)
      dots.push_back({place.coordinate, std::move(place.name),
                      static_cast<int>(std::min<uint32_t>(place.prominenceRank, INT_MAX))});
    return dots;
  };
}
