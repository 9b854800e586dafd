#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/NSError.h"

// The error domain of the places service: every error a places request answers with carries it.
extern const std::string kNVXPlacesErrorDomain;

// The codes of kNVXPlacesErrorDomain.
//
// The negative codes are transient or the caller's: a place picker may carry on without the
// answer (it tolerates them when accounting its session). The positive codes are real failures
// that the user should hear about.
enum NVXPlacesErrorCode : int64_t {
  // The service cannot be reached or is temporarily unavailable (network down, backend
  // starting, server error). Retrying later may succeed.
  NVXPlacesErrorNetworkError = -1,
  // Too many requests in a short time; try again later.
  NVXPlacesErrorRateLimitExceeded = -2,
  // The request cannot be answered as asked: a NaN or out-of-range coordinate, a malformed
  // query. Retrying the same request gives the same error.
  NVXPlacesErrorInvalidRequest = -3,
  // The application used up its place picker sessions for the day (see
  // NVXInMemoryPlacesBackend::setSessionsPerDay). Try again tomorrow.
  NVXPlacesErrorDailySessionQuotaExceeded = 5,
  // The places database is missing, unreadable or corrupt.
  NVXPlacesErrorDatabaseUnavailable = 6,
  // The database was there but the query failed.
  NVXPlacesErrorQueryFailed = 7,
};

// An error of kNVXPlacesErrorDomain with the description in its user information.
std::shared_ptr<const NSError> NVXPlacesErrorWithCodeDescription(NVXPlacesErrorCode code,
                                                                 const std::string& description);

// Whether the error is one of the transient or caller codes above (-1, -2, -3) of the places
// domain, which a place picker may tolerate.
bool NVXPlacesErrorIsTolerable(const NSError& error);
