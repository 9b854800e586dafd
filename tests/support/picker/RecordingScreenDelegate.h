/*
 * Records a picker screen's callbacks for a test to check afterwards. The list of events keeps all
 * three kinds in order of arrival, while the places and errors go to lists of their own, so the
 * second entry of `picked` belongs to the second "pick:" event.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "placepicker/screen/NVXPlacePickerContentViewController.h"

// A picker screen delegate that writes what it hears into a list: "pick:<placeID>",
// "fail:<code>", "cancel".
class RecordingScreenDelegate : public NSObject,
                                public NVXPlacePickerContentViewControllerDelegate {
 public:
  static std::shared_ptr<RecordingScreenDelegate> make() {
    // The constructor is private, which std::make_shared could not call.
    return std::shared_ptr<RecordingScreenDelegate>(new RecordingScreenDelegate());
  }
  void placePickerContentViewControllerDidPickPlace(
      NVXPlacePickerContentViewController&, const std::shared_ptr<NVXPlace>& place) override {
    events.push_back("pick:" + (place ? place->placeID() : std::string("nothing")));
    // A null place is stored too, which keeps this list in step with the "pick:nothing" event.
    picked.push_back(place);
  }
  void placePickerContentViewControllerDidFailWithError(
      NVXPlacePickerContentViewController&, const std::shared_ptr<const NSError>& error) override {
    // A null error is written as "fail:0".
    events.push_back("fail:" + std::to_string(error ? error->code() : 0));
    errors.push_back(error);
  }
  void placePickerContentViewControllerDidCancel(NVXPlacePickerContentViewController&) override {
    events.push_back("cancel");
  }

  std::vector<std::string> events;
  std::vector<std::shared_ptr<NVXPlace>> picked;
  std::vector<std::shared_ptr<const NSError>> errors;

 private:
  RecordingScreenDelegate() = default;
};
