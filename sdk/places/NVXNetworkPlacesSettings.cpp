/*
 * Checks the settings in a fixed order and returns the first problem found as text, which the
 * backend puts in the exception it raises. Later checks may rely on earlier ones having passed.
 */
#include "sdk/places/NVXNetworkPlacesSettings.h"

#include <cmath>

namespace {

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The finite test turns away infinity, which would pass a bare comparison with zero.
bool positiveFinite(double seconds) { return std::isfinite(seconds) && seconds > 0; }

}  // namespace

std::string NVXNetworkPlacesSettings::problem() const {
  if (!startsWith(baseURL, "http://") && !startsWith(baseURL, "https://"))
    return "the service URL must start with http:// or https://";
  std::size_t hostStart = baseURL.find("://") + 3;
  if (hostStart >= baseURL.size() || baseURL[hostStart] == '/')
    return "the service URL names no host";
  for (char c : baseURL) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control characters.
    if (static_cast<unsigned char>(c) <= ' ' || c == '?' || c == '#' || c == 0x7f)
      return "the service URL may hold no spaces, control characters, query or fragment";
  }
  if (clientKey.empty()) return "the client key is empty";
  for (char c : clientKey) {
    // A header value: visible ASCII only, so the key cannot end the header or add another.
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f)
      return "the client key may hold visible ASCII characters only";
  }
  if (!positiveFinite(connectTimeoutSeconds) || !positiveFinite(requestTimeoutSeconds))
    return "the timeouts must be positive numbers of seconds";
  if (retryCount < 0 || retryCount > 10) return "the retry count must be 0 to 10";
  if (!std::isfinite(retryBackoffSeconds) || retryBackoffSeconds < 0 || retryBackoffSeconds > 60)
    return "the retry backoff must be 0 to 60 seconds";
  if (maxPendingRequests == 0) return "at least one request must be allowed to wait";
  return {};
}
