// A places database file of any bytes: opening it must give a database or an error, never a
// crash, and an opened one must answer a snap, a text search and an area query.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzTemporaryFile.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXPlacesDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzTemporaryFile file("places.db");
  // Removed at exit too: the index file an opened database writes beside it.
  static FuzzTemporaryFile indexFile("places.db.index");
  std::shared_ptr<const NSError> error;
  auto database =
      NVXPlacesDatabase::openWithPathBusyTimeoutError(file.write(data, size), 0, &error);
  if (!database) return 0;
  database->snapToLocation({47.37, 8.54});
  database->currentPlaceWithLocation({-16.8, -179.99});
  auto bounds = NVXCoordinateBounds::initWithCoordinateCoordinate({47, 8}, {48, 9});
  database->autocompleteQueryBoundsError("z", bounds, &error);
  std::vector<uint32_t> indices;
  database->placesInBoundsLimitInto(*bounds, 50, indices);
  database->reloadIfChangedError(&error);
  return 0;
}
