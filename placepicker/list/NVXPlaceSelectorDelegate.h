#pragma once

#include <memory>

#include "placepicker/outside/Places.h"

// What the result list overlay reports to the picker screen. Held by a non-owning reference,
// so a delegate that has gone away simply hears nothing.
class NVXPlaceSelectorDelegate {
 public:
  virtual ~NVXPlaceSelectorDelegate() = default;
  // The user tapped the focused row (the focused result object itself) or a place row (a new
  // result with placeFrom 2 and the row's index in the listed places).
  virtual void placeSelectorDidPickPlace(std::shared_ptr<NVXPlacePickerResult> result) = 0;
  // The user tapped the try-again button of the error panel.
  virtual void placeSelectorDidTapTryAgainButton() = 0;
};
