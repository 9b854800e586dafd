#include "sdk/places/NVXNetworkPlacesBackend.h"

#include <cstdio>
#include <utility>

#include "platform/foundation/NSException.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXInMemoryPlacesBackend.h"
#include "sdk/places/NVXNetworkPlacesErrors.h"
#include "sdk/places/NVXPlacesAnswerParser.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "sdk/places/NVXPlacesHTTPClient.h"

namespace {

// The service's limit on a text search's query.
constexpr std::size_t kMaxQueryBytes = 200;

// RFC 3986 percent-encoding of a query value: everything but the unreserved characters.
std::string percentEncoded(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size() * 3);
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[c >> 4]);
      encoded.push_back(kHex[c & 15]);
    }
  }
  return encoded;
}

// Degrees to 1e-9 (well under a millimetre), in the C locale's notation.
std::string degrees(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9f", value);
  return text;
}

std::string coordinateQuery(CLLocationCoordinate2D coordinate, const std::string& source) {
  std::string query = "lat=" + degrees(coordinate.latitude) + "&lon=" + degrees(coordinate.longitude);
  // The service knows two data sources; other request sources (the picker's tag) ask the
  // default one.
  if (source == "outdoor") query += "&source=outdoor";
  return query;
}

// The query as the service takes it: at most 200 bytes, cut on a character boundary (a
// longer query would be refused rather than searched by its start).
std::string boundedQuery(const std::string& query) {
  if (query.size() <= kMaxQueryBytes) return query;
  std::size_t end = kMaxQueryBytes;
  while (end > 0 && (static_cast<unsigned char>(query[end]) & 0xC0) == 0x80) --end;
  return query.substr(0, end);
}

bool isBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

std::shared_ptr<const NSError> queueFullError(const char* kind) {
  return NVXPlacesErrorWithCodeDescription(
      NVXPlacesErrorRateLimitExceeded,
      std::string("Too many places requests are waiting for the places service; the ") + kind +
          " request was not sent.");
}

}  // namespace

std::shared_ptr<NVXNetworkPlacesBackend> NVXNetworkPlacesBackend::initWithSettings(
    NVXNetworkPlacesSettings settings) {
  std::string problem = settings.problem();
  if (!problem.empty())
    NSException::raise(NSInvalidArgumentException,
                       "NVXNetworkPlacesBackend: the settings cannot be used: " + problem + ".");
  return std::shared_ptr<NVXNetworkPlacesBackend>(new NVXNetworkPlacesBackend(std::move(settings)));
}

NVXNetworkPlacesBackend::NVXNetworkPlacesBackend(NVXNetworkPlacesSettings settings)
    : settings_(std::move(settings)), baseURL_(settings_.baseURL) {
  while (!baseURL_.empty() && baseURL_.back() == '/') baseURL_.pop_back();
  NVXPlacesHTTPClientSettings http;
  http.connectTimeoutSeconds = settings_.connectTimeoutSeconds;
  http.requestTimeoutSeconds = settings_.requestTimeoutSeconds;
  http.retryCount = settings_.retryCount;
  http.retryBackoffSeconds = settings_.retryBackoffSeconds;
  http.maxPendingRequests = settings_.maxPendingRequests;
  http.maxAnswerBytes = NVXPlacesAnswerParser::kMaxAnswerBytes;
  http_ = NVXPlacesHTTPClient::initWithSettings(http);
}

NVXNetworkPlacesBackend::~NVXNetworkPlacesBackend() {
  // Answers every open request (given up) before the settings and the base URL go.
  http_.reset();
}

template <class Completion, class Read>
void NVXNetworkPlacesBackend::getCompletion(const std::string& pathAndQuery, const char* kind,
                                            Completion completion, Read read) {
  NVXPlacesHTTPRequest request;
  request.url = baseURL_ + pathAndQuery;
  request.headers = {"X-Client-Key: " + settings_.clientKey, "Accept: application/json"};
  request.safeToRepeat = true;
  // Shared between the request and this call: the client takes it only when it accepts.
  auto answer = std::make_shared<Completion>(std::move(completion));
  bool sent = http_->performRequestCompletion(
      std::move(request), [answer, kind, read = std::move(read)](NVXPlacesHTTPResponse response) {
        Completion done = std::move(*answer);
        if (auto error = NVXNetworkPlacesErrorForResponse(response, kind)) {
          done(nullptr, std::move(error));
          return;
        }
        std::shared_ptr<const NSError> error;
        auto result = read(response.body, &error);
        if (!result) {
          done(nullptr, std::move(error));
          return;
        }
        done(std::move(result), nullptr);
      });
  if (!sent) (*answer)(nullptr, queueFullError(kind));
}

void NVXNetworkPlacesBackend::snapToLocationSourceCompletion(CLLocationCoordinate2D coordinate,
                                                             const std::string& source,
                                                             NVXSnapToPlaceCallback completion) {
  getCompletion("/v1/snap?" + coordinateQuery(coordinate, source), "snap-to-place",
                std::move(completion),
                [coordinate](const std::string& body, std::shared_ptr<const NSError>* error) {
                  auto response =
                      NVXPlacesAnswerParser::snapToPlaceResponseFromBodyError(body, error);
                  if (response && !response->focusedPlace()) {
                    // The service names no place at the spot: the spot is the place, as on
                    // the device.
                    response = NVXSnapToPlaceResponse::initWithPlaceEstimateFocusedPlace(
                        response->placeEstimate(),
                        NVXInMemoryPlacesBackend::placeForCoordinate(coordinate));
                  }
                  return response;
                });
}

void NVXNetworkPlacesBackend::currentPlaceWithLocationSourceCompletion(
    CLLocationCoordinate2D coordinate, const std::string& source,
    NVXPlaceLikelihoodListCallback completion) {
  getCompletion("/v1/nearby?" + coordinateQuery(coordinate, source), "current-place",
                std::move(completion), NVXPlacesAnswerParser::likelihoodListFromBodyError);
}

void NVXNetworkPlacesBackend::autocompleteQueryBoundsCompletion(
    const std::string& query, std::shared_ptr<NVXCoordinateBounds> bounds,
    NVXAutocompleteCallback completion) {
  if (isBlank(query)) {
    // Nothing to search for: no places, as on the device, without asking the service.
    completion(std::make_shared<NVXPlaceList>(), nullptr);
    return;
  }
  std::string pathAndQuery = "/v1/search?q=" + percentEncoded(boundedQuery(query));
  if (bounds && bounds->isValid()) {
    pathAndQuery += "&south=" + degrees(bounds->southWest().latitude) +
                    "&west=" + degrees(bounds->southWest().longitude) +
                    "&north=" + degrees(bounds->northEast().latitude) +
                    "&east=" + degrees(bounds->northEast().longitude);
  }
  pathAndQuery += "&limit=" + std::to_string(NVXPlacesAnswerParser::kMaxPlaces);
  getCompletion(pathAndQuery, "text search", std::move(completion),
                NVXPlacesAnswerParser::placeListFromBodyError);
}

void NVXNetworkPlacesBackend::accountPlacePickerSessionWithCompletion(
    NVXPlacePickerSessionCallback completion) {
  NVXPlacesHTTPRequest request;
  request.post = true;
  request.url = baseURL_ + "/v1/sessions";
  request.headers = {"X-Client-Key: " + settings_.clientKey, "Accept: application/json"};
  // Counting a session twice would spend the application's quota: sent once, whatever happens.
  request.safeToRepeat = false;
  auto answer = std::make_shared<NVXPlacePickerSessionCallback>(std::move(completion));
  bool sent = http_->performRequestCompletion(
      std::move(request), [answer](NVXPlacesHTTPResponse response) {
        NVXPlacePickerSessionCallback done = std::move(*answer);
        done(NVXNetworkPlacesErrorForResponse(response, "session accounting"));
      });
  if (!sent) (*answer)(queueFullError("session accounting"));
}
