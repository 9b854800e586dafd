/*
 * Forwards each places request to the wrapped backend with its completion wrapped by counted. The
 * wrapper holds a token that raises a shared counter when made and lowers it once, at the first
 * answer or when the last copy of the wrapper is destroyed. isWorking only reads that counter.
 */
#include "demo/NVXDemoObservedBackend.h"

std::shared_ptr<NVXDemoObservedBackend> NVXDemoObservedBackend::initWithBackend(
    std::shared_ptr<NVXPlacesBackend> backend) {
  return std::shared_ptr<NVXDemoObservedBackend>(new NVXDemoObservedBackend(std::move(backend)));
}

namespace {
// One request until it is answered, or until its completion is dropped unanswered (a backend
// that gives up on it): either way it no longer counts.
class Unanswered {
 public:
  explicit Unanswered(std::shared_ptr<std::atomic<int>> count) : count_(std::move(count)) {
    count_->fetch_add(1);
  }
  ~Unanswered() { answered(); }
  Unanswered(const Unanswered&) = delete;
  Unanswered& operator=(const Unanswered&) = delete;
  // The client drops a second answer; it must not count twice either.
  void answered() {
    // exchange returns the old value, so when two answers race on different threads just one of
    // them sees false and subtracts. The destructor's call after an answer finds true and does
    // nothing.
    if (!done_.exchange(true)) count_->fetch_sub(1);
  }

 private:
  std::shared_ptr<std::atomic<int>> count_;
  std::atomic<bool> done_{false};
};
}  // namespace

template <class Completion>
Completion NVXDemoObservedBackend::counted(Completion completion) {
  // Held by shared_ptr because the callback may be copied: the copies share one token, so a
  // request counts once and is given up only when the last copy goes.
  auto request = std::make_shared<Unanswered>(unanswered_);
  return [request, completion = std::move(completion)](auto... answer) {
    // Lowered before the client's completion runs, so a request made inside that completion is
    // counted on its own. An empty completion is still counted, just not called.
    request->answered();
    if (completion) completion(std::move(answer)...);
  };
}

void NVXDemoObservedBackend::snapToLocationSourceCompletion(CLLocationCoordinate2D coordinate,
                                                            const std::string& source,
                                                            NVXSnapToPlaceCallback completion) {
  backend_->snapToLocationSourceCompletion(coordinate, source, counted(std::move(completion)));
}

void NVXDemoObservedBackend::currentPlaceWithLocationSourceCompletion(
    CLLocationCoordinate2D coordinate, const std::string& source,
    NVXPlaceLikelihoodListCallback completion) {
  backend_->currentPlaceWithLocationSourceCompletion(coordinate, source,
                                                     counted(std::move(completion)));
}

void NVXDemoObservedBackend::autocompleteQueryBoundsCompletion(
    const std::string& query, std::shared_ptr<NVXCoordinateBounds> bounds,
    NVXAutocompleteCallback completion) {
  backend_->autocompleteQueryBoundsCompletion(query, std::move(bounds),
                                              counted(std::move(completion)));
}

void NVXDemoObservedBackend::accountPlacePickerSessionWithCompletion(
    NVXPlacePickerSessionCallback completion) {
  backend_->accountPlacePickerSessionWithCompletion(counted(std::move(completion)));
}
