/*
 * Keeps one mutex-guarded list of registrations and matches posts against it by name and sender. A
 * post first gathers the ids of matching registrations under the lock, then looks each one up
 * again and calls it with the lock released, so a handler may post, register or remove without
 * deadlocking. A registration added by a handler is not among the gathered ids and first hears the
 * next post.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>

std::shared_ptr<NSNotificationCenter> NSNotificationCenter::defaultCenter() {
  static const std::shared_ptr<NSNotificationCenter> center(new NSNotificationCenter());
  return center;
}

void NSNotificationCenter::addRegistration(const NSObject* key, std::weak_ptr<void> observer,
                                           const NSNotificationName& name,
                                           const std::shared_ptr<NSObject>& sender,
                                           std::function<void(const NSNotification&)> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The null test is stored as a flag because a weak pointer to a destroyed sender also locks to
  // null; without it, a registration for one dead sender would look like one for any sender.
  registrations_.push_back(
      {nextId_++, key, std::move(observer), name, sender, sender == nullptr, std::move(handler)});
}

void NSNotificationCenter::postNotificationNameObject(const NSNotificationName& name,
                                                      const std::shared_ptr<NSObject>& sender) {
  std::vector<uint64_t> ids;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(registrations_, [](const Registration& r) { return r.observer.expired(); });
    for (const Registration& r : registrations_) {
      if (r.name != name) continue;
      if (!r.anySender && r.sender.lock() != sender) continue;
      ids.push_back(r.id);
    }
  }
  NSNotification notification{name, sender};
  for (uint64_t id : ids) {
    // A handler may remove registrations (its own or others'); look each one up again.
    std::function<void(const NSNotification&)> handler;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = std::find_if(registrations_.begin(), registrations_.end(),
                             [id](const Registration& r) { return r.id == id; });
      if (it == registrations_.end()) continue;
      // Copied so that the callable outlives its registration if the handler removes itself while
      // running.
      handler = it->handler;
    }
    handler(notification);
  }
}

void NSNotificationCenter::removeObserver(const NSObject* observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(registrations_, [observer](const Registration& r) { return r.key == observer; });
}

std::size_t NSNotificationCenter::registrationCountForObserver(const NSObject* observer) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::count_if(registrations_.begin(), registrations_.end(),
                       [observer](const Registration& r) { return r.key == observer; });
}
