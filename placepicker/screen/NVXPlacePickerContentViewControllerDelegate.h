#pragma once

#include <memory>

class NSError;
class NVXPlace;
class NVXPlacePickerContentViewController;

// Hears the picker screen's outcome. The screen calls every operation without asking whether it
// is provided, so the optional ones do nothing by default.
class NVXPlacePickerContentViewControllerDelegate {
 public:
  virtual ~NVXPlacePickerContentViewControllerDelegate() = default;

  // The user picked a result of the list; at most once per appearance of the screen.
  virtual void placePickerContentViewControllerDidPickPlace(
      NVXPlacePickerContentViewController& screen, const std::shared_ptr<NVXPlace>& place) = 0;
  // Starting the picker session failed; the screen shows its full-screen error view.
  virtual void placePickerContentViewControllerDidFailWithError(
      NVXPlacePickerContentViewController& /*screen*/,
      const std::shared_ptr<const NSError>& /*error*/) {}
  // The user tapped the Cancel button.
  virtual void placePickerContentViewControllerDidCancel(
      NVXPlacePickerContentViewController& /*screen*/) {}
};
