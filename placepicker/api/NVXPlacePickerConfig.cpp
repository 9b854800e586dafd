#include "placepicker/api/NVXPlacePickerConfig.h"

#include "platform/foundation/NSException.h"

std::shared_ptr<NVXPlacePickerConfig> NVXPlacePickerConfig::initWithViewportSearchType(
    std::shared_ptr<NVXCoordinateBounds> viewport, int64_t searchType) {
  return std::shared_ptr<NVXPlacePickerConfig>(
      new NVXPlacePickerConfig(std::move(viewport), searchType));
}

std::shared_ptr<NVXPlacePickerConfig> NVXPlacePickerConfig::initWithViewport(
    std::shared_ptr<NVXCoordinateBounds> viewport) {
  return initWithViewportSearchType(std::move(viewport), 1);
}

std::shared_ptr<NVXPlacePickerConfig> NVXPlacePickerConfig::initWithViewportSearchTypeSettings(
    std::shared_ptr<NVXCoordinateBounds> viewport, int64_t searchType,
    NVXPlacePickerSettings settings) {
  if (settings.placesBackend && !settings.placesDatabasePath.empty()) {
    throw NSException("NSInvalidArgumentException",
                      "NVXPlacePickerSettings: give a places backend or a database path, not both");
  }
  auto config = initWithViewportSearchType(std::move(viewport), searchType);
  config->language_ = std::move(settings.language);
  config->locationSource_ = std::move(settings.locationSource);
  config->placesBackend_ = std::move(settings.placesBackend);
  if (!settings.placesDatabasePath.empty())
    config->placesBackend_ = NVXEmbeddedPlacesBackend::initWithDatabasePath(settings.placesDatabasePath);
  if (config->placesBackend_)
    config->placesClient_ = NVXPlacesClient::initWithBackend(config->placesBackend_);
  return config;
}

std::shared_ptr<NVXLocationSource> NVXPlacePickerConfig::locationSource() const {
  return locationSource_ ? locationSource_ : NVXLocationSource::sharedSource();
}

std::shared_ptr<NVXPlacesClient> NVXPlacePickerConfig::placesClient() const {
  return placesClient_ ? placesClient_ : NVXPlacesClient::sharedClient();
}
