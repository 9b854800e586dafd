#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"

class NVXCoordinateBounds;
class NVXPlacesDatabase;

// A place of an area, as a map draws it.
struct NVXAreaPlace {
  std::string placeID;
  std::string name;
  CLLocationCoordinate2D coordinate;
  // Where it stands among all the places of the database: 0 for the most prominent. The same
  // place keeps its rank from one area to the next.
  uint32_t prominenceRank = 0;
};

// The places of a places database inside an area, most prominent first, for a map to draw
// while the embedded backend's worker answers the picker from the same file
// (NVXPlacesDatabase::placesInBoundsLimitInto has the order).
//
// It opens the file for itself: its own connection and its own copy of the places in memory,
// so it never waits for the worker or touches its state, at the price of holding the places
// twice (NVXPlacesDatabase::memoryBytes(): about 35 MB for the full open data). One lock
// makes it safe from any thread. A file changed since it was loaded (an import) is loaded
// again by the next query, on the caller's thread; when that fails, the places loaded before
// keep answering and the failure is logged once (NSLog).
class NVXPlacesAreaQuery final : public NSObject {
 public:
  // How long a query waits for another program's lock on the file: a map drawing a frame
  // should rather answer from the places it has and look again next time.
  static constexpr int kBusyTimeoutMilliseconds = 100;

  // Null with *error (kNVXPlacesErrorDomain, as NVXPlacesDatabase) when the file cannot be
  // opened as a places database.
  static std::shared_ptr<NVXPlacesAreaQuery> initWithDatabasePathError(
      const std::string& path, std::shared_ptr<const NSError>* error);
  ~NVXPlacesAreaQuery() override;

  const std::string& databasePath() const { return path_; }

  // The places inside the bounds (edges included, across the antimeridian when the bounds
  // cross it), most prominent first, at most `limit`. None for bounds that are not valid.
  std::vector<NVXAreaPlace> placesInBoundsLimit(const NVXCoordinateBounds& bounds,
                                                std::size_t limit);

 private:
  NVXPlacesAreaQuery(std::string path, std::shared_ptr<NVXPlacesDatabase> database);

  std::string path_;
  std::mutex mutex_;
  // Guarded by mutex_.
  std::shared_ptr<NVXPlacesDatabase> database_;
  std::vector<uint32_t> indices_;
  bool reloadFailureLogged_ = false;
};
