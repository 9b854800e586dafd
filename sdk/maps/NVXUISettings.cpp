/*
 * Creates the settings with their change handler and calls it when the my-location button switch
 * takes a different value.
 */
#include "sdk/maps/NVXUISettings.h"

std::shared_ptr<NVXUISettings> NVXUISettings::initWithChangeHandler(std::function<void()> handler) {
  std::shared_ptr<NVXUISettings> settings(new NVXUISettings());
  settings->changeHandler_ = std::move(handler);
  return settings;
}

void NVXUISettings::setMyLocationButton(bool value) {
  if (value == myLocationButton_) return;
  myLocationButton_ = value;
  if (changeHandler_) changeHandler_();
}
