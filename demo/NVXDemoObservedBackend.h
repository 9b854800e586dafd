#pragma once

#include <atomic>
#include <memory>

#include "sdk/places/NVXPlacesBackend.h"

// Passes every request on to another backend and knows whether any is still unanswered, so
// that a scripted session can give a backend that works on its own thread real time to
// answer in, and no more.
class NVXDemoObservedBackend final : public NVXPlacesBackend {
 public:
  static std::shared_ptr<NVXDemoObservedBackend> initWithBackend(
      std::shared_ptr<NVXPlacesBackend> backend);

  const std::shared_ptr<NVXPlacesBackend>& backend() const { return backend_; }
  // Whether a request has been asked and is neither answered nor given up; any thread.
  bool isWorking() const { return unanswered_->load() > 0; }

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
  explicit NVXDemoObservedBackend(std::shared_ptr<NVXPlacesBackend> backend)
      : backend_(std::move(backend)) {}

  // The completion, counting the request until its first call (or until it is dropped).
  template <class Completion>
  Completion counted(Completion completion);

  std::shared_ptr<NVXPlacesBackend> backend_;
  // Shared with the completions, which may outlive this object.
  std::shared_ptr<std::atomic<int>> unanswered_ = std::make_shared<std::atomic<int>>(0);
};
