#include "placepicker/api/NVXPlacePickerConfig.h"

std::shared_ptr<NVXPlacePickerConfig> NVXPlacePickerConfig::initWithViewportSearchType(
    std::shared_ptr<NVXCoordinateBounds> viewport, int64_t searchType) {
  return std::shared_ptr<NVXPlacePickerConfig>(
      new NVXPlacePickerConfig(std::move(viewport), searchType));
}

std::shared_ptr<NVXPlacePickerConfig> NVXPlacePickerConfig::initWithViewport(
    std::shared_ptr<NVXCoordinateBounds> viewport) {
  return initWithViewportSearchType(std::move(viewport), 1);
}
