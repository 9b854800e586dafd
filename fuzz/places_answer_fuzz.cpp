// libFuzzer target for NVXPlacesAnswerParser, the reader of the places service's answers: the
// input is one answer body, read as each kind of answer and as an error answer. Checks that
// each reading gives either places or an error of the places domain, never both or neither,
// and that what it gives keeps the parser's promises (at most 20 places, finite coordinates in
// range, likelihoods in 0...1, a bounded error message).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "sdk/places/NVXPlacesAnswerParser.h"
#include "sdk/places/NVXPlacesErrors.h"

namespace {

void checkPlace(const std::shared_ptr<NVXPlace>& place) {
  if (!place || place->placeID().empty()) std::abort();
  CLLocationCoordinate2D at = place->coordinate();
  if (!std::isfinite(at.latitude) || !std::isfinite(at.longitude) || std::fabs(at.latitude) > 90 ||
      std::fabs(at.longitude) > 180)
    std::abort();
}

void checkLikelihoods(const std::vector<std::shared_ptr<NVXPlaceLikelihood>>& entries) {
  if (entries.size() > NVXPlacesAnswerParser::kMaxPlaces) std::abort();
  for (const auto& entry : entries) {
    if (!entry || !(entry->likelihood() >= 0 && entry->likelihood() <= 1)) std::abort();
    checkPlace(entry->place());
  }
}

template <class Result>
void checkOneOf(const std::shared_ptr<Result>& result, const std::shared_ptr<const NSError>& error) {
  if ((result == nullptr) == (error == nullptr)) std::abort();
  if (error && (error->domain() != kNVXPlacesErrorDomain || error->code() != NVXPlacesErrorNetworkError))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<const NSError> error;

  auto snap = NVXPlacesAnswerParser::snapToPlaceResponseFromBodyError(body, &error);
  checkOneOf(snap, error);
  if (snap) {
    checkLikelihoods(snap->placeEstimate());
    if (snap->focusedPlace()) checkPlace(snap->focusedPlace());
  }

  auto list = NVXPlacesAnswerParser::likelihoodListFromBodyError(body, &error);
  checkOneOf(list, error);
  if (list) checkLikelihoods(list->likelihoods());

  auto places = NVXPlacesAnswerParser::placeListFromBodyError(body, &error);
  checkOneOf(places, error);
  if (places) {
    if (places->size() > NVXPlacesAnswerParser::kMaxPlaces) std::abort();
    for (const auto& place : *places) checkPlace(place);
  }

  if (auto message = NVXPlacesAnswerParser::errorMessageFromBody(body)) {
    if (message->size() > 203) std::abort();
  }
  return 0;
}
