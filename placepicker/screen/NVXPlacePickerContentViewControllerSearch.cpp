// The searches' results on the screen: an answer fills the list and the map, a failure covers
// the list with its error panel, a focused place gets the list's top row and a marker of its
// own, and the retry repeats the last kind of request.
#include "placepicker/screen/NVXPlacePickerContentViewController.h"

void NVXPlacePickerContentViewController::showSearchResults(const NVXPickerSearchResults& results) {
  if (!resultOverlayViewController_) return;
  if (results.error) {
    resultOverlayViewController_->showRetryableError();
    return;
  }
  // A refresh around a known place leaves that place on top of the list.
  auto focused = results.kind == NVXPlacePickerSearchRequestType::Nearby
                     ? results.focusedPlaceResult
                     : resultOverlayViewController_->focusedPlaceResult();
  resultOverlayViewController_->showResults(results.places, focused);
  displayPlaceResults(results.places);
}

void NVXPlacePickerContentViewController::showSearching() {
  if (resultOverlayViewController_) resultOverlayViewController_->showSearching();
}

void NVXPlacePickerContentViewController::focusPlaceResult(
    const std::shared_ptr<NVXPlacePickerResult>& result) {
  auto place = result ? result->place() : nullptr;
  if (!place || !resultOverlayViewController_) return;  // no coordinate to mark
  markers_.focusAt(place->coordinate());
  resultOverlayViewController_->setFocusedPlaceResult(result);
  showResultOverlay();
}

void NVXPlacePickerContentViewController::reissueLastCall() {
  if (!resultOverlayViewController_) return;
  resultOverlayViewController_->setShowsRetryableErrorScreen(false);
  switch (nearbySearch_->lastSearchRequestType()) {
    case NVXPlacePickerSearchRequestType::Nearby:
      // Wherever the pin points now, not where the failed request asked.
      if (map_) updateNearbyPlacesWithCoordinate(pinCoordinate());
      break;
    case NVXPlacePickerSearchRequestType::Refresh: {
      auto focused = resultOverlayViewController_->focusedPlaceResult();
      auto place = focused ? focused->place() : nullptr;
      // Nothing known to refresh around: send nothing.
      if (place) refreshNearbyResults(place->coordinate());
      break;
    }
    case NVXPlacePickerSearchRequestType::None:
      break;
  }
}
