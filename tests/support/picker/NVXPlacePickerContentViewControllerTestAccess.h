/*
 * Exposes a picker screen's private state to tests as plain reads. Each accessor asks the screen,
 * its marker holder, its overlay presenter or another part at the moment of the call and stores
 * nothing, so one object can be kept through a whole test and still answer with current values.
 * Reaching the private members requires that the screen class grant this class access.
 */
#pragma once

#include <memory>
#include <vector>

#include "placepicker/screen/NVXPlacePickerContentViewController.h"

// Reads the picker screen's private state, held by the screen or by its parts, for tests,
// without widening its interface.
class NVXPlacePickerContentViewControllerTestAccess {
 public:
  explicit NVXPlacePickerContentViewControllerTestAccess(NVXPlacePickerContentViewController& s)
      : screen_(s) {}

  // A reference to the screen's own pointer: copy it to compare the values before and after a
  // change.
  const std::shared_ptr<NVXCoordinateBounds>& initialViewport() const {
    return screen_.initialViewport_;
  }
  const std::shared_ptr<NVXMarker>& placeIndicationMarker() const {
    return screen_.markers_.placeIndicationMarker();
  }
  const std::shared_ptr<NVXPlaceListOverlayViewController>& overlay() const {
    return screen_.resultOverlayViewController_;
  }
  bool isResultOverlayVisible() const { return screen_.overlayPresenter_.isResultOverlayVisible(); }
  bool ignoreMapMovement() const { return screen_.ignoreMapMovement_; }
  bool isObservingLocation() const { return screen_.isObservingLocation_; }
  const std::shared_ptr<NVXPickerResultMarkers::MarkerList>& mapMarkers() const {
    return screen_.markers_.mapMarkers();
  }
  double headerHeight() const { return screen_.overlayPresenter_.headerHeight(); }
  const NVXPickerOverlayPresenter& overlayPresenter() const { return screen_.overlayPresenter_; }
  const std::shared_ptr<UIView>& fullScreenErrorView() const {
    return screen_.fullScreenErrorView_;
  }
  bool autocompleteDisplayed() const { return screen_.presence_.autocompleteDisplayed(); }
  NVXPlacePickerSearchRequestType lastSearchRequestType() const {
    return screen_.nearbySearch_->lastSearchRequestType();
  }

 private:
  // Not owned, so the screen must outlive this object.
  NVXPlacePickerContentViewController& screen_;
};
