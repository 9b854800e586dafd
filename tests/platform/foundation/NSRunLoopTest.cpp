/*
 * Tests the main run loop: posted blocks, turn observers, timers on a virtual clock and work
 * arriving from other threads. Blocks wait until the test runs the loop, and timers wait until it
 * moves the clock or waits with runUntil. The last test checks that dispatch_once runs its block a
 * single time when threads compete.
 */
#include "platform/foundation/NSRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NSOnce.h"
#include "platform/foundation/NSThread.h"

namespace {

NSRunLoop& loop() {
  return NSRunLoop::mainRunLoop();
}

TEST(NSRunLoop, PostedTasksRunInOrderInALaterTurnFollowedByTurnObservers) {
  std::vector<std::string> log;
  loop().performBlock([&] {
    log.push_back("a");
    loop().performBlock([&] { log.push_back("c"); });
  });
  loop().performBlock([&] { log.push_back("b"); });
  auto observer = loop().addTurnObserver([&] { log.push_back("|"); });
  EXPECT_TRUE(log.empty()) << "nothing runs inside the posting call";
  loop().runUntilIdle();
  loop().removeTurnObserver(observer);
  // The task posted by "a" waits for the next turn; every turn ends with the observers.
  ASSERT_GE(log.size(), 5u);
  // Only the first five entries are compared, since further turns may add more "|" marks.
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5),
            (std::vector<std::string>{"a", "b", "|", "c", "|"}));
}

TEST(NSRunLoop, VirtualClockFiresTimersAtTheirOwnTimes) {
  double start = loop().currentTime();
  std::vector<std::pair<std::string, double>> fired;
  auto late = NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(0.8, false, [&](NSTimer&) {
    fired.push_back({"late", loop().currentTime() - start});
  });
  auto early = NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(0.4, false, [&](NSTimer&) {
    fired.push_back({"early", loop().currentTime() - start});
  });
  int ticks = 0;
  auto ticker =
      NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(0.25, true, [&](NSTimer&) { ++ticks; });
  loop().runUntilIdle();
  EXPECT_TRUE(fired.empty()) << "time stands still until the test moves it";

  loop().advanceBy(1.0);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[0].first, "early");
  // Inside a timer's block the clock shows that timer's due time, not the end of the whole
  // advance.
  EXPECT_NEAR(fired[0].second, 0.4, 1e-9);
  EXPECT_EQ(fired[1].first, "late");
  EXPECT_NEAR(fired[1].second, 0.8, 1e-9);
  // Due at 0.25, 0.5, 0.75 and 1.0: a timer due exactly at the end of the advance still fires.
  EXPECT_EQ(ticks, 4);
  EXPECT_NEAR(loop().currentTime() - start, 1.0, 1e-9);
  EXPECT_FALSE(early->isValid());

  // A repeating timer has to be stopped here, as its block refers to the local ticks.
  ticker->invalidate();
  loop().advanceBy(1.0);
  EXPECT_EQ(ticks, 4);
}

TEST(NSRunLoop, TasksFromOtherThreadsRunOnTheMainThread) {
  EXPECT_TRUE(NSThread::isMainThread());
  // Starts as true so that the final check fails unless the worker really stored its answer.
  std::atomic<bool> workerWasMain{true};
  bool ranOnMain = false;
  std::thread worker([&] {
    workerWasMain = NSThread::isMainThread();
    loop().performBlock([&] { ranOnMain = NSThread::isMainThread(); });
  });
  // The wait comes before the join. ranOnMain can be a plain bool because it is written and read
  // on the main thread; the worker only posts the block.
  EXPECT_TRUE(loop().runUntil([&] { return ranOnMain; }, 5.0));
  worker.join();
  EXPECT_FALSE(workerWasMain);
}

TEST(NSRunLoop, RunUntilJumpsTheVirtualClockToTheNextTimer) {
  bool fired = false;
  // The returned timer is dropped at once and must fire all the same, so its life cannot depend on
  // the caller.
  NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(30, false, [&](NSTimer&) { fired = true; });
  // A 30 second timer fires within a limit of 1.0, so the limit does not count virtual seconds.
  EXPECT_TRUE(loop().runUntil([&] { return fired; }, 1.0));
}

TEST(DispatchOnce, RunsTheBlockOnceAcrossThreads) {
  dispatch_once_t token;
  std::atomic<int> runs{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] { dispatch_once(token, [&] { ++runs; }); });
  }
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(runs.load(), 1);
}

}  // namespace
