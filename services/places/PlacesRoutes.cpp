/*
 * Answers the HTTP API of the places service: it picks a route from the path, checks method,
 * client key and rate in that order, and hands over to one handler per route. The handlers
 * validate their input first, then ask the storage, and build the JSON body from what it returns.
 * The storage fills in servedBy during the call, and it goes out as a response header. Handlers
 * may throw: handle turns exceptions into error responses, except that ready answers for its own.
 */
#include "services/places/PlacesRoutes.h"

#include <exception>
#include <iostream>

#include "services/places/PlacesJSON.h"
#include "services/places/PlacesLikelihoods.h"
#include "services/places/PlacesRateLimiter.h"
#include "services/places/PlacesRequestValidation.h"
#include "services/places/PlacesSessionCounter.h"
#include "services/places/PlacesStorage.h"

namespace validation = PlacesRequestValidation;

namespace {

constexpr const char* kServedByHeader = "X-Places-Database";

PlacesResponse json(std::string body, const std::string& servedBy) {
  PlacesResponse response;
  response.body = std::move(body);
  if (!servedBy.empty()) response.headers.emplace_back(kServedByHeader, servedBy);
  return response;
}

PlacesResponse invalid(const std::string& message) {
  return PlacesRoutes::error(400, "invalid_request", message);
}

PlacesResponse methodNotAllowed(const char* allow) {
  auto response = PlacesRoutes::error(405, "method_not_allowed",
                                      std::string("this path answers ") + allow + " only");
  // HTTP requires a 405 response to list the methods the path does take.
  response.headers.emplace_back("Allow", allow);
  return response;
}

// The neighbours of a place, without the place itself.
std::vector<PlacesNeighbour> withoutPlace(std::vector<PlacesNeighbour> neighbours,
                                          const std::string& id) {
  std::erase_if(neighbours, [&](const PlacesNeighbour& n) { return n.place.id == id; });
  return neighbours;
}

}  // namespace

// The storage, limiter and session counter are used without a null check, so all three have to be
// set.
PlacesRoutes::PlacesRoutes(std::set<std::string> keys, std::shared_ptr<PlacesStorage> storage,
                           std::shared_ptr<PlacesRateLimiter> limiter,
                           std::shared_ptr<PlacesSessionCounter> sessions)
    : keys_(std::move(keys)),
      storage_(std::move(storage)),
      limiter_(std::move(limiter)),
      sessions_(std::move(sessions)) {}

PlacesResponse PlacesRoutes::error(int status, const std::string& code,
                                   const std::string& message) {
  PlacesResponse response;
  response.status = status;
  response.body = PlacesJSON::error(code, message);
  return response;
}

std::string PlacesRoutes::codeForStatus(int status) {
  switch (status) {
    case 400: return "invalid_request";
    case 401: return "unauthorized";
    case 403: return "forbidden";
    case 404: return "not_found";
    case 405: return "method_not_allowed";
    case 413: case 414: case 431: return "too_large";
    case 429: return "rate_limited";
    case 503: return "unavailable";
    // Statuses without a case of their own fall in two groups: 409 gives "invalid_request", 502
    // gives "internal".
    default: return status < 500 ? "invalid_request" : "internal";
  }
}

// The reason of a failure goes to the log with the method and path, while the client gets a fixed
// text, so no database message reaches it.
PlacesResponse PlacesRoutes::handle(const PlacesRequest& request) const {
  try {
    return route(request);
  } catch (const PlacesUnavailable& failure) {
    // The operator's log says why; the client learns only that it may try again.
    std::cerr << "nvx-places-server: " << request.method << " " << request.path << ": "
              << failure.what() << std::endl;
    return error(503, "unavailable", "the places database is unavailable; try again later");
  } catch (const std::exception& failure) {
    std::cerr << "nvx-places-server: " << request.method << " " << request.path << ": "
              << failure.what() << std::endl;
    return error(500, "internal", "the request failed on the server");
  }
}

PlacesResponse PlacesRoutes::route(const PlacesRequest& request) const {
  // The checks run from the cheapest to those with an effect: an unknown path or a wrong method is
  // answered before the key is looked at, and neither takes a token from the key's bucket.
  const std::string& path = request.path;
  bool isGet = request.method == "GET" || request.method == "HEAD";

  // Health and readiness are for the balancer and need no key.
  if (path == "/healthz") return isGet ? json(PlacesJSON::status("ok"), "") : methodNotAllowed("GET");
  if (path == "/readyz") return isGet ? ready() : methodNotAllowed("GET");

  enum class Route { Snap, Nearby, Search, Session, Place, PlaceNearby };
  Route route;
  std::string id;
  static const std::string kPlaces = "/v1/places/";
  static const std::string kNearbySuffix = "/nearby";
  if (path == "/v1/snap") route = Route::Snap;
  else if (path == "/v1/nearby") route = Route::Nearby;
  else if (path == "/v1/search") route = Route::Search;
  else if (path == "/v1/sessions") route = Route::Session;
  else if (path.size() > kPlaces.size() && path.rfind(kPlaces, 0) == 0) {
    // The rest of the path is the ID, slashes included. A path that ends right after the prefix
    // has no ID and gets the 404 below.
    id = path.substr(kPlaces.size());
    route = Route::Place;
    // "/v1/places/abc/nearby" leaves "abc/nearby" here, which is cut to "abc". The size has to be
    // greater than the suffix's, so that the cut never leaves an empty ID; "/nearby" alone stays
    // an ID.
    if (id.size() > kNearbySuffix.size() &&
        id.compare(id.size() - kNearbySuffix.size(), kNearbySuffix.size(), kNearbySuffix) == 0) {
      id.resize(id.size() - kNearbySuffix.size());
      route = Route::PlaceNearby;
    }
  } else {
    return error(404, "not_found", "there is nothing at this path");
  }

  if (route == Route::Session ? request.method != "POST" : !isGet)
    return methodNotAllowed(route == Route::Session ? "POST" : "GET");

  // A missing or empty key gives 401, a key not in the list 403. The session handler dereferences
  // clientKey without a check of its own and relies on this one.
  if (!request.clientKey || request.clientKey->empty())
    return error(401, "unauthorized", "the request needs an X-Client-Key header");
  if (!keys_.contains(*request.clientKey))
    return error(403, "forbidden", "the client key is not known to this service");
  int retryAfter = 1;
  // Has to come after the key list check: the limiter adds a bucket for every new key it is given,
  // so unknown keys would make its table grow without bound.
  if (!limiter_->tryAcquire(*request.clientKey, &retryAfter)) {
    auto response = error(429, "rate_limited", "too many requests for this key; slow down");
    response.headers.emplace_back("Retry-After", std::to_string(retryAfter));
    return response;
  }

  switch (route) {
    case Route::Snap: return snap(request);
    case Route::Nearby: return nearby(request);
    case Route::Search: return search(request);
    case Route::Session: return session(request);
    case Route::Place: return place(id);
    case Route::PlaceNearby: return placeNearby(id);
  }
  // Every Route value returns in the switch; this gives the function a result on the path the
  // compiler still sees.
  return error(500, "internal", "unknown route");
}

PlacesResponse PlacesRoutes::snap(const PlacesRequest& request) const {
  std::string message;
  auto at = validation::coordinate(request.parameters, &message);
  if (!at || !validation::source(request.parameters, &message)) return invalid(message);
  std::string servedBy;
  auto nearest = storage_->nearest(at->latitude, at->longitude, PlacesLikelihoods::kMaxResults,
                                   &servedBy);
  std::optional<PlacesServicePlace> focused;
  // There may be no focused place; the snap answer then carries an empty one next to the same
  // likelihoods.
  if (auto index = PlacesLikelihoods::focusedIndex(nearest)) focused = nearest[*index].place;
  return json(PlacesJSON::snap(focused, PlacesLikelihoods::likelihoodsFor(nearest)), servedBy);
}

PlacesResponse PlacesRoutes::nearby(const PlacesRequest& request) const {
  std::string message;
  auto at = validation::coordinate(request.parameters, &message);
  if (!at || !validation::source(request.parameters, &message)) return invalid(message);
  std::string servedBy;
  auto nearest = storage_->nearest(at->latitude, at->longitude, PlacesLikelihoods::kMaxResults,
                                   &servedBy);
  return json(PlacesJSON::likelihoods(PlacesLikelihoods::currentPlace(std::move(nearest))),
              servedBy);
}

PlacesResponse PlacesRoutes::place(const std::string& id) const {
  std::string message;
  if (!validation::placeID(id, &message)) return invalid(message);
  std::string servedBy;
  auto found = storage_->placeWithID(id, &servedBy);
  if (!found) return error(404, "not_found", "there is no place with this ID");
  return json(PlacesJSON::place(*found), servedBy);
}

PlacesResponse PlacesRoutes::placeNearby(const std::string& id) const {
  std::string message;
  if (!validation::placeID(id, &message)) return invalid(message);
  std::string servedBy;
  auto found = storage_->placeWithID(id, &servedBy);
  if (!found) return error(404, "not_found", "there is no place with this ID");
  // One more than shown, as the place itself is among its nearest.
  auto nearest = storage_->nearest(found->latitude, found->longitude,
                                   PlacesLikelihoods::kMaxResults + 1, &servedBy);
  nearest = withoutPlace(std::move(nearest), id);
  // If the place was not among those read, as can happen when many share its position, nothing was
  // removed and the extra neighbour is cut here.
  if (nearest.size() > PlacesLikelihoods::kMaxResults)
    nearest.resize(PlacesLikelihoods::kMaxResults);
  return json(PlacesJSON::likelihoods(PlacesLikelihoods::currentPlace(std::move(nearest))),
              servedBy);
}

PlacesResponse PlacesRoutes::search(const PlacesRequest& request) const {
  std::string message;
  auto query = validation::textQuery(request.parameters, &message);
  if (!query) return invalid(message);
  std::string servedBy;
  // json takes servedBy by reference, so it sees the name that search stores while the first
  // argument is evaluated. Taken by value, it could be copied before the search has run.
  return json(PlacesJSON::places(storage_->search(*query, &servedBy)), servedBy);
}

PlacesResponse PlacesRoutes::session(const PlacesRequest& request) const {
  // The session is counted by this call, after the request has already taken a token from the
  // limiter. Both refusals are a 429 with the same code, and only the message tells them apart.
  if (!sessions_->accountSession(*request.clientKey))
    return error(429, "rate_limited", "the key's picker sessions for today are spent");
  PlacesResponse response;
  response.status = 204;
  return response;
}

// Catches every standard exception itself, so that a failed ping of whatever kind gives the
// balancer a 503, where handle would answer some with 500 and write each to the log.
PlacesResponse PlacesRoutes::ready() const {
  try {
    std::string servedBy;
    storage_->ping(&servedBy);
    return json(PlacesJSON::status("ready"), servedBy);
  } catch (const std::exception&) {
    auto response = json(PlacesJSON::status("unavailable"), "");
    response.status = 503;
    return response;
  }
}
