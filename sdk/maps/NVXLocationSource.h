#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"

// The device's location, simulated: tests and the demo deliver fixes, and maps with their
// my-location layer on hear them on the main run loop.
class NVXLocationSource final : public NSObject {
 public:
  using Listener = std::function<void(const std::shared_ptr<CLLocation>&)>;

  // The device's one source, which maps listen to unless given another.
  static std::shared_ptr<NVXLocationSource> sharedSource();
  // A source of its own, fed by whoever makes it (an application's own positioning, a
  // replayed track, a test).
  static std::shared_ptr<NVXLocationSource> init();

  // A new fix, from any thread. It is current at once; listeners hear it in a later turn of
  // the main run loop, in delivery order. nullptr and invalid coordinates are refused with one
  // log line.
  void deliverLocation(std::shared_ptr<CLLocation> location);
  // The latest fix, or nullptr; any thread.
  std::shared_ptr<CLLocation> currentLocation() const;
  // Forgets the current fix and drops the deliveries not yet heard (between tests).
  void reset();

  // Main thread. The handle removes the listener; removing an unknown handle does nothing.
  uint64_t addListener(Listener listener);
  void removeListener(uint64_t handle);

 private:
  NVXLocationSource() = default;
  void announce(const std::shared_ptr<CLLocation>& location, uint64_t generation);

  mutable std::mutex mutex_;
  std::shared_ptr<CLLocation> current_;
  uint64_t generation_ = 0;

  std::vector<std::pair<uint64_t, std::shared_ptr<Listener>>> listeners_;
  uint64_t nextHandle_ = 1;
};
