#include "demo/NVXDemoSessionClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/foundation/NSRunLoop.h"

namespace {

// A session's waits count the picker's own time only: while the main thread has nothing to do
// but another thread works for the session, the session's time stands still, however long
// the work takes on this machine.
TEST(NVXDemoSessionClockTest, TimeStandsStillWhileOtherThreadsWork) {
  std::atomic<bool> working{true};
  NVXDemoSessionClock clock(nullptr, [&] { return working.load(); });
  bool answered = false;
  // Work far longer in real time than the session waits for it.
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    NSRunLoop::mainRunLoop().performBlock([&] {
      answered = true;
      working = false;
    });
  });
  double start = clock.now();
  bool done = clock.waitUntil([&] { return answered; }, 0.1);
  worker.join();
  EXPECT_TRUE(done);
  EXPECT_LT(clock.now() - start, 0.1);

  // With nobody working, the timeout is the session's own time.
  EXPECT_FALSE(clock.waitUntil([] { return false; }, 2));
  EXPECT_GE(clock.now() - start, 2);
}

}  // namespace
