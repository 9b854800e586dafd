/*
 * Drives key-value observing with a Tracker that announces changes of its location and a Watcher
 * that records what it is told. Announcements arrive inside setLocation, so the tests look at the
 * recorded calls right after it. They cover what the options add to a call, removal from outside
 * and from within a call, and an observer that dies while still registered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"
#include "tests/support/LogCapture.h"

namespace {

// An object with one observable property, the way the map publishes its location.
class Tracker : public NSObject {
 public:
  // The private constructor is out of reach for std::make_shared, hence the plain new inside the
  // class.
  static std::shared_ptr<Tracker> make() { return std::shared_ptr<Tracker>(new Tracker()); }
  void setLocation(std::shared_ptr<CLLocation> location) {
    auto old = location_;
    // Stored before the announcement, so an observer that asks valueForKey while being told gets
    // the new location.
    location_ = std::move(location);
    didChangeValueForKey("location", old, location_);
  }
  std::shared_ptr<NSObject> valueForKey(const std::string& key) const override {
    return key == "location" ? location_ : nullptr;
  }

 private:
  Tracker() = default;
  std::shared_ptr<CLLocation> location_;
};

class Watcher : public NSObject {
 public:
  static std::shared_ptr<Watcher> make() { return std::shared_ptr<Watcher>(new Watcher()); }
  void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, NSObject* object,
                                                   const NSKeyValueChange& change,
                                                   void* context) override {
    // Recorded before the removal below, so the call that triggers it still counts.
    calls.push_back({keyPath, object, change, context});
    // The cast holds because these tests observe Trackers only. The removal runs while the tracker
    // is still delivering, so delivery has to cope with its registrations changing.
    if (removeOnFirst) static_cast<Tracker*>(object)->removeObserverForKeyPath(this, keyPath);
  }
  struct Call {
    std::string keyPath;
    NSObject* object;
    NSKeyValueChange change;
    void* context;
  };
  std::vector<Call> calls;
  bool removeOnFirst = false;

 private:
  Watcher() = default;
};

TEST(KeyValueObserving, OptionsZeroAnnouncesLaterChangesOnlyWithoutValues) {
  auto tracker = Tracker::make();
  tracker->setLocation(CLLocation::initWithLatitudeLongitude(1, 2));
  auto watcher = Watcher::make();
  tracker->addObserverForKeyPathOptionsContext(watcher, "location", 0, nullptr);
  EXPECT_TRUE(watcher->calls.empty()) << "the current value is not announced";

  tracker->setLocation(CLLocation::initWithLatitudeLongitude(3, 4));
  ASSERT_EQ(watcher->calls.size(), 1u);
  EXPECT_EQ(watcher->calls[0].keyPath, "location");
  EXPECT_EQ(watcher->calls[0].object, tracker.get());
  // Options of 0 do not ask for the new value, so it stays null although a location was set.
  EXPECT_EQ(watcher->calls[0].change.newValue, nullptr);
  EXPECT_EQ(watcher->calls[0].context, nullptr);

  EXPECT_TRUE(tracker->removeObserverForKeyPath(watcher.get(), "location"));
  // Going to null is a change too; the count stays at 1 because of the removal, not the value.
  tracker->setLocation(nullptr);
  EXPECT_EQ(watcher->calls.size(), 1u);
}

TEST(KeyValueObserving, InitialAndNewOptionsCarryValues) {
  auto tracker = Tracker::make();
  auto first = CLLocation::initWithLatitudeLongitude(1, 2);
  tracker->setLocation(first);
  auto watcher = Watcher::make();
  int context = 7;
  tracker->addObserverForKeyPathOptionsContext(
      watcher, "location", NSKeyValueObservingOptionInitial | NSKeyValueObservingOptionNew,
      &context);
  // The location was set before registering, so this single call comes from the Initial option.
  ASSERT_EQ(watcher->calls.size(), 1u);
  EXPECT_TRUE(watcher->calls[0].change.initial);
  EXPECT_EQ(watcher->calls[0].change.newValue, first);
  EXPECT_EQ(watcher->calls[0].context, &context);
  tracker->removeObserverForKeyPath(watcher.get(), "location");
}

TEST(KeyValueObserving, RemovingAnUnregisteredObserverIsReportedNotFatal) {
  LogCapture log;
  auto tracker = Tracker::make();
  auto watcher = Watcher::make();
  EXPECT_FALSE(tracker->removeObserverForKeyPath(watcher.get(), "location"));
  EXPECT_EQ(log.countContaining("not registered as an observer"), 1u);
  // An observer that removes itself while being told, then once more: the second is reported.
  watcher->removeOnFirst = true;
  tracker->addObserverForKeyPathOptionsContext(watcher, "location", 0, nullptr);
  tracker->setLocation(CLLocation::initWithLatitudeLongitude(1, 1));
  tracker->setLocation(CLLocation::initWithLatitudeLongitude(2, 2));
  // The first change was recorded and ended the registration, so the second reached nobody.
  EXPECT_EQ(watcher->calls.size(), 1u);
  EXPECT_FALSE(tracker->removeObserverForKeyPath(watcher.get(), "location"));
  EXPECT_EQ(log.countContaining("not registered as an observer"), 2u);
}

TEST(KeyValueObserving, ObserverDestroyedBeforeTheObservedObjectIsForgotten) {
  auto tracker = Tracker::make();
  {
    auto watcher = Watcher::make();
    tracker->addObserverForKeyPathOptionsContext(watcher, "location", 0, nullptr);
    EXPECT_EQ(tracker->observationCountForKeyPath("location"), 1u);
  }
  // Nobody called remove: the registration must not keep the watcher alive, or the count would
  // still be 1.
  EXPECT_EQ(tracker->observationCountForKeyPath("location"), 0u);
  tracker->setLocation(CLLocation::initWithLatitudeLongitude(1, 2));  // must not touch it
}

}  // namespace
