#pragma once

#include <memory>
#include <vector>

#include "placepicker/outside/Maps.h"
#include "placepicker/outside/Places.h"
#include "placepicker/resources/NVXMapCenterMarkerView.h"

// The picker screen's marks on the map: a red marker for each place of the last answer, the
// focused place's own marker, and the centre pin, which shows unless a place is focused. Until
// the map and the pin are given, every step does nothing.
class NVXPickerResultMarkers {
 public:
  using MarkerList = std::vector<std::shared_ptr<NVXMarker>>;

  // Where a result marker's red balloon touches the map: its tip.
  static constexpr CGPoint kResultMarkerGroundAnchor{0.5, 0.843};
  static constexpr int32_t kFocusMarkerZIndex = 100;

  void attach(std::shared_ptr<NVXMapView> map, std::shared_ptr<NVXMapCenterMarkerView> pin);

  // The places of an answer: the map cleared (the focus marker too, though it is remembered),
  // the pin shown, then one marker per place, in order, with its red icon, its name as the
  // title and the place itself as user data. The new list replaces the previous one.
  void showPlaces(const std::vector<std::shared_ptr<NVXPlace>>& places);
  // A focused place: the pin hidden, the previous focus marker off the map, a new one with the
  // map's default look at the coordinate, drawn above the result markers.
  void focusAt(CLLocationCoordinate2D coordinate);
  // No focus: the pin shown, the focus marker off the map and forgotten.
  void dropFocus();
  // After a tap on a result marker: every result marker back on the map except the tapped one,
  // whose place takes the focus.
  void showResultsExcept(const std::shared_ptr<NVXMarker>& tapped);
  // Every result marker off the map; the list of them stays.
  void takeResultsOff();
  // Every marker off the map, the map's own way.
  void clearMap();
  void setPinHidden(bool hidden);

  // Nothing until the first answer; then the markers of the last one.
  const std::shared_ptr<MarkerList>& mapMarkers() const { return mapMarkers_; }
  const std::shared_ptr<NVXMarker>& placeIndicationMarker() const { return placeIndicationMarker_; }

 private:
  std::shared_ptr<NVXMapView> map_;
  std::shared_ptr<NVXMapCenterMarkerView> pin_;
  std::shared_ptr<MarkerList> mapMarkers_;
  std::shared_ptr<NVXMarker> placeIndicationMarker_;
};
