#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"

using NSNotificationName = std::string;

struct NSNotification {
  NSNotificationName name;
  std::shared_ptr<NSObject> object;  // the sender, or empty
};

// Delivers posted notifications to the observers registered for their name. Observers are not
// owned: a registration of an observer that has been destroyed is skipped. Handlers run on the
// thread that posts, one registration at a time, in registration order.
class NSNotificationCenter final : public NSObject {
 public:
  static std::shared_ptr<NSNotificationCenter> defaultCenter();

  // addObserver:selector:name:object: with a member function as the selector. A null sender
  // means notifications of that name from any sender.
  template <class T>
  void addObserverSelectorNameObject(const std::shared_ptr<T>& observer,
                                     void (T::*selector)(const NSNotification&),
                                     const NSNotificationName& name,
                                     const std::shared_ptr<NSObject>& sender) {
    std::weak_ptr<T> weakObserver = observer;
    addRegistration(static_cast<const NSObject*>(observer.get()), observer, name, sender,
                    [weakObserver, selector](const NSNotification& notification) {
                      if (auto strong = weakObserver.lock()) ((*strong).*selector)(notification);
                    });
  }

  void postNotificationNameObject(const NSNotificationName& name,
                                  const std::shared_ptr<NSObject>& sender);

  // Removes every registration of the observer. Safe to call from the observer's destructor.
  void removeObserver(const NSObject* observer);

  // Number of registrations the observer has.
  std::size_t registrationCountForObserver(const NSObject* observer) const;

 private:
  NSNotificationCenter() = default;

  struct Registration {
    uint64_t id;
    const NSObject* key;
    std::weak_ptr<void> observer;
    NSNotificationName name;
    std::weak_ptr<NSObject> sender;
    bool anySender;
    std::function<void(const NSNotification&)> handler;
  };

  void addRegistration(const NSObject* key, std::weak_ptr<void> observer,
                       const NSNotificationName& name, const std::shared_ptr<NSObject>& sender,
                       std::function<void(const NSNotification&)> handler);

  mutable std::mutex mutex_;
  std::vector<Registration> registrations_;
  uint64_t nextId_ = 1;
};
