#pragma once

#include <memory>
#include <vector>

#include "placepicker/screen/NVXPlacePickerContentViewController.h"

// Reads the picker screen's private state for tests, without widening its interface.
class NVXPlacePickerContentViewControllerTestAccess {
 public:
  explicit NVXPlacePickerContentViewControllerTestAccess(NVXPlacePickerContentViewController& s)
      : screen_(s) {}

  const std::shared_ptr<NVXCoordinateBounds>& initialViewport() const {
    return screen_.initialViewport_;
  }
  const std::shared_ptr<NVXMarker>& placeIndicationMarker() const {
    return screen_.placeIndicationMarker_;
  }
  const std::shared_ptr<NVXPlaceListOverlayViewController>& overlay() const {
    return screen_.resultOverlayViewController_;
  }
  bool isResultOverlayVisible() const { return screen_.isResultOverlayVisible_; }
  bool ignoreMapMovement() const { return screen_.ignoreMapMovement_; }
  int64_t searchType() const { return screen_.searchType_; }
  bool isObservingLocation() const { return screen_.isObservingLocation_; }
  const std::shared_ptr<std::vector<std::shared_ptr<NVXMarker>>>& mapMarkers() const {
    return screen_.mapMarkers_;
  }
  double headerHeight() const { return screen_.headerHeight_; }
  double lastPinY() const { return screen_.lastPinY_; }
  bool loggedPickerResult() const { return screen_.loggedPickerResult_; }
  bool delegateCalled() const { return screen_.delegateCalled_; }
  const std::shared_ptr<UIView>& fullScreenErrorView() const {
    return screen_.fullScreenErrorView_;
  }
  bool autocompleteDisplayed() const { return screen_.autocompleteDisplayed_; }
  int64_t lastSearchRequestType() const { return screen_.lastSearchRequestType_; }

 private:
  NVXPlacePickerContentViewController& screen_;
};
