/*
 * Sends the picker's two kinds of search to the places service and turns each answer into one
 * result for the handler. A request first notes its kind, then asks whether the screen is away; if
 * so it only sets a flag that the screen collects later. Otherwise the client is called with a
 * callback that holds this object weakly, and the matching answer method builds the result.
 */
#include "placepicker/screen/NVXPickerNearbySearch.h"

#include "placepicker/api/NVXPlacePickerReports.h"

namespace {

// The places of the entries, in order; an entry without a place has nothing to show.
template <class Entries>
NVXPickerSearchResults::PlaceList placesOf(const Entries& entries) {
  NVXPickerSearchResults::PlaceList places;
  places.reserve(entries.size());
  for (const auto& entry : entries) {
    if (entry && entry->place()) places.push_back(entry->place());
  }
  return places;
}

}  // namespace

std::shared_ptr<NVXPickerNearbySearch> NVXPickerNearbySearch::initWithHandlerAwayTest(
    ResultsHandler handler, AwayTest isAway) {
  // The object must be owned by a shared_ptr, because the requests take a weak pointer to it.
  return std::shared_ptr<NVXPickerNearbySearch>(
      new NVXPickerNearbySearch(std::move(handler), std::move(isAway)));
}

std::shared_ptr<NVXPlacesClient> NVXPickerNearbySearch::client() const {
  // Chosen anew for each request, so a client set later serves the next one.
  return client_ ? client_ : NVXPlacesClient::sharedClient();
}

bool NVXPickerNearbySearch::mayAsk() {
  // Without a test the screen counts as present.
  if (!isAway_ || !isAway_()) return true;
  // Only a flag is kept, not the coordinate: several held-back requests become one, and whoever
  // resends it must supply the position.
  searchOwed_ = true;
  return false;
}

bool NVXPickerNearbySearch::takeOwedSearch() {
  bool owed = searchOwed_;
  searchOwed_ = false;
  return owed;
}

void NVXPickerNearbySearch::updateNearbyPlacesWithCoordinate(CLLocationCoordinate2D coordinate) {
  // Set before the away test, so that a request held back still leaves its kind for the resend.
  lastSearchRequestType_ = NVXPlacePickerSearchRequestType::Nearby;
  if (!mayAsk()) return;
  std::weak_ptr<NVXPickerNearbySearch> weak = weak_from_this();
  client()->snapToLocationRequestSourceCallback(
      coordinate, NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker,
      [weak](std::shared_ptr<NVXSnapToPlaceResponse> response,
             std::shared_ptr<const NSError> error) {
        // The locked pointer keeps the object alive until the handler has returned.
        if (auto self = weak.lock()) self->snapToPlaceAnswered(response, error);
      });
}

void NVXPickerNearbySearch::refreshNearbyResults(CLLocationCoordinate2D coordinate) {
  lastSearchRequestType_ = NVXPlacePickerSearchRequestType::Refresh;
  if (!mayAsk()) return;
  std::weak_ptr<NVXPickerNearbySearch> weak = weak_from_this();
  client()->currentPlaceWithLocationRequestSourceCallback(
      coordinate, NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker,
      [weak](std::shared_ptr<NVXPlaceLikelihoodList> likelihoods,
             std::shared_ptr<const NSError> error) {
        if (auto self = weak.lock()) self->nearbyRefreshAnswered(likelihoods, error);
      });
}

void NVXPickerNearbySearch::snapToPlaceAnswered(
    const std::shared_ptr<NVXSnapToPlaceResponse>& response,
    const std::shared_ptr<const NSError>& error) {
  NVXPickerSearchResults results;
  // The kind is fixed by the callback, not read from lastSearchRequestType_, which a newer request
  // may have changed since.
  results.kind = NVXPlacePickerSearchRequestType::Nearby;
  if (error) {
    // A response that comes with an error is ignored.
    NVXLogAPIError(*error);
    results.error = error;
  } else if (!response) {
    // The handler is not called at all here, unlike in a refresh, where a missing list is reported
    // as an empty success.
    return;
  } else {
    results.places = placesOf(response->placeEstimate());
    results.focusedPlaceResult = NVXPlacePickerResult::init();
    results.focusedPlaceResult->setPlace(response->focusedPlace());
    results.focusedPlaceResult->setPlaceFrom(NVXPlacePickerResultSourceFocusedPlace);
  }
  if (handler_) handler_(results);
}

void NVXPickerNearbySearch::nearbyRefreshAnswered(
    const std::shared_ptr<NVXPlaceLikelihoodList>& likelihoods,
    const std::shared_ptr<const NSError>& error) {
  NVXPickerSearchResults results;
  results.kind = NVXPlacePickerSearchRequestType::Refresh;
  if (error) {
    NVXLogAPIError(*error);
    results.error = error;
  } else if (likelihoods) {
    // No list at all counts as an empty one.
    results.places = placesOf(likelihoods->likelihoods());
  }
  if (handler_) handler_(results);
}
