/*
 * Hands places requests to a replaceable backend and brings each answer back to the caller on the
 * main run loop. Every request wraps its callback in a shared Delivery object, which lets only the
 * first answer through, whichever thread it comes from. Requests with a coordinate are checked
 * first, and an invalid one is answered with an error along the same path without reaching the
 * backend. The backend pointer is guarded by a mutex that is released before the backend is
 * called.
 */
#include "sdk/places/NVXPlacesClient.h"

#include <functional>
#include <mutex>
#include <utility>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSOnce.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSString.h"
#include "sdk/places/NVXDefaultPlacesBackend.h"
#include "sdk/places/NVXPlacesErrors.h"

const std::string NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker = "place_picker";

namespace {

// One request's way back to its caller. The backend holds it through its completion; the first
// answer takes the callback out and posts it to the main run loop, later answers find nothing.
template <class... Results>
class Delivery {
 public:
  using Callback = std::function<void(Results...)>;

  // Only the pointer to requestKind is kept, so the text must outlive the request; the callers
  // here pass string literals.
  Delivery(Callback callback, const char* requestKind)
      : callback_(std::move(callback)), requestKind_(requestKind) {}

  // The lock covers only the decision of which answer is first. Logging aside, the work happens
  // after it is released, so posting to the run loop never holds up a competing answer.
  void answer(Results... results) {
    Callback callback;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (answered_) {
        NSLog(NSStringWithFormat(
            "NVXPlacesClient: the backend answered a %@ request twice; the second answer is "
            "dropped.",
            requestKind_));
        return;
      }
      answered_ = true;
      callback = std::move(callback_);
      // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
      callback_ = nullptr;
    }
    // A request made without a callback still counts as answered, so a second answer to it is
    // logged too.
    if (!callback) return;
    NSRunLoop::mainRunLoop().performBlock(
        [callback = std::move(callback), ... results = std::move(results)]() mutable {
          // Moved out so that the callback and its captures go as soon as it has run.
          Callback run = std::move(callback);
          callback = nullptr;
          run(std::move(results)...);
        });
  }

 private:
  std::mutex mutex_;
  Callback callback_;
  const char* requestKind_;
  bool answered_ = false;
};

template <class... Results>
std::function<void(Results...)> completionFor(std::function<void(Results...)> callback,
                                              const char* requestKind) {
  // The completion is a copyable std::function, and all its copies share this one Delivery. That
  // is what makes the first-answer rule hold even when a backend copies the completion and calls
  // several copies.
  auto delivery = std::make_shared<Delivery<Results...>>(std::move(callback), requestKind);
  return [delivery](Results... results) { delivery->answer(std::move(results)...); };
}

// std::to_string also writes out values that are not finite, so the message can show a coordinate
// that is not a number.
std::shared_ptr<const NSError> invalidCoordinateError(CLLocationCoordinate2D coordinate) {
  return NVXPlacesErrorWithCodeDescription(
      NVXPlacesErrorInvalidRequest,
      NSStringWithFormat("Invalid coordinate (%@, %@): the latitude must be within -90...90 and "
                         "the longitude within -180...180.",
                         std::to_string(coordinate.latitude),
                         std::to_string(coordinate.longitude)));
}

}  // namespace

// The client is built on the first call, with the default backend. Everyone who calls this gets
// the same object, so setBackend on it changes the backend for all of them.
std::shared_ptr<NVXPlacesClient> NVXPlacesClient::sharedClient() {
  static dispatch_once_t once;
  static std::shared_ptr<NVXPlacesClient> client;
  dispatch_once(once, [] { client = std::shared_ptr<NVXPlacesClient>(new NVXPlacesClient()); });
  return client;
}

std::shared_ptr<NVXPlacesClient> NVXPlacesClient::initWithBackend(
    std::shared_ptr<NVXPlacesBackend> backend) {
  // Null selects the default backend, here and in setBackend, so the request methods call the
  // backend without a null check of their own.
  if (!backend) backend = NVXDefaultPlacesBackend();
  return std::shared_ptr<NVXPlacesClient>(new NVXPlacesClient(std::move(backend)));
}

NVXPlacesClient::NVXPlacesClient() : backend_(NVXDefaultPlacesBackend()) {}

NVXPlacesClient::NVXPlacesClient(std::shared_ptr<NVXPlacesBackend> backend)
    : backend_(std::move(backend)) {}

void NVXPlacesClient::setBackend(std::shared_ptr<NVXPlacesBackend> backend) {
  if (!backend) backend = NVXDefaultPlacesBackend();
  // Taken only after the default backend has been obtained, so that call does not run under the
  // lock.
  std::lock_guard<std::mutex> lock(mutex_);
  backend_ = std::move(backend);
}

// Returns a shared pointer by value, so a request keeps its backend alive for the length of the
// call even if setBackend replaces it meanwhile.
std::shared_ptr<NVXPlacesBackend> NVXPlacesClient::backend() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return backend_;
}

void NVXPlacesClient::snapToLocationRequestSourceCallback(CLLocationCoordinate2D coordinate,
                                                          const std::string& source,
                                                          NVXSnapToPlaceCallback callback) {
  auto completion = completionFor(std::move(callback), "snap-to-place");
  // Backends are promised valid coordinates, and this check keeps that promise: a latitude of 91
  // is answered here with an error. The error goes through the completion rather than straight to
  // the callback, so the caller gets it on the main run loop like any other answer.
  if (!CLLocationCoordinate2DIsValid(coordinate)) {
    completion(nullptr, invalidCoordinateError(coordinate));
    return;
  }
  backend()->snapToLocationSourceCompletion(coordinate, source, std::move(completion));
}

void NVXPlacesClient::currentPlaceWithLocationRequestSourceCallback(
    CLLocationCoordinate2D coordinate, const std::string& source,
    NVXPlaceLikelihoodListCallback callback) {
  auto completion = completionFor(std::move(callback), "current-place");
  // The same guard as for snap-to-place, needed in each request that takes a coordinate.
  if (!CLLocationCoordinate2DIsValid(coordinate)) {
    completion(nullptr, invalidCoordinateError(coordinate));
    return;
  }
  backend()->currentPlaceWithLocationSourceCompletion(coordinate, source, std::move(completion));
}

void NVXPlacesClient::accountPlacePickerSessionWithCallback(
    NVXPlacePickerSessionCallback callback) {
  backend()->accountPlacePickerSessionWithCompletion(
      completionFor(std::move(callback), "session accounting"));
}

// Nothing is checked here: an empty query or null bounds go to the backend as they are.
void NVXPlacesClient::autocompleteQueryBoundsCallback(const std::string& query,
                                                      std::shared_ptr<NVXCoordinateBounds> bounds,
                                                      NVXAutocompleteCallback callback) {
  backend()->autocompleteQueryBoundsCompletion(query, std::move(bounds),
                                               completionFor(std::move(callback), "text search"));
}
