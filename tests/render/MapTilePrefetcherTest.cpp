/*
 * Checks how a background worker draws map tiles ahead of need: what waits, what is in progress,
 * what is handed over and what is dropped. A held job blocks the worker until release, so a test
 * knows which tile is in progress and which still wait. The usual order is prefetch,
 * waitUntilHeldJobStarts, the call under test, release, then waitUntilIdle before results are
 * read. Jobs is declared before the Prefetcher, so it outlives the worker that runs its lambdas.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "render/NVXMapTilePrefetcher.h"

namespace {

// A tile that knows which job drew it.
using Tile = std::shared_ptr<const int>;
using Prefetcher = NVXMapTilePrefetcher<Tile>;

// Only x varies, so two of these keys are equal exactly when their x is.
NVXMapTileKey key(int x) {
  return NVXMapTileKey{7, 4, x, 3, 8};
}

// Jobs whose drawings are recorded; a job can be held at its start
// until the test lets it go, which keeps the worker busy while the test queues more.
class Jobs {
 public:
  Prefetcher::Job job(int x) {
    return {key(x), [this, x] {
              record(x);
              return std::make_shared<const int>(x);
            }};
  }
  // Works once per Jobs object: a promise gives out its future once and can be set once, and a
  // second try throws std::future_error.
  Prefetcher::Job heldJob(int x) {
    return {key(x), [this, x] {
              started_.set_value();
              release_.get_future().wait();
              record(x);
              return std::make_shared<const int>(x);
            }};
  }
  void waitUntilHeldJobStarts() { started_.get_future().wait(); }
  void release() { release_.set_value(); }
  // Locks because the worker may be recording at the same time; a tile never drawn gets a fresh
  // entry of 0.
  int drawsOf(int x) {
    std::lock_guard<std::mutex> lock(mutex_);
    return draws_[x];
  }

 private:
  void record(int x) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++draws_[x];
  }
  std::mutex mutex_;
  std::map<int, int> draws_;
  std::promise<void> started_, release_;
};

std::vector<Prefetcher::Job> list(std::initializer_list<Prefetcher::Job> j) {
  return std::vector<Prefetcher::Job>(j);
}

TEST(MapTilePrefetcher, ANewRequestReplacesWhatWaitsAndEachTileIsHandedOverOnce) {
  Jobs jobs;
  Prefetcher prefetcher;
  prefetcher.prefetch(list({jobs.heldJob(1), jobs.job(2), jobs.job(3)}));
  jobs.waitUntilHeldJobStarts();
  EXPECT_TRUE(prefetcher.hasTile(key(1))) << "in progress";
  EXPECT_TRUE(prefetcher.hasTile(key(2))) << "waiting";
  // 2 is no longer near; 1 is being drawn already.
  prefetcher.prefetch(list({jobs.job(1), jobs.job(4), jobs.job(3)}));
  EXPECT_FALSE(prefetcher.hasTile(key(2)));
  jobs.release();
  prefetcher.waitUntilIdle();

  // 1 was already in progress; 4 and 3 follow in the order of the new list, although 3 had been
  // waiting since the old one.
  auto finished = prefetcher.takeFinishedTiles();
  ASSERT_EQ(finished.size(), 3u);
  EXPECT_EQ(finished[0].first, key(1));
  EXPECT_EQ(finished[1].first, key(4));
  EXPECT_EQ(finished[2].first, key(3));
  for (const auto& [k, tile] : finished) {
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(*tile, k.x) << "each key with its own tile";
  }
  EXPECT_EQ(jobs.drawsOf(1), 1);
  EXPECT_EQ(jobs.drawsOf(2), 0);
  EXPECT_EQ(prefetcher.drawCount(), 3u);
  EXPECT_TRUE(prefetcher.takeFinishedTiles().empty());
  EXPECT_FALSE(prefetcher.hasTile(key(3)));
}

TEST(MapTilePrefetcher, TakingATileWaitsForTheOneInProgressAndDropsAWaitingOne) {
  Jobs jobs;
  Prefetcher prefetcher;
  prefetcher.prefetch(list({jobs.heldJob(1), jobs.job(2), jobs.job(3)}));
  jobs.waitUntilHeldJobStarts();
  EXPECT_FALSE(prefetcher.takeTile(key(2)).has_value()) << "waiting: the caller draws it";
  // takeTile blocks this thread until the held job is done, so another thread has to release it;
  // otherwise neither would move.
  std::thread releaser([&] { jobs.release(); });
  auto inProgress = prefetcher.takeTile(key(1));
  releaser.join();
  ASSERT_TRUE(inProgress.has_value() && *inProgress);
  EXPECT_EQ(**inProgress, 1);
  EXPECT_EQ(jobs.drawsOf(1), 1) << "drawn once, by the worker";
  prefetcher.waitUntilIdle();
  EXPECT_EQ(jobs.drawsOf(2), 0);
  EXPECT_EQ(jobs.drawsOf(3), 1);
  EXPECT_FALSE(prefetcher.takeTile(key(9)).has_value()) << "never asked for";
}

TEST(MapTilePrefetcher, CancellingThrowsAwayEvenTheTileInProgress) {
  Jobs jobs;
  Prefetcher prefetcher;
  prefetcher.prefetch(list({jobs.heldJob(1), jobs.job(2)}));
  jobs.waitUntilHeldJobStarts();
  prefetcher.cancelAll();
  jobs.release();
  prefetcher.waitUntilIdle();
  EXPECT_TRUE(prefetcher.takeFinishedTiles().empty());
  EXPECT_EQ(jobs.drawsOf(2), 0);
  EXPECT_FALSE(prefetcher.takeTile(key(1)).has_value());
}

TEST(MapTilePrefetcher, GoingAwayJoinsTheWorkerAfterTheTileInProgress) {
  Jobs jobs;
  {
    Prefetcher prefetcher;
    prefetcher.prefetch(list({jobs.heldJob(1), jobs.job(2)}));
    jobs.waitUntilHeldJobStarts();
    // The destructor at the end of the block joins the worker, which would wait forever if the job
    // were still held.
    jobs.release();
  }
  EXPECT_EQ(jobs.drawsOf(1), 1);
  Prefetcher unused;  // never asked: no worker to join
}

}  // namespace
