/*
 * Builds errors of the places domain and tells which of them a caller may carry on from.
 */
#include "sdk/places/NVXPlacesErrors.h"

const std::string kNVXPlacesErrorDomain = "org.vorlen.places.ErrorDomain";

std::shared_ptr<const NSError> NVXPlacesErrorWithCodeDescription(NVXPlacesErrorCode code,
                                                                 const std::string& description) {
  return NSError::errorWithDomainCodeUserInfo(kNVXPlacesErrorDomain, code,
                                              {{NSLocalizedDescriptionKey, description}});
}

bool NVXPlacesErrorIsTolerable(const NSError& error) {
  // Codes have meaning only within their domain: -1 from another domain is not the network error
  // tested for below.
  if (error.domain() != kNVXPlacesErrorDomain) return false;
  return error.code() == NVXPlacesErrorNetworkError ||
         error.code() == NVXPlacesErrorRateLimitExceeded ||
         error.code() == NVXPlacesErrorInvalidRequest;
}
