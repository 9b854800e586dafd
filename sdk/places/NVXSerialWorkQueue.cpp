#include "sdk/places/NVXSerialWorkQueue.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/foundation/NSLog.h"

// Shared by the queue and its thread, so that a thread still finishing never touches a queue
// that is gone.
struct NVXSerialWorkQueue::State {
  std::string name;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> tasks;
  bool stopping = false;
  std::thread thread;
  std::thread::id threadID;

  void run() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return stopping || !tasks.empty(); });
        if (tasks.empty()) return;
        task = std::move(tasks.front());
        tasks.pop_front();
      }
      try {
        task();
      } catch (const std::exception& exception) {
        // Tasks answer their own failures; one that throws is a bug, which must not end the
        // thread and strand the tasks behind it.
        NSLog("NVXSerialWorkQueue " + name + ": a task threw " + exception.what());
      } catch (...) {
        NSLog("NVXSerialWorkQueue " + name + ": a task threw");
      }
    }
  }
};

std::shared_ptr<NVXSerialWorkQueue> NVXSerialWorkQueue::initWithName(std::string name) {
  return std::shared_ptr<NVXSerialWorkQueue>(new NVXSerialWorkQueue(std::move(name)));
}

NVXSerialWorkQueue::NVXSerialWorkQueue(std::string name) : state_(std::make_shared<State>()) {
  state_->name = std::move(name);
}

NVXSerialWorkQueue::~NVXSerialWorkQueue() {
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
    thread = std::move(state_->thread);
  }
  state_->wake.notify_all();
  if (!thread.joinable()) return;
  // A queue released by one of its own tasks cannot wait for itself; its thread ends on its
  // own once the tasks left have run.
  if (thread.get_id() == std::this_thread::get_id())
    thread.detach();
  else
    thread.join();
}

void NVXSerialWorkQueue::performTask(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->tasks.push_back(std::move(task));
    if (!state_->thread.joinable() && !state_->stopping) {
      state_->thread = std::thread([state = state_] {
        pthread_setname_np(pthread_self(), state->name.substr(0, 15).c_str());
        state->run();
      });
      state_->threadID = state_->thread.get_id();
    }
  }
  state_->wake.notify_one();
}

bool NVXSerialWorkQueue::isCurrentThread() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->threadID == std::this_thread::get_id();
}
