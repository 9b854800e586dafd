// The searches: snap-to-place around the pin and the refresh around a known place, their
// answers turned into the list and the result markers, the focused place, the retry and picks.
#include "placepicker/api/NVXPlacePickerReports.h"
#include "placepicker/resources/NVXPlaceIconHelper.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"

namespace {
// Where a result marker's red balloon touches the map: its tip.
constexpr CGPoint kResultMarkerGroundAnchor{0.5, 0.843};
constexpr int32_t kIndicationMarkerZIndex = 100;
}  // namespace

void NVXPlacePickerContentViewController::updateNearbyPlacesWithCoordinate(
    CLLocationCoordinate2D coordinate) {
  lastSearchRequestType_ = NVXPlacePickerSearchRequestNearby;
  auto self = selfPtr<NVXPlacePickerContentViewController>();
  NVXPlacesClient::sharedClient()->snapToLocationRequestSourceCallback(
      coordinate, NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker,
      [self](std::shared_ptr<NVXSnapToPlaceResponse> response,
             std::shared_ptr<const NSError> error) { self->snapToPlaceAnswered(response, error); });
}

void NVXPlacePickerContentViewController::snapToPlaceAnswered(
    const std::shared_ptr<NVXSnapToPlaceResponse>& response,
    const std::shared_ptr<const NSError>& error) {
  if (error) {
    NVXLogAPIError(*error);
    resultOverlayViewController_->setShowsRetryableErrorScreen(true);
    return;
  }
  if (!response) return;
  std::vector<std::shared_ptr<NVXPlace>> places;
  places.reserve(response->placeEstimate().size());
  for (const auto& entry : response->placeEstimate()) {
    // An entry without a place has nothing to show; it is left out.
    if (entry && entry->place()) places.push_back(entry->place());
  }
  resultOverlayViewController_->setPlaces(places);
  displayPlaceResults(places);
  auto focused = NVXPlacePickerResult::init();
  focused->setPlace(response->focusedPlace());
  focused->setPlaceFrom(NVXPlacePickerResultSourceFocusedPlace);
  resultOverlayViewController_->setShowsRetryableErrorScreen(false);
  resultOverlayViewController_->setFocusedPlaceResult(focused);
}

void NVXPlacePickerContentViewController::refreshNearbyResults(CLLocationCoordinate2D coordinate) {
  lastSearchRequestType_ = NVXPlacePickerSearchRequestRefresh;
  auto self = selfPtr<NVXPlacePickerContentViewController>();
  NVXPlacesClient::sharedClient()->currentPlaceWithLocationRequestSourceCallback(
      coordinate, NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker,
      [self](std::shared_ptr<NVXPlaceLikelihoodList> likelihoods,
             std::shared_ptr<const NSError> error) {
        self->nearbyRefreshAnswered(likelihoods, error);
      });
}

void NVXPlacePickerContentViewController::nearbyRefreshAnswered(
    const std::shared_ptr<NVXPlaceLikelihoodList>& likelihoods,
    const std::shared_ptr<const NSError>& error) {
  if (error) {
    NVXLogAPIError(*error);
    resultOverlayViewController_->setShowsRetryableErrorScreen(true);
    return;
  }
  // No list at all counts as an empty one: the focused place stays, with nothing around it.
  std::vector<std::shared_ptr<NVXPlace>> places;
  if (likelihoods) {
    places.reserve(likelihoods->likelihoods().size());
    for (const auto& entry : likelihoods->likelihoods()) {
      if (entry && entry->place()) places.push_back(entry->place());
    }
  }
  resultOverlayViewController_->setPlaces(places);
  resultOverlayViewController_->setShowsRetryableErrorScreen(false);
  displayPlaceResults(places);
}

void NVXPlacePickerContentViewController::displayPlaceResults(
    const std::vector<std::shared_ptr<NVXPlace>>& places) {
  if (!map_) return;
  map_->clear();
  if (mapCenterMarkerView_) mapCenterMarkerView_->setHidden(false);
  auto markers = std::make_shared<std::vector<std::shared_ptr<NVXMarker>>>();
  markers->reserve(places.size());
  for (const auto& place : places) {
    auto marker = NVXMarker::markerWithPosition(place->coordinate());
    marker->setIcon(NVXRedIconForPlace(place));
    marker->setGroundAnchor(kResultMarkerGroundAnchor);
    marker->setTitle(place->name());
    marker->setUserData(place);
    marker->setMap(map_);
    markers->push_back(std::move(marker));
  }
  mapMarkers_ = std::move(markers);
}

void NVXPlacePickerContentViewController::focusPlaceResult(
    const std::shared_ptr<NVXPlacePickerResult>& result) {
  auto place = result ? result->place() : nullptr;
  if (!place) return;  // no coordinate to mark
  CLLocationCoordinate2D coordinate = place->coordinate();
  if (mapCenterMarkerView_) mapCenterMarkerView_->setHidden(true);
  if (placeIndicationMarker_) placeIndicationMarker_->setMap(nullptr);
  placeIndicationMarker_ = NVXMarker::markerWithPosition(coordinate);
  placeIndicationMarker_->setZIndex(kIndicationMarkerZIndex);
  placeIndicationMarker_->setMap(map_);
  resultOverlayViewController_->setFocusedPlaceResult(result);
  showResultOverlay();
}

void NVXPlacePickerContentViewController::reissueLastCall() {
  resultOverlayViewController_->setShowsRetryableErrorScreen(false);
  if (lastSearchRequestType_ == NVXPlacePickerSearchRequestNearby) {
    if (!map_ || !map_->camera()) return;
    updateNearbyPlacesWithCoordinate(map_->camera()->target());
  } else if (lastSearchRequestType_ == NVXPlacePickerSearchRequestRefresh) {
    auto focused = resultOverlayViewController_->focusedPlaceResult();
    auto place = focused ? focused->place() : nullptr;
    if (!place) return;  // nothing known to refresh around: send nothing
    refreshNearbyResults(place->coordinate());
  }
}

void NVXPlacePickerContentViewController::placeSelectorDidPickPlace(
    std::shared_ptr<NVXPlacePickerResult> result) {
  auto keep = selfPtr<NVXPlacePickerContentViewController>();
  logPlacePickerResult(result);
  if (delegateCalled_) return;
  delegateCalled_ = true;
  if (auto receiver = delegate()) {
    receiver->placePickerContentViewControllerDidPickPlace(*this,
                                                           result ? result->place() : nullptr);
  }
}

void NVXPlacePickerContentViewController::placeSelectorDidTapTryAgainButton() {
  reissueLastCall();
}
