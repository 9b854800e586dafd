/*
 * Creates empty picker results, using plain new because the constructor is private.
 */
#include "sdk/places/NVXPlacePickerResult.h"

std::shared_ptr<NVXPlacePickerResult> NVXPlacePickerResult::init() {
  return std::shared_ptr<NVXPlacePickerResult>(new NVXPlacePickerResult());
}
