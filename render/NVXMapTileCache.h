#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

// One drawn map tile: which palette, the tile's zoom level and indexes, and its width in
// pixels (256 points at the screen's scale, times the camera zoom's fraction above the level).
struct NVXMapTileKey {
  uint64_t palette = 0;
  int zoom = 0;
  int x = 0;
  int y = 0;
  int pixelSize = 0;

  std::size_t byteCount() const {
    return static_cast<std::size_t>(pixelSize) * static_cast<std::size_t>(pixelSize) * 4;
  }
  friend bool operator==(const NVXMapTileKey&, const NVXMapTileKey&) = default;
};

struct NVXMapTileKeyHash {
  std::size_t operator()(const NVXMapTileKey& k) const {
    uint64_t h = k.palette;
    for (int v : {k.zoom, k.x, k.y, k.pixelSize}) {
      h = (h ^ static_cast<uint64_t>(static_cast<uint32_t>(v))) * 1099511628211ull;
    }
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

// The drawn tiles, least recently used dropped first once their pixels pass the byte limit
// (the tile just drawn always stays). Tile is the image type, copied cheaply (a shared handle).
template <class Tile>
class NVXMapTileCache {
 public:
  using Drawer = std::function<Tile(const NVXMapTileKey&)>;

  explicit NVXMapTileCache(std::size_t byteLimit) : byteLimit_(byteLimit) {}

  // The cached tile, or the one the drawer makes now, which is then kept.
  Tile tileForKey(const NVXMapTileKey& key, const Drawer& draw) {
    if (const Tile* cached = cachedTile(key)) return *cached;
    Tile tile = draw(key);
    ++drawCount_;
    keepTile(key, tile);
    return tile;
  }

  // Keeps a tile drawn elsewhere (not counted as drawn here), as the most recently used; a
  // tile already cached under the key stays as it is.
  void keepTile(const NVXMapTileKey& key, Tile tile) {
    if (cachedTile(key)) return;
    order_.emplace_front(key, std::move(tile));
    entries_[key] = order_.begin();
    sizes_[sizeless(key)].push_back(key.pixelSize);
    bytes_ += key.byteCount();
    evict();
  }

  // Whether the tile is cached, without making it the most recently used.
  bool containsTile(const NVXMapTileKey& key) const { return entries_.count(key) != 0; }

  // The cached tile (now the most recently used), or nullptr; never draws.
  const Tile* cachedTile(const NVXMapTileKey& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->second;
  }

  // The cached drawing of the same tile whose pixel size is nearest to the key's, or nullptr;
  // never draws. For a zoom in motion, which would otherwise draw every tile anew each frame.
  const Tile* cachedTileOfAnySize(const NVXMapTileKey& key, NVXMapTileKey* found) {
    auto it = sizes_.find(sizeless(key));
    if (it == sizes_.end() || it->second.empty()) return nullptr;
    int best = it->second.front();
    for (int size : it->second) {
      if (std::abs(size - key.pixelSize) < std::abs(best - key.pixelSize)) best = size;
    }
    NVXMapTileKey match = key;
    match.pixelSize = best;
    if (found) *found = match;
    return cachedTile(match);
  }

  // How many tiles were drawn over the cache's life: each miss draws one.
  uint64_t drawCount() const { return drawCount_; }
  std::size_t count() const { return entries_.size(); }
  std::size_t byteCount() const { return bytes_; }
  std::size_t byteLimit() const { return byteLimit_; }
  void clear() {
    entries_.clear();
    order_.clear();
    sizes_.clear();
    bytes_ = 0;
  }

 private:
  void evict() {
    while (bytes_ > byteLimit_ && order_.size() > 1) {
      const NVXMapTileKey& oldest = order_.back().first;
      bytes_ -= oldest.byteCount();
      auto sizes = sizes_.find(sizeless(oldest));
      if (sizes != sizes_.end()) {
        std::erase(sizes->second, oldest.pixelSize);
        if (sizes->second.empty()) sizes_.erase(sizes);
      }
      entries_.erase(oldest);
      order_.pop_back();
    }
  }

  static NVXMapTileKey sizeless(NVXMapTileKey key) {
    key.pixelSize = 0;
    return key;
  }

  using Entry = std::pair<NVXMapTileKey, Tile>;
  std::size_t byteLimit_;
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<NVXMapTileKey, typename std::list<Entry>::iterator, NVXMapTileKeyHash>
      entries_;
  // The pixel sizes cached of each tile.
  std::unordered_map<NVXMapTileKey, std::vector<int>, NVXMapTileKeyHash> sizes_;
  std::size_t bytes_ = 0;
  uint64_t drawCount_ = 0;
};
