#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"

// A thread of its own that runs tasks one at a time, in the order they were given. The thread
// starts with the first task. Destroying the queue runs the tasks still waiting, then ends
// the thread: nothing handed to it is ever dropped.
class NVXSerialWorkQueue final : public NSObject {
 public:
  // `name` names the thread (at most 15 characters show in debuggers).
  static std::shared_ptr<NVXSerialWorkQueue> initWithName(std::string name);
  ~NVXSerialWorkQueue() override;

  // From any thread, including the queue's own.
  void performTask(std::function<void()> task);
  // Whether the caller runs on the queue's thread.
  bool isCurrentThread() const;

 private:
  struct State;
  explicit NVXSerialWorkQueue(std::string name);

  std::shared_ptr<State> state_;
};
