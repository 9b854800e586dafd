/*
 * Implements the textual identity of objects and their property observation. Registrations sit in
 * a per-object list: adding appends, removing takes the newest match, and an announced change goes
 * to the live observers of its key. Observers are held weakly, and expired entries stay in the
 * list until the next announced change of any key. The list has no lock, so calls on one object
 * must not overlap between threads.
 */
#include "platform/foundation/NSObject.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/NSLog.h"

std::string NSStringFromTypeInfo(const std::type_info& type) {
  int status = 0;
  // With a null output buffer the demangler allocates the result with malloc, hence the free
  // below; on failure the mangled name is used instead, and freeing null does nothing.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : type.name();
  std::free(demangled);
  return name;
}

NSObject::NSObject() = default;
NSObject::~NSObject() = default;

std::string NSObject::className() const {
  // The object is polymorphic, so typeid gives its dynamic class; during construction or
  // destruction it gives the class whose constructor or destructor is running.
  return NSStringFromTypeInfo(typeid(*this));
}

std::string NSObject::description() const {
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  return "<" + className() + ": " + address + ">";
}

void NSObject::addObserverForKeyPathOptionsContext(const std::shared_ptr<NSObject>& observer,
                                                   const std::string& keyPath, unsigned options,
                                                   void* context) {
  if (!observer) return;
  if (!observations_) observations_ = std::make_unique<std::vector<Observation>>();
  // Duplicates are not merged: an observer added twice for a key path is told twice and needs two
  // removals.
  observations_->push_back({observer.get(), observer, keyPath, options, context});
  if (options & NSKeyValueObservingOptionInitial) {
    NSKeyValueChange change;
    change.initial = true;
    if (options & NSKeyValueObservingOptionNew) change.newValue = valueForKey(keyPath);
    // Sent after the registration is stored, so the observer can already remove itself from inside
    // this call.
    observer->observeValueForKeyPathOfObjectChangeContext(keyPath, this, change, context);
  }
}

bool NSObject::removeObserverForKeyPath(const NSObject* observer, const std::string& keyPath) {
  if (observations_) {
    auto& list = *observations_;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (it->key == observer && it->keyPath == keyPath) {
        // A reverse iterator's base is one element further on, so step once before converting: for
        // a match at index 1, it.base() is index 2 and std::next(it).base() is index 1.
        list.erase(std::next(it).base());
        return true;
      }
    }
  }
  NSLog("Cannot remove an observer " + (observer ? observer->description() : "(null)") +
        " for the key path \"" + keyPath + "\" from " + description() +
        " because it is not registered as an observer.");
  return false;
}

std::size_t NSObject::observationCountForKeyPath(const std::string& keyPath) const {
  if (!observations_) return 0;
  return std::count_if(observations_->begin(), observations_->end(), [&](const Observation& o) {
    return o.keyPath == keyPath && !o.observer.expired();
  });
}

void NSObject::observeValueForKeyPathOfObjectChangeContext(const std::string&, NSObject*,
                                                           const NSKeyValueChange&, void*) {}

std::shared_ptr<NSObject> NSObject::valueForKey(const std::string&) const {
  return nullptr;
}

// Observers added during the announcement are not in the snapshot and first hear the next change.
// The list is checked again before each call, since an earlier observer may have removed a later
// one.
void NSObject::didChangeValueForKey(const std::string& key,
                                    const std::shared_ptr<NSObject>& oldValue,
                                    const std::shared_ptr<NSObject>& newValue) {
  if (!observations_) return;
  // An observer may release the last owner of this object while being told.
  auto keepAlive = weak_from_this().lock();
  // Forget observers that were destroyed while registered.
  std::erase_if(*observations_, [](const Observation& o) { return o.observer.expired(); });
  // Observers may register or remove themselves while being told; tell a snapshot, and skip
  // registrations removed in the meantime.
  std::vector<Observation> snapshot = *observations_;
  for (const Observation& o : snapshot) {
    if (o.keyPath != key) continue;
    // The locked pointer keeps the observer alive until its call returns, even if it drops its own
    // last owner.
    auto observer = o.observer.lock();
    if (!observer) continue;
    bool stillRegistered =
        std::any_of(observations_->begin(), observations_->end(), [&](const Observation& r) {
          return r.key == o.key && r.keyPath == o.keyPath && r.context == o.context;
        });
    if (!stillRegistered) continue;
    NSKeyValueChange change;
    if (o.options & NSKeyValueObservingOptionOld) change.oldValue = oldValue;
    if (o.options & NSKeyValueObservingOptionNew) change.newValue = newValue;
    observer->observeValueForKeyPathOfObjectChangeContext(key, this, change, o.context);
  }
}
