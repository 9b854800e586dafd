#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/NSError.h"
#include "sdk/places/NVXPlacesCallbacks.h"

// Reads the places service's JSON answers into place records. The answers come from the
// network, so nothing in them is trusted: a body that is not JSON, larger than
// kMaxAnswerBytes, has a field of the wrong type, a coordinate that is not a finite number in
// range, a likelihood outside 0...1 or more than kMaxPlaces places is refused as a whole with
// an NVXPlacesErrorNetworkError that says what was wrong (the service is at fault, not the
// request). Nothing throws.
class NVXPlacesAnswerParser final {
 public:
  static constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;
  static constexpr std::size_t kMaxPlaces = 20;

  // {"focused": Place|null, "estimate": [{"place": Place, "likelihood": 0.42}, ...]}
  static std::shared_ptr<NVXSnapToPlaceResponse> snapToPlaceResponseFromBodyError(
      std::string_view body, std::shared_ptr<const NSError>* error);
  // {"likelihoods": [{"place": Place, "likelihood": 0.1}, ...]}
  static std::shared_ptr<NVXPlaceLikelihoodList> likelihoodListFromBodyError(
      std::string_view body, std::shared_ptr<const NSError>* error);
  // {"places": [Place, ...]}
  static std::shared_ptr<NVXPlaceList> placeListFromBodyError(std::string_view body,
                                                              std::shared_ptr<const NSError>* error);
  // The message of an error answer {"error": {"code": ..., "message": ...}}, cut to a
  // readable length; none when the body is not one.
  static std::optional<std::string> errorMessageFromBody(std::string_view body);

  NVXPlacesAnswerParser() = delete;
};
