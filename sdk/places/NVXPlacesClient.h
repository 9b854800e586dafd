#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"
#include "sdk/places/NVXPlacesBackend.h"
#include "sdk/places/NVXPlacesCallbacks.h"

class NVXCoordinateBounds;

// The source a place picker names in its requests.
extern const std::string NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker;

// The entry point of the places service. Requests go to a replaceable backend; whatever the
// backend does, the client guarantees that each callback
//   - runs on the main run loop, in a later turn, never inside the request call;
//   - runs at most once: a backend answering twice is logged and its second answer dropped;
//   - is released (with whatever it captures) right after it has run.
// A backend may answer from any thread. A request with a NaN or out-of-range coordinate is
// answered with NVXPlacesErrorInvalidRequest without asking the backend.
class NVXPlacesClient final : public NSObject {
 public:
  static std::shared_ptr<NVXPlacesClient> sharedClient();
  // A client of its own that asks the backend (null: the default one), for a picker or a
  // screen that must not share the process-wide client's backend.
  static std::shared_ptr<NVXPlacesClient> initWithBackend(std::shared_ptr<NVXPlacesBackend> backend);

  // The places around the coordinate and the place it is on.
  void snapToLocationRequestSourceCallback(CLLocationCoordinate2D coordinate,
                                           const std::string& source,
                                           NVXSnapToPlaceCallback callback);
  // The places the device at the coordinate is likely to be in, most likely first.
  void currentPlaceWithLocationRequestSourceCallback(CLLocationCoordinate2D coordinate,
                                                     const std::string& source,
                                                     NVXPlaceLikelihoodListCallback callback);
  // Counts one place picker session against the application's quota.
  void accountPlacePickerSessionWithCallback(NVXPlacePickerSessionCallback callback);
  // Places whose names start with the query, those inside the bounds (may be null) first.
  void autocompleteQueryBoundsCallback(const std::string& query,
                                       std::shared_ptr<NVXCoordinateBounds> bounds,
                                       NVXAutocompleteCallback callback);

  // The backend asked; null restores the default (NVXDefaultPlacesBackend(): the embedded
  // database when its file is found, else the in-memory sample).
  void setBackend(std::shared_ptr<NVXPlacesBackend> backend);
  std::shared_ptr<NVXPlacesBackend> backend() const;

 private:
  NVXPlacesClient();
  explicit NVXPlacesClient(std::shared_ptr<NVXPlacesBackend> backend);

  mutable std::mutex mutex_;
  std::shared_ptr<NVXPlacesBackend> backend_;
};
