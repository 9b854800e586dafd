/*
 * Posts notifications through the default center and checks which listeners hear them. A
 * registration matches on name and, if one was given, on sender; delivery happens inside the post,
 * so the logs can be read right after it. Since all tests here share that one center, they take
 * their live observers off it at the end.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Listener : public NSObject {
 public:
  static std::shared_ptr<Listener> make() { return std::shared_ptr<Listener>(new Listener()); }
  void heard(const NSNotification& n) { log.push_back(n.name); }
  void removeOthers(const NSNotification&) {
    log.push_back("remover");
    // Runs in the middle of a delivery; the raw pointer serves to name the observer and is not
    // owned.
    if (other) NSNotificationCenter::defaultCenter()->removeObserver(other);
  }
  std::vector<std::string> log;
  const NSObject* other = nullptr;

 private:
  Listener() = default;
};

class Sender : public NSObject {
 public:
  static std::shared_ptr<Sender> make() { return std::shared_ptr<Sender>(new Sender()); }

 private:
  Sender() = default;
};

TEST(NSNotificationCenter, DeliversByNameAndSenderUntilRemoved) {
  auto center = NSNotificationCenter::defaultCenter();
  auto listener = Listener::make();
  auto sender = Sender::make();
  auto other = Sender::make();
  // A null sender accepts the name from any sender, while the next registration hears "mine" from
  // this sender only.
  center->addObserverSelectorNameObject(listener, &Listener::heard, "any", nullptr);
  center->addObserverSelectorNameObject(listener, &Listener::heard, "mine", sender);
  EXPECT_EQ(center->registrationCountForObserver(listener.get()), 2u);

  center->postNotificationNameObject("any", other);
  center->postNotificationNameObject("mine", other);  // wrong sender
  center->postNotificationNameObject("mine", sender);
  center->postNotificationNameObject("unrelated", sender);
  EXPECT_EQ(listener->log, (std::vector<std::string>{"any", "mine"}));

  // One call drops both registrations, whatever their name or sender.
  center->removeObserver(listener.get());
  EXPECT_EQ(center->registrationCountForObserver(listener.get()), 0u);
  center->postNotificationNameObject("any", sender);
  EXPECT_EQ(listener->log.size(), 2u);
}

TEST(NSNotificationCenter, SkipsObserversThatAreGoneOrRemovedDuringDelivery) {
  auto center = NSNotificationCenter::defaultCenter();
  auto remover = Listener::make();
  auto removed = Listener::make();
  auto destroyed = Listener::make();
  remover->other = removed.get();
  // The remover has to register first: observers are told in that order, and a later remover would
  // come after "removed" had already heard the post.
  center->addObserverSelectorNameObject(remover, &Listener::removeOthers, "n", nullptr);
  center->addObserverSelectorNameObject(removed, &Listener::heard, "n", nullptr);
  center->addObserverSelectorNameObject(destroyed, &Listener::heard, "n", nullptr);
  destroyed.reset();  // never removed itself: must simply be skipped

  center->postNotificationNameObject("n", nullptr);
  EXPECT_EQ(remover->log, std::vector<std::string>{"remover"});
  EXPECT_TRUE(removed->log.empty());
  center->removeObserver(remover.get());
}

}  // namespace
