// The map's events: a movement by the user hides the list and clears the markers, the map at
// rest searches under the pin, the first location fix centres the map, marker taps focus their
// place, and the my-location button re-centres and searches. Movements the screen starts itself
// (ignoreMapMovement) change nothing until the user touches the map again.
#include "placepicker/screen/NVXPlacePickerContentViewController.h"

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
  if (mapCenterMarkerView_) mapCenterMarkerView_->setHidden(false);
  if (placeIndicationMarker_) placeIndicationMarker_->setMap(nullptr);
  placeIndicationMarker_.reset();
  hideResultOverlay();
  if (map_) map_->clear();
}

void NVXPlacePickerContentViewController::mapViewIdleAtCameraPosition(
    NVXMapView&, const std::shared_ptr<NVXCameraPosition>&) {
  if (ignoreMapMovement_) return;
  resultOverlayViewController_->setPlaces(std::nullopt);
  resultOverlayViewController_->setFocusedPlaceResult(nullptr);
  showResultOverlay();
  updateNearbyPlacesWithCoordinate(pinCoordinate());
}

bool NVXPlacePickerContentViewController::mapViewDidTapMarker(
    NVXMapView&, const std::shared_ptr<NVXMarker>& marker) {
  auto data = marker ? marker->userData() : nullptr;
  if (!data || !data->isMemberOfClass<NVXPlace>()) return false;
  if (mapMarkers_) {
    for (const auto& each : *mapMarkers_)
      each->setMap(map_);
  }
  marker->setMap(nullptr);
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
  if (mapMarkers_) {
    for (const auto& marker : *mapMarkers_)
      marker->setMap(nullptr);
  }
  ignoreMapMovement_ = true;
  CLLocationCoordinate2D coordinate = location->coordinate();
  if (map_) map_->animateToLocation(coordinate);
  if (mapCenterMarkerView_) mapCenterMarkerView_->setHidden(false);
  if (placeIndicationMarker_) placeIndicationMarker_->setMap(nullptr);
  placeIndicationMarker_.reset();
  resultOverlayViewController_->setPlaces(std::nullopt);
  resultOverlayViewController_->setFocusedPlaceResult(nullptr);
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
  auto overlayView = resultOverlayViewController_->view();
  CGRect frame = overlayView->frame();
  overlayView->setFrame(CGRectMake(frame.origin.x, 0, frame.size.width, frame.size.height));
  overlayView->setHidden(false);
  isResultOverlayVisible_ = true;
  updateObscuredMapPadding();
  ignoreMapMovement_ = true;
  if (map_) map_->moveCamera(update);
  updateNearbyPlacesWithCoordinate(coordinate);
}

CLLocationCoordinate2D NVXPlacePickerContentViewController::pinCoordinate() {
  if (!map_ || !mapCenterMarkerView_) return {};
  auto pinParent = mapCenterMarkerView_->superview();
  CGPoint point = map_->convertPointFromView(mapCenterMarkerView_->center(), pinParent.get());
  return map_->projection().coordinateForPoint(point);
}
