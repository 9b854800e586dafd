/*
 * Marks the search answers and the focused place on the map that attach supplies. A result marker
 * is built once, when its answer arrives, and kept in a list; later steps only set or clear its
 * map, so it comes back with its icon, title and place intact. The focus marker is held apart from
 * that list and made anew for each focus.
 */
#include "placepicker/screen/NVXPickerResultMarkers.h"

#include "placepicker/resources/NVXPlaceIconHelper.h"

void NVXPickerResultMarkers::attach(std::shared_ptr<NVXMapView> map,
                                    std::shared_ptr<NVXMapCenterMarkerView> pin) {
  map_ = std::move(map);
  pin_ = std::move(pin);
}

void NVXPickerResultMarkers::setPinHidden(bool hidden) {
  if (pin_) pin_->setHidden(hidden);
}

void NVXPickerResultMarkers::showPlaces(const std::vector<std::shared_ptr<NVXPlace>>& places) {
  if (!map_) return;
  map_->clear();
  setPinHidden(false);
  auto markers = std::make_shared<MarkerList>();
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
  // Swapped in whole, not refilled, so a caller still holding the former list sees it unchanged.
  mapMarkers_ = std::move(markers);
}

void NVXPickerResultMarkers::focusAt(CLLocationCoordinate2D coordinate) {
  setPinHidden(true);
  // Taken off first, because the next line overwrites the only pointer this class has to it.
  if (placeIndicationMarker_) placeIndicationMarker_->setMap(nullptr);
  placeIndicationMarker_ = NVXMarker::markerWithPosition(coordinate);
  placeIndicationMarker_->setZIndex(kFocusMarkerZIndex);
  placeIndicationMarker_->setMap(map_);
}

void NVXPickerResultMarkers::dropFocus() {
  setPinHidden(false);
  if (placeIndicationMarker_) placeIndicationMarker_->setMap(nullptr);
  placeIndicationMarker_.reset();
}

void NVXPickerResultMarkers::showResultsExcept(const std::shared_ptr<NVXMarker>& tapped) {
  if (mapMarkers_) {
    for (const auto& marker : *mapMarkers_)
      marker->setMap(map_);
  }
  // Must follow the loop, which puts the tapped marker back along with the others.
  if (tapped) tapped->setMap(nullptr);
}

void NVXPickerResultMarkers::takeResultsOff() {
  if (!mapMarkers_) return;
  for (const auto& marker : *mapMarkers_)
    marker->setMap(nullptr);
}

void NVXPickerResultMarkers::clearMap() {
  if (map_) map_->clear();
}
