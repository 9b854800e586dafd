#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class NSObject;

// Options of property observation; 0 announces later changes only, with no values.
enum NSKeyValueObservingOptions : unsigned {
  NSKeyValueObservingOptionNone = 0,
  NSKeyValueObservingOptionNew = 1,
  NSKeyValueObservingOptionOld = 2,
  NSKeyValueObservingOptionInitial = 4,
};

// What an observer is told of a change. The values are present only when asked for.
struct NSKeyValueChange {
  std::shared_ptr<NSObject> oldValue;
  std::shared_ptr<NSObject> newValue;
  bool initial = false;  // announced at registration (NSKeyValueObservingOptionInitial)
};

// The root of the platform's object classes: identity, a textual description, class tests and
// property observation. Objects are always owned through std::shared_ptr; every class offers
// static factories instead of public constructors.
class NSObject : public std::enable_shared_from_this<NSObject> {
 public:
  virtual ~NSObject();
  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;

  // The class name as written in the source.
  std::string className() const;
  // "<ClassName: 0x...>" unless a class says more.
  virtual std::string description() const;

  template <class T>
  bool isKindOfClass() const {
    return dynamic_cast<const T*>(this) != nullptr;
  }
  template <class T>
  bool isMemberOfClass() const {
    return typeid(*this) == typeid(T);
  }

  // Property observation. The observer is not owned: an observer destroyed while registered
  // is skipped and forgotten. Announcements go to observers in registration order.
  void addObserverForKeyPathOptionsContext(const std::shared_ptr<NSObject>& observer,
                                           const std::string& keyPath, unsigned options,
                                           void* context);
  // Removes the observer's most recent registration for the key path. Removing an observer
  // that is not registered changes nothing, logs a clear message and returns false.
  bool removeObserverForKeyPath(const NSObject* observer, const std::string& keyPath);
  // Number of registrations for the key path, live observers only.
  std::size_t observationCountForKeyPath(const std::string& keyPath) const;

  // Receives the announcements of an observed property; the default ignores them.
  virtual void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath,
                                                           NSObject* object,
                                                           const NSKeyValueChange& change,
                                                           void* context);

  // The current value of an observable property, for NSKeyValueObservingOptionInitial.
  virtual std::shared_ptr<NSObject> valueForKey(const std::string& key) const;

 protected:
  NSObject();

  // Announces a change of an observable property to its observers.
  void didChangeValueForKey(const std::string& key, const std::shared_ptr<NSObject>& oldValue,
                            const std::shared_ptr<NSObject>& newValue);

  template <class T>
  std::shared_ptr<T> selfPtr() {
    return std::static_pointer_cast<T>(shared_from_this());
  }
  template <class T>
  std::shared_ptr<const T> selfPtr() const {
    return std::static_pointer_cast<const T>(shared_from_this());
  }
  template <class T>
  std::weak_ptr<T> weakSelf() {
    return std::static_pointer_cast<T>(shared_from_this());
  }

 private:
  struct Observation {
    const NSObject* key;
    std::weak_ptr<NSObject> observer;
    std::string keyPath;
    unsigned options;
    void* context;
  };
  std::unique_ptr<std::vector<Observation>> observations_;
};

// A class name from a type, for messages.
std::string NSStringFromTypeInfo(const std::type_info& type);
