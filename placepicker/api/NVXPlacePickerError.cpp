/*
 * Builds the errors that the picker makes itself, in one shared domain and told apart by their
 * codes.
 */
#include "placepicker/api/NVXPlacePickerError.h"

#include "placepicker/api/NVXPlacePickerReports.h"
#include "platform/foundation/NSBundle.h"

const std::string kNVXPlacePickerErrorDomain = "org.vorlen.places.placepicker.ErrorDomain";

std::shared_ptr<const NSError> NVXPlacePickerInvalidViewportError() {
  // The English message is itself the lookup key, so rewording it also cuts it off from any
  // translation an application supplies under the old words.
  std::string reason =
      NSBundle::mainBundle()->localizedStringForKeyValueTable(kNVXInvalidViewportMessage, "", "");
  return NSError::errorWithDomainCodeUserInfo(kNVXPlacePickerErrorDomain,
                                              NVXPlacePickerErrorInvalidViewport,
                                              {{NSLocalizedFailureReasonErrorKey, reason}});
}

std::shared_ptr<const NSError> NVXPlacePickerAlreadyShowingError() {
  return NSError::errorWithDomainCodeUserInfo(kNVXPlacePickerErrorDomain,
                                              NVXPlacePickerErrorAlreadyShowing, {});
}
