#pragma once

#include <cstdint>
#include <memory>

#include "platform/foundation/NSObject.h"
#include "sdk/places/NVXPlace.h"

// Where the user found the place a picker returns (NVXPlacePickerResult::placeFrom).
enum NVXPlacePickerResultSource : int64_t {
  NVXPlacePickerResultSourceUnknown = 0,
  // The focused place of a snap-to-place answer.
  NVXPlacePickerResultSourceFocusedPlace = 1,
  // A row of the nearby list or a marker on the map.
  NVXPlacePickerResultSourceListOrMarker = 2,
  // The text search screen.
  NVXPlacePickerResultSourceTextSearch = 3,
};

// What a place picker hands back, for the usage log. Made empty, then filled in.
class NVXPlacePickerResult final : public NSObject {
 public:
  static std::shared_ptr<NVXPlacePickerResult> init();

  const std::shared_ptr<NVXPlace>& place() const { return place_; }
  void setPlace(std::shared_ptr<NVXPlace> place) { place_ = std::move(place); }
  // One of NVXPlacePickerResultSource.
  int64_t placeFrom() const { return placeFrom_; }
  void setPlaceFrom(int64_t placeFrom) { placeFrom_ = placeFrom; }
  // The position of the place in the list it was chosen from.
  int64_t placeIndex() const { return placeIndex_; }
  void setPlaceIndex(int64_t placeIndex) { placeIndex_ = placeIndex; }

 private:
  NVXPlacePickerResult() = default;

  std::shared_ptr<NVXPlace> place_;
  int64_t placeFrom_ = NVXPlacePickerResultSourceUnknown;
  int64_t placeIndex_ = 0;
};
