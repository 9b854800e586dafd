#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class PlacesRateLimiter;
class PlacesSessionCounter;
class PlacesStorage;

// A request as the routes see it, apart from the HTTP library.
struct PlacesRequest {
  std::string method;
  // Decoded path.
  std::string path;
  std::multimap<std::string, std::string> parameters;
  std::optional<std::string> clientKey;
};

struct PlacesResponse {
  int status = 200;
  // JSON, or empty for 204.
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The service's endpoints (PROTOCOL.md): routing, then the method, the key, the rate limit,
// the parameters, and the answer from storage. Never throws: database trouble is 503, any other
// failure 500, each with an error body.
class PlacesRoutes {
 public:
  PlacesRoutes(std::set<std::string> keys, std::shared_ptr<PlacesStorage> storage,
               std::shared_ptr<PlacesRateLimiter> limiter,
               std::shared_ptr<PlacesSessionCounter> sessions);

  PlacesResponse handle(const PlacesRequest& request) const;

  // An error answer with its JSON body.
  static PlacesResponse error(int status, const std::string& code, const std::string& message);
  // The error code of an HTTP status the library answered by itself (413, 414, 400, ...).
  static std::string codeForStatus(int status);

 private:
  PlacesResponse route(const PlacesRequest& request) const;
  PlacesResponse snap(const PlacesRequest& request) const;
  PlacesResponse nearby(const PlacesRequest& request) const;
  PlacesResponse place(const std::string& id) const;
  PlacesResponse placeNearby(const std::string& id) const;
  PlacesResponse search(const PlacesRequest& request) const;
  PlacesResponse session(const PlacesRequest& request) const;
  PlacesResponse ready() const;

  std::set<std::string> keys_;
  std::shared_ptr<PlacesStorage> storage_;
  std::shared_ptr<PlacesRateLimiter> limiter_;
  std::shared_ptr<PlacesSessionCounter> sessions_;
};
