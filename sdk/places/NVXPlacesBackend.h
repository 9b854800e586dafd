#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"
#include "sdk/places/NVXPlacesCallbacks.h"

class NVXCoordinateBounds;

// What answers NVXPlacesClient's requests: the embedded database, an in-memory list, a test's
// script. One operation per request kind, each given a completion to call with the answer.
//
// A backend may call a completion at once, later, or from any thread; the client delivers the
// answer on the main run loop, once. A completion called a second time is logged and ignored.
// A backend is only asked with valid coordinates.
class NVXPlacesBackend : public NSObject {
 public:
  ~NVXPlacesBackend() override;

  virtual void snapToLocationSourceCompletion(CLLocationCoordinate2D coordinate,
                                              const std::string& source,
                                              NVXSnapToPlaceCallback completion) = 0;
  virtual void currentPlaceWithLocationSourceCompletion(
      CLLocationCoordinate2D coordinate, const std::string& source,
      NVXPlaceLikelihoodListCallback completion) = 0;
  // `bounds` may be null (no area to prefer).
  virtual void autocompleteQueryBoundsCompletion(const std::string& query,
                                                 std::shared_ptr<NVXCoordinateBounds> bounds,
                                                 NVXAutocompleteCallback completion) = 0;
  virtual void accountPlacePickerSessionWithCompletion(
      NVXPlacePickerSessionCallback completion) = 0;

 protected:
  NVXPlacesBackend() = default;
};
