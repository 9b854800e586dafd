#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "render/NVXMapTileCache.h"

// Draws map tiles on a worker thread before a frame needs them: the tiles just outside the
// visible area, so that a pan finds its next column drawn instead of drawing it inside one
// frame. The frame's thread asks for tiles, takes the finished ones into its cache, and waits
// for a tile that is being drawn rather than drawing it a second time.
//
// A drawer must only read what nothing else changes while it runs (its own copies, immutable
// data it keeps alive): it runs on the worker. The worker starts with the first request and
// is joined by the destructor, after the tile in progress, if any. Tile is the image type, as
// in NVXMapTileCache.
template <class Tile>
class NVXMapTilePrefetcher {
 public:
  using Drawer = std::function<Tile()>;
  struct Job {
    NVXMapTileKey key;
    Drawer draw;
  };

  NVXMapTilePrefetcher() = default;
  ~NVXMapTilePrefetcher() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      waiting_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }
  NVXMapTilePrefetcher(const NVXMapTilePrefetcher&) = delete;
  NVXMapTilePrefetcher& operator=(const NVXMapTilePrefetcher&) = delete;

  // Replaces the tiles waiting to be drawn with these, drawn in this order; those in progress
  // or finished and not yet taken are not drawn again. Asking with the tiles still wanted, the
  // ones no longer wanted are dropped before they cost anything.
  void prefetch(std::vector<Job> jobs) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting_.clear();
      for (auto& job : jobs) {
        if (job.draw && !isDrawingOrDone(job.key)) waiting_.push_back(std::move(job));
      }
      if (waiting_.empty()) return;
      if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
  }

  // Whether the tile is waiting, in progress, or finished and not yet taken.
  bool hasTile(const NVXMapTileKey& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto waiting = [&](const Job& job) { return job.key == key; };
    return isDrawingOrDone(key) || std::any_of(waiting_.begin(), waiting_.end(), waiting);
  }

  // A finished tile, or the one in progress once it is done; nullopt otherwise, and a tile
  // that was only waiting is dropped from the queue, since the caller draws it now.
  std::optional<Tile> takeTile(const NVXMapTileKey& key) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::erase_if(waiting_, [&](const Job& job) { return job.key == key; });
    finished_.wait(lock, [&] { return inProgress_ != key; });
    auto found = std::find_if(done_.begin(), done_.end(),
                              [&](const auto& entry) { return entry.first == key; });
    if (found == done_.end()) return std::nullopt;
    Tile tile = std::move(found->second);
    done_.erase(found);
    return tile;
  }

  // Every finished tile, each handed over once.
  std::vector<std::pair<NVXMapTileKey, Tile>> takeFinishedTiles() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(done_, {});
  }

  // Forgets the waiting and finished tiles; the one in progress is thrown away when done.
  void cancelAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.clear();
    done_.clear();
    ++generation_;
  }

  // Returns once nothing is waiting or in progress.
  void waitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return waiting_.empty() && !inProgress_; });
  }

  // How many tiles the worker has drawn.
  uint64_t drawCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return drawCount_;
  }

 private:
  // Called with the mutex held.
  bool isDrawingOrDone(const NVXMapTileKey& key) const {
    auto finished = [&](const auto& entry) { return entry.first == key; };
    return inProgress_ == key || std::any_of(done_.begin(), done_.end(), finished);
  }

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      Job job = std::move(waiting_.front());
      waiting_.pop_front();
      inProgress_ = job.key;
      uint64_t generation = generation_;
      lock.unlock();
      Tile tile = job.draw();
      job.draw = nullptr;  // its captures are released here, off the lock
      lock.lock();
      ++drawCount_;
      if (generation == generation_) done_.emplace_back(job.key, std::move(tile));
      inProgress_.reset();
      finished_.notify_all();
    }
  }

  mutable std::mutex mutex_;
  std::condition_variable wake_;      // the worker: a job or the stop
  std::condition_variable finished_;  // the frame's thread: a tile done
  std::deque<Job> waiting_;
  std::optional<NVXMapTileKey> inProgress_;
  std::vector<std::pair<NVXMapTileKey, Tile>> done_;
  uint64_t generation_ = 0;  // cancelAll() makes the tile in progress stale
  uint64_t drawCount_ = 0;
  bool stopping_ = false;
  std::thread worker_;
};
