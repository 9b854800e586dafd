#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sdk/places/NVXNetworkPlacesSettings.h"
#include "sdk/places/NVXPlacesBackend.h"

class NVXPlacesHTTPClient;

// The places service over the network: asks a places server (HTTP and JSON, see
// services/places/PROTOCOL.md) instead of a database on the device. An application chooses it
// by installing it on NVXPlacesClient; the embedded database stays the default.
//
//   NVXNetworkPlacesSettings settings;
//   settings.baseURL = "https://places.example.org";
//   settings.clientKey = key;
//   NVXPlacesClient::sharedClient()->setBackend(NVXNetworkPlacesBackend::initWithSettings(settings));
//
// Requests run on the backend's own thread (NVXPlacesHTTPClient), never on the caller's; the
// answers are read there (NVXPlacesAnswerParser) and go back through NVXPlacesClient, which
// delivers them on the main run loop, once. Failures carry the places domain's codes:
//   - no connection, a timeout, a server error (5xx), an answer that cannot be read, a
//     backend released before the answer came: NVXPlacesErrorNetworkError (-1);
//   - the service's rate limit or session quota (429), or more than maxPendingRequests
//     requests waiting at once: NVXPlacesErrorRateLimitExceeded (-2);
//   - a request the service refuses (other 4xx, a refused key among them):
//     NVXPlacesErrorInvalidRequest (-3).
// The searches are retried after a connection failure, a timeout or a 5xx answer (see
// NVXNetworkPlacesSettings); the session count is sent once.
//
// Releasing the backend ends its requests at once: each still open is answered with
// NVXPlacesErrorNetworkError before the destructor returns, and nothing comes after it.
class NVXNetworkPlacesBackend final : public NVXPlacesBackend {
 public:
  // Raises NSInvalidArgumentException for settings that cannot be used (settings.problem()).
  static std::shared_ptr<NVXNetworkPlacesBackend> initWithSettings(NVXNetworkPlacesSettings settings);
  ~NVXNetworkPlacesBackend() override;

  const NVXNetworkPlacesSettings& settings() const { return settings_; }

  void snapToLocationSourceCompletion(CLLocationCoordinate2D coordinate, const std::string& source,
                                      NVXSnapToPlaceCallback completion) override;
  void currentPlaceWithLocationSourceCompletion(CLLocationCoordinate2D coordinate,
                                                const std::string& source,
                                                NVXPlaceLikelihoodListCallback completion) override;
  void autocompleteQueryBoundsCompletion(const std::string& query,
                                         std::shared_ptr<NVXCoordinateBounds> bounds,
                                         NVXAutocompleteCallback completion) override;
  void accountPlacePickerSessionWithCompletion(NVXPlacePickerSessionCallback completion) override;

 private:
  explicit NVXNetworkPlacesBackend(NVXNetworkPlacesSettings settings);

  // Sends a GET for the path and query; `read` turns a 2xx body into the answer or an error.
  template <class Completion, class Read>
  void getCompletion(const std::string& pathAndQuery, const char* kind, Completion completion,
                     Read read);

  NVXNetworkPlacesSettings settings_;
  std::string baseURL_;
  std::shared_ptr<NVXPlacesHTTPClient> http_;
};
