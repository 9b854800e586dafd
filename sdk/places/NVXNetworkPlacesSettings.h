#pragma once

#include <cstddef>
#include <string>

// How NVXNetworkPlacesBackend reaches the places service.
struct NVXNetworkPlacesSettings {
  // "http://host:port" or "https://host:port", optionally with a path prefix; the endpoints
  // ("/v1/snap", ...) are appended.
  std::string baseURL;
  // Sent with every request as X-Client-Key; never logged.
  std::string clientKey;
  // Per attempt: establishing the connection, and the whole exchange.
  double connectTimeoutSeconds = 3;
  double requestTimeoutSeconds = 8;
  // Further attempts of a request that is safe to repeat (the searches), after a connection
  // failure, a timeout or a server error; the session count is sent once whatever happens.
  int retryCount = 2;
  // The wait before the first retry; doubled for each further one.
  double retryBackoffSeconds = 0.25;
  // Requests waiting or in flight at once; more are refused at once (rate limited).
  std::size_t maxPendingRequests = 32;

  // Why the settings cannot be used ("" when they can): the URL's scheme, a key that cannot
  // travel in a header, timeouts that are not positive, retry numbers out of range.
  std::string problem() const;
};
