// The text search hand-off: a place found there comes back as the focused result, still to be
// confirmed in the list.
#include "placepicker/api/NVXPlacePickerReports.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"
#include "platform/uikit/UINavigationController.h"

void NVXPlacePickerContentViewController::beginSearch() {
  auto nav = navigationController();
  // The search screen is pushed onto the screen's own stack; without one it has nowhere to go.
  if (!nav) return;
  NVXVisibleRegion region{};
  if (map_) region = map_->projection().visibleRegion();
  auto bounds = NVXCoordinateBounds::initWithRegion(region);
  auto search = NVXAutocompleteViewController::initForPlacePicker();
  search->setDelegate(selfPtr<NVXPlacePickerContentViewController>());
  search->setAutocompleteBounds(bounds);
  search->setPlacesClient(placesClient_);
  presence_.textSearchWillShow(search);
  nav->pushViewControllerAnimated(search, true);
}

void NVXPlacePickerContentViewController::didPickPlaceResult(
    const std::shared_ptr<NVXPlacePickerResult>& result) {
  popTextSearch();
  auto place = result ? result->place() : nullptr;
  if (!place) return;  // nothing to show: no search for latitude 0, longitude 0
  focusPlaceResult(result);
  ignoreMapMovement_ = true;
  if (map_) {
    map_->moveCamera(NVXCameraUpdate::zoomTo(kFocusZoom));
    map_->moveCamera(NVXCameraUpdate::setTarget(place->coordinate()));
  }
  refreshNearbyResults(place->coordinate());
}

void NVXPlacePickerContentViewController::popTextSearch() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void NVXPlacePickerContentViewController::viewControllerDidAutocompleteWithPlace(
    NVXAutocompleteViewController& controller, std::shared_ptr<NVXPlace> place) {
  auto result = NVXPlacePickerResult::init();
  result->setPlace(std::move(place));
  result->setPlaceFrom(NVXPlacePickerResultSourceTextSearch);
  result->setPlaceIndex(controller.selectedIndex());
  didPickPlaceResult(result);
}

void NVXPlacePickerContentViewController::viewControllerDidFailAutocompleteWithError(
    NVXAutocompleteViewController&, std::shared_ptr<const NSError> error) {
  if (error) NVXLogAPIError(*error);
  popTextSearch();
}

void NVXPlacePickerContentViewController::wasCancelled(NVXAutocompleteViewController&) {
  popTextSearch();
}
