/*
 * Takes fixes from any thread, keeps the latest one under a mutex and passes it to listeners on
 * the main run loop. A delivery stores the fix, notes the current generation and queues a block;
 * the block calls announce, which drops the fix if reset has raised the generation since. The
 * mutex guards the current fix and the generation only, so the listener list and the handle
 * counter must stay on the main thread.
 */
#include "sdk/maps/NVXLocationSource.h"

#include <algorithm>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSRunLoop.h"

std::shared_ptr<NVXLocationSource> NVXLocationSource::sharedSource() {
  static const std::shared_ptr<NVXLocationSource> source(new NVXLocationSource());
  return source;
}

std::shared_ptr<NVXLocationSource> NVXLocationSource::init() {
  return std::shared_ptr<NVXLocationSource>(new NVXLocationSource());
}

void NVXLocationSource::deliverLocation(std::shared_ptr<CLLocation> location) {
  if (!location || !CLLocationCoordinate2DIsValid(location->coordinate())) {
    NSLog("NVXLocationSource: ignoring " +
          (location ? "the invalid location " + location->description() : "an empty location") +
          ".");
    return;
  }
  uint64_t generation;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = location;
    // Read under the same lock as the store, so a reset comes either wholly before this delivery
    // or wholly after it and cancels it.
    generation = generation_;
  }
  // A queued block must not keep the source alive; once the last owner lets go, the fix is not
  // announced.
  std::weak_ptr<NVXLocationSource> weakSelf =
      std::static_pointer_cast<NVXLocationSource>(shared_from_this());
  NSRunLoop::mainRunLoop().performBlock([weakSelf, location, generation] {
    if (auto self = weakSelf.lock()) self->announce(location, generation);
  });
}

std::shared_ptr<CLLocation> NVXLocationSource::currentLocation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

void NVXLocationSource::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  current_.reset();
  ++generation_;
}

uint64_t NVXLocationSource::addListener(Listener listener) {
  uint64_t handle = nextHandle_++;
  // Held by shared_ptr so that the snapshot in announce keeps a listener alive while it runs, even
  // if it removes itself.
  listeners_.emplace_back(handle, std::make_shared<Listener>(std::move(listener)));
  return handle;
}

void NVXLocationSource::removeListener(uint64_t handle) {
  std::erase_if(listeners_, [handle](const auto& entry) { return entry.first == handle; });
}

void NVXLocationSource::announce(const std::shared_ptr<CLLocation>& location, uint64_t generation) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The lock ends with this block: a listener that calls currentLocation or deliverLocation
    // would otherwise lock the same mutex twice.
    if (generation != generation_) return;
  }
  // Listeners may add or remove listeners while being told: tell a snapshot, skipping the
  // ones removed meanwhile.
  auto snapshot = listeners_;
  for (const auto& [handle, listener] : snapshot) {
    bool registered = std::any_of(listeners_.begin(), listeners_.end(),
                                  [h = handle](const auto& entry) { return entry.first == h; });
    if (registered && *listener) (*listener)(location);
  }
}
