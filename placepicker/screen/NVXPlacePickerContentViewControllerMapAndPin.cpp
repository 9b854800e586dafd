// The map's events: a movement by the user hides the list and clears the markers, the map at
// rest searches under the pin, the first location fix centres the map, marker taps focus their
// place, and the my-location button re-centres and searches. Movements the screen starts itself
// (ignoreMapMovement) change nothing until the user touches the map again.
#include "placepicker/screen/NVXPlacePickerContentViewController.h"

#include "placepicker/resources/NVXPlacePickerResources.h"

namespace {
constexpr const char* kMyLocationKeyPath = "myLocation";
}

void NVXPlacePickerContentViewController::mapViewWillMove(NVXMapView&, bool gesture) {
  stopObservingMyLocation();
  if (gesture) ignoreMapMovement_ = false;
}

void NVXPlacePickerContentViewController::mapViewDidChangeCameraPosition(
    NVXMapView&, const std::shared_ptr<NVXCameraPosition>&) {
  if (ignoreMapMovement_) return;
  markers_.dropFocus();
  hideResultOverlay();
  markers_.clearMap();
}

void NVXPlacePickerContentViewController::mapViewIdleAtCameraPosition(
    NVXMapView&, const std::shared_ptr<NVXCameraPosition>&) {
  if (ignoreMapMovement_) return;
  showSearching();
  showResultOverlay();
  updateNearbyPlacesWithCoordinate(pinCoordinate());
}

bool NVXPlacePickerContentViewController::mapViewDidTapMarker(
    NVXMapView&, const std::shared_ptr<NVXMarker>& marker) {
  auto data = marker ? marker->userData() : nullptr;
  if (!data || !data->isMemberOfClass<NVXPlace>()) {
    // The map handles the tap itself and glides to the marker (the focus marker, the only one
    // without a place). That glide is no pointing at a new spot: the focused place stays, and
    // nothing is searched, until the user moves the map.
    ignoreMapMovement_ = true;
    return false;
  }
  markers_.showResultsExcept(marker);
  auto result = NVXPlacePickerResult::init();
  result->setPlace(std::static_pointer_cast<NVXPlace>(data));
  result->setPlaceFrom(NVXPlacePickerResultSourceListOrMarker);
  focusPlaceResult(result);
  return true;
}

bool NVXPlacePickerContentViewController::didTapMyLocationButtonForMapView(NVXMapView& mapView) {
  auto location = mapView.myLocation();
  // Without a device location there is nowhere to go: nothing moves and nothing is asked.
  if (!location) return true;
  markers_.takeResultsOff();
  ignoreMapMovement_ = true;
  CLLocationCoordinate2D coordinate = location->coordinate();
  if (map_) map_->animateToLocation(coordinate);
  markers_.dropFocus();
  showSearching();
  showResultOverlay();
  updateNearbyPlacesWithCoordinate(coordinate);
  return true;
}

// ---- The first location fix

void NVXPlacePickerContentViewController::observeMyLocation() {
  if (isObservingLocation_ || !map_) return;
  map_->addObserverForKeyPathOptionsContext(selfPtr<NVXPlacePickerContentViewController>(),
                                            kMyLocationKeyPath, NSKeyValueObservingOptionNone,
                                            nullptr);
  isObservingLocation_ = true;
}

void NVXPlacePickerContentViewController::stopObservingMyLocation() {
  // Whether the fix came or the user moved the map first, nothing is awaited any more.
  endAwaitingLocation();
  if (!isObservingLocation_) return;
  if (map_) map_->removeObserverForKeyPath(this, kMyLocationKeyPath);
  isObservingLocation_ = false;
}

void NVXPlacePickerContentViewController::observeValueForKeyPathOfObjectChangeContext(
    const std::string& keyPath, NSObject* object, const NSKeyValueChange&, void*) {
  if (keyPath != kMyLocationKeyPath) return;
  auto* observedMap = dynamic_cast<NVXMapView*>(object);
  auto location = observedMap ? observedMap->myLocation() : nullptr;
  // An announcement without a location is not a fix: keep waiting for one.
  if (!location) return;
  stopObservingMyLocation();
  CLLocationCoordinate2D coordinate = location->coordinate();
  auto update = NVXCameraUpdate::setTargetZoom(coordinate, kFocusZoom);
  overlayPresenter_.showAtOnce();
  ignoreMapMovement_ = true;
  if (map_) map_->moveCamera(update);
  updateNearbyPlacesWithCoordinate(coordinate);
}

void NVXPlacePickerContentViewController::showAwaitingLocation() {
  auto strings = NVXPlacePickerResources::sharedResources();
  awaitingLocationView_ = NVXAwaitingLocationView::initWithTitleHint(
      strings->stringForID(NVXPlacePickerStringAwaitingLocation),
      strings->stringForID(NVXPlacePickerStringAwaitingLocationHint));
  // Over the map, under the list that takes its place.
  auto overlayView = resultOverlayViewController_ ? resultOverlayViewController_->view() : nullptr;
  if (overlayView && overlayView->superview() == view()) {
    view()->insertSubviewBelowSubview(awaitingLocationView_, overlayView);
  } else {
    view()->addSubview(awaitingLocationView_);
  }
}

void NVXPlacePickerContentViewController::endAwaitingLocation() {
  if (!awaitingLocationView_) return;
  awaitingLocationView_->removeFromSuperview();
  awaitingLocationView_.reset();
}

CLLocationCoordinate2D NVXPlacePickerContentViewController::pinCoordinate() {
  if (!map_ || !mapCenterMarkerView_) return {};
  auto pinParent = mapCenterMarkerView_->superview();
  CGPoint point = map_->convertPointFromView(mapCenterMarkerView_->center(), pinParent.get());
  return map_->projection().coordinateForPoint(point);
}
