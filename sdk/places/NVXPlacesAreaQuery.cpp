/*
 * Answers area searches for a map from a places database that the query opens for itself. Each
 * search takes the lock, lets the database reload, gathers matching positions into a buffer kept
 * between calls, and copies them out as records. The lock spans the whole search because the
 * reload, the buffer and the logging flag are shared by all callers.
 */
#include "sdk/places/NVXPlacesAreaQuery.h"

#include "platform/foundation/NSLog.h"
#include "sdk/places/NVXPlaceStore.h"
#include "sdk/places/NVXPlacesAreaIndex.h"
#include "sdk/places/NVXPlacesDatabase.h"

std::shared_ptr<NVXPlacesAreaQuery> NVXPlacesAreaQuery::initWithDatabasePathError(
    const std::string& path, std::shared_ptr<const NSError>* error) {
  auto database =
      NVXPlacesDatabase::openWithPathBusyTimeoutError(path, kBusyTimeoutMilliseconds, error);
  if (!database) return nullptr;
  return std::shared_ptr<NVXPlacesAreaQuery>(new NVXPlacesAreaQuery(path, std::move(database)));
}

NVXPlacesAreaQuery::NVXPlacesAreaQuery(std::string path,
                                       std::shared_ptr<NVXPlacesDatabase> database)
    : path_(std::move(path)), database_(std::move(database)) {}

NVXPlacesAreaQuery::~NVXPlacesAreaQuery() = default;

std::vector<NVXAreaPlace> NVXPlacesAreaQuery::placesInBoundsLimit(const NVXCoordinateBounds& bounds,
                                                                  std::size_t limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::shared_ptr<const NSError> error;
  // Success clears the flag, so an unbroken run of failures is logged once but a new one after a
  // recovery is logged again.
  if (database_->reloadIfChangedError(&error)) {
    reloadFailureLogged_ = false;
  } else if (!reloadFailureLogged_) {
    NSLog("NVXPlacesAreaQuery: answering from the places loaded before: " +
          (error ? error->localizedDescription() : std::string("the database cannot be read")));
    reloadFailureLogged_ = true;
  }

  database_->placesInBoundsLimitInto(bounds, limit, indices_);
  // The positions in indices_ are only meaningful for the places they were found in, so both
  // references are fetched after the reload and used under the same lock.
  const NVXPlaceStore& store = database_->store();
  const NVXPlacesAreaIndex& areaIndex = database_->areaIndex();
  std::vector<NVXAreaPlace> places;
  places.reserve(indices_.size());
  for (uint32_t index : indices_) {
    places.push_back({std::string(store.placeIDAt(index)), std::string(store.nameAt(index)),
                      store.coordinates()[index], areaIndex.prominenceRankAt(index)});
  }
  return places;
}
