#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/NSError.h"

// The domain of the errors the picker makes itself. Errors of the places service reach the
// application unchanged, in their own domain.
extern const std::string kNVXPlacePickerErrorDomain;

enum NVXPlacePickerErrorCode : int64_t {
  // The modal picker's configuration has a viewport that is present but not valid.
  NVXPlacePickerErrorInvalidViewport = -3,
  // A pick was asked for while the same modal picker is already showing.
  NVXPlacePickerErrorAlreadyShowing = -4,
};

// Error -3. Its failure reason is "Invalid viewport in NVXPlacePickerConfig." as the
// application's main bundle translates it (the text itself when it does not).
std::shared_ptr<const NSError> NVXPlacePickerInvalidViewportError();
// Error -4, with no user information.
std::shared_ptr<const NSError> NVXPlacePickerAlreadyShowingError();
