/*
 * Turns one finished HTTP exchange into a places-domain error, or null for success. Outcomes
 * without a usable answer return from the switch, worded from the outcome alone. Only an answered
 * exchange goes on to have its status read, and its body is searched for the service's own message
 * only when the status is not 2xx.
 */
#include "sdk/places/NVXNetworkPlacesErrors.h"

#include "sdk/places/NVXPlacesAnswerParser.h"
#include "sdk/places/NVXPlacesErrors.h"

namespace {

// Empty for a single attempt, so only a retried request mentions the count: 3 gives " (after 3
// attempts)".
std::string attemptsText(const NVXPlacesHTTPResponse& response) {
  return response.attempts > 1 ? " (after " + std::to_string(response.attempts) + " attempts)"
                               : "";
}

}  // namespace

std::shared_ptr<const NSError> NVXNetworkPlacesErrorForResponse(
    const NVXPlacesHTTPResponse& response, const std::string& requestKind) {
  using Outcome = NVXPlacesHTTPResponse::Outcome;
  std::string failed = "The places service did not answer a " + requestKind + " request";
  switch (response.outcome) {
    case Outcome::ConnectionFailed:
      return NVXPlacesErrorWithCodeDescription(
          NVXPlacesErrorNetworkError,
          failed + ": no connection" + attemptsText(response) + ": " +
              response.failureDescription + ".");
    case Outcome::TimedOut:
      return NVXPlacesErrorWithCodeDescription(
          NVXPlacesErrorNetworkError,
          failed + " in time" + attemptsText(response) + ": " + response.failureDescription + ".");
    // The size in this text is written by hand, while the backend takes the limit from
    // NVXPlacesAnswerParser::kMaxAnswerBytes; change both together.
    case Outcome::TooLarge:
      return NVXPlacesErrorWithCodeDescription(
          NVXPlacesErrorNetworkError,
          "The places service sent an answer that cannot be read: the answer to a " +
              requestKind + " request is larger than 1 MiB.");
    case Outcome::GivenUp:
      return NVXPlacesErrorWithCodeDescription(
          NVXPlacesErrorNetworkError,
          "The " + requestKind + " request was given up: the network places backend was "
                                 "released before the answer came.");
    case Outcome::Failed:
      return NVXPlacesErrorWithCodeDescription(
          NVXPlacesErrorNetworkError, failed + ": " + response.failureDescription + ".");
    case Outcome::Answered:
      break;
  }
  long status = response.status;
  if (status >= 200 && status < 300) return nullptr;
  std::string described = "The places service refused a " + requestKind + " request with HTTP " +
                          std::to_string(status);
  if (auto message = NVXPlacesAnswerParser::errorMessageFromBody(response.body))
    described += ": " + *message;
  described += attemptsText(response) + ".";
  // Stays for statuses neither test below matches, such as 503 or 302. The 429 test must come
  // first, because the 4xx range includes it.
  NVXPlacesErrorCode code = NVXPlacesErrorNetworkError;
  if (status == 429) {
    code = NVXPlacesErrorRateLimitExceeded;
  } else if (status >= 400 && status < 500) {
    code = NVXPlacesErrorInvalidRequest;
  }
  return NVXPlacesErrorWithCodeDescription(code, described);
}
