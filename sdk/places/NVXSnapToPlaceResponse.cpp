/*
 * Makes the shared response by moving both arguments on to the private constructor, which
 * std::make_shared could not call.
 */
#include "sdk/places/NVXSnapToPlaceResponse.h"

std::shared_ptr<NVXSnapToPlaceResponse> NVXSnapToPlaceResponse::initWithPlaceEstimateFocusedPlace(
    std::vector<std::shared_ptr<NVXPlaceLikelihood>> placeEstimate,
    std::shared_ptr<NVXPlace> focusedPlace) {
  return std::shared_ptr<NVXSnapToPlaceResponse>(
      new NVXSnapToPlaceResponse(std::move(placeEstimate), std::move(focusedPlace)));
}
