#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "sdk/places/NVXPlace.h"
#include "sdk/places/NVXPlaceLikelihood.h"

// The answer to a snap-to-place request: the places around the point, nearest first, and the
// place the point is on (null when the service names none). Immutable.
class NVXSnapToPlaceResponse final : public NSObject {
 public:
  static std::shared_ptr<NVXSnapToPlaceResponse> initWithPlaceEstimateFocusedPlace(
      std::vector<std::shared_ptr<NVXPlaceLikelihood>> placeEstimate,
      std::shared_ptr<NVXPlace> focusedPlace);

  const std::vector<std::shared_ptr<NVXPlaceLikelihood>>& placeEstimate() const {
    return placeEstimate_;
  }
  const std::shared_ptr<NVXPlace>& focusedPlace() const { return focusedPlace_; }

 private:
  NVXSnapToPlaceResponse(std::vector<std::shared_ptr<NVXPlaceLikelihood>> placeEstimate,
                         std::shared_ptr<NVXPlace> focusedPlace)
      : placeEstimate_(std::move(placeEstimate)), focusedPlace_(std::move(focusedPlace)) {}

  std::vector<std::shared_ptr<NVXPlaceLikelihood>> placeEstimate_;
  std::shared_ptr<NVXPlace> focusedPlace_;
};
