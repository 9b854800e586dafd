#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSError.h"
#include "sdk/places/NVXPlacesHTTPClient.h"

// The places error for an exchange with the places service, or null when it succeeded (a
// 2xx answer):
//   - no connection, a broken connection, a timeout, a 5xx answer, anything else unexpected:
//     NVXPlacesErrorNetworkError (-1);
//   - 429: NVXPlacesErrorRateLimitExceeded (-2);
//   - other 4xx (a bad request, an unknown or refused key, an unknown place):
//     NVXPlacesErrorInvalidRequest (-3).
// The description names the request kind, the status or the failure, and the service's own
// message when its error answer has one.
std::shared_ptr<const NSError> NVXNetworkPlacesErrorForResponse(
    const NVXPlacesHTTPResponse& response, const std::string& requestKind);
