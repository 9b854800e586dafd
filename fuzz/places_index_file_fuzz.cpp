// An index file beside a places database (NVXPlacesIndexFile) of any bytes. Fuzz builds skip
// its key and checksums, so the input reaches the checks of the readers: what they accept must
// answer a snap, an area query and its places' records without reading out of bounds.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzTemporaryFile.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXPlaceStore.h"
#include "sdk/places/NVXPlacesAreaIndex.h"
#include "sdk/places/NVXPlacesIndexFile.h"
#include "sdk/places/NVXPlacesSpatialIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzTemporaryFile file("places.db.index");
  auto opened = NVXPlacesIndexFile::openPathKey(file.write(data, size), 0);
  if (!opened) return 0;
  auto store = NVXPlaceStore::initWithIndexFile(*opened);
  auto index = NVXPlacesSpatialIndex::initWithIndexFile(*opened);
  auto area = NVXPlacesAreaIndex::initWithIndexFile(*opened);
  // As the database uses them: together, and only when they agree on the places.
  if (!store || !index || !area || index->count() != store->count() ||
      area->count() != store->count())
    return 0;
  std::vector<NVXPlacesSpatialIndex::Neighbour> nearest;
  for (CLLocationCoordinate2D at :
       {CLLocationCoordinate2D{47.37, 8.54}, {-16.8, -179.99}, {90, 0}}) {
    index->nearestCountInto(at, 20, nearest);
    for (const auto& neighbour : nearest) {
      store->placeAt(neighbour.index);
      store->radiusMetresAt(neighbour.index);
    }
  }
  std::vector<uint32_t> inside;
  area->placesInBoundsLimitInto(
      *NVXCoordinateBounds::initWithCoordinateCoordinate({-90, -180}, {90, 180}), 50, inside);
  for (uint32_t position : inside)
    store->placeAt(position);
  return 0;
}
