#include <gtest/gtest.h>

#include <string>

#include "render/NVXMapTileCache.h"
#include "tests/render/MapRenderTestCase.h"

namespace {

class MapTiles : public MapRenderTestCase {};

// At zoom 3 the 512 x 512 point map, its centre on a tile corner, shows exactly 2 x 2 tiles.
TEST_F(MapTiles, ATileIsDrawnOncePerTileAndZoomAndAPanDrawsOnlyTheNewOnes) {
  renderer.setPrefetchesMapTiles(false);  // every tile drawn by the frame that shows it
  showMap(512, 512, {0, 0}, 3);
  render(*window);
  EXPECT_EQ(tilesDrawn(), 4u);
  render(*window);
  EXPECT_EQ(tilesDrawn(), 4u) << "a still frame copies the tiles it has";

  panBy(256, 0);  // one tile east: one new column
  render(*window);
  EXPECT_EQ(tilesDrawn(), 6u);
  panBy(-256, 0);
  render(*window);
  EXPECT_EQ(tilesDrawn(), 6u) << "back where it was: all cached";
  panBy(100, 0);  // within the tiles already drawn and the new column
  render(*window);
  EXPECT_EQ(tilesDrawn(), 6u);

  map->moveCamera(NVXCameraUpdate::zoomTo(4));
  runTurns();
  render(*window);  // zoom 4 has no tile to scale: drawn at once
  uint64_t afterZoom = tilesDrawn();
  EXPECT_GT(afterZoom, 6u);
  map->moveCamera(NVXCameraUpdate::zoomTo(3));
  runTurns();
  render(*window);
  render(*window);
  EXPECT_EQ(tilesDrawn(), afterZoom) << "zoom 3's tiles are still there";
  EXPECT_EQ(renderer.tileCacheStatistics().tilesCached, afterZoom);
}

TEST_F(MapTiles, AZoomInMotionScalesTheTilesItHasUntilItRests) {
  showMap(512, 512, {0, 0}, 3);
  render(*window);
  ASSERT_EQ(tilesDrawn(), 4u);
  map->moveCamera(NVXCameraUpdate::zoomTo(3.25f));
  runTurns();
  auto moving = render(*window);  // the zoom changed since the last frame
  EXPECT_EQ(tilesDrawn(), 4u) << "scaled from the tiles of zoom 3";
  EXPECT_TRUE(near(pixel(moving, 256 - 60, 256), kLand));
  render(*window);  // the same zoom again: at rest, drawn at the size for it
  EXPECT_GT(tilesDrawn(), 4u);
}

TEST_F(MapTiles, TheTilesAroundTheVisibleOnesAreDrawnAheadSoAPanFindsThemReady) {
  showMap(512, 512, {0, 0}, 3);
  render(*window);
  EXPECT_EQ(tilesDrawn(), 4u);
  renderer.waitForPrefetchedMapTiles();
  EXPECT_EQ(renderer.tileCacheStatistics().tilesPrefetched, 12u) << "the ring round 2 x 2";

  panBy(256, 0);  // one tile east: the new column was in the ring
  auto panned = render(*window);
  EXPECT_EQ(tilesDrawn(), 4u) << "the frame drew nothing itself";
  renderer.waitForPrefetchedMapTiles();
  EXPECT_EQ(renderer.tileCacheStatistics().tilesPrefetched, 16u) << "the ring's next column";

  // The same pixels as a frame that draws its tiles itself.
  NVXViewRenderer plain(kScale);
  plain.setPrefetchesMapTiles(false);
  plain.setBaseMapData(islandData());
  auto expected = plain.renderWindow(*window, now());
  ASSERT_TRUE(panned && expected);
  ASSERT_EQ(panned->width(), expected->width());
  std::size_t differing = 0;
  for (std::size_t y = 0; y < panned->height(); ++y) {
    for (std::size_t x = 0; x < panned->width(); ++x)
      differing += panned->pixelAt(x, y) != expected->pixelAt(x, y);
  }
  EXPECT_EQ(differing, 0u);

  // New data forgets the tiles drawn ahead from the old.
  renderer.setBaseMapData(nullptr);
  render(*window);
  EXPECT_EQ(tilesDrawn(), 8u);
  EXPECT_TRUE(near(pixel(render(*window), 10, 10), kLand)) << "no data: land everywhere";
}

// A tile that knows its name, for the cache's own bookkeeping.
using NamedTile = std::string;

NVXMapTileKey key(int x, int pixelSize = 16) {
  return NVXMapTileKey{1, 5, x, 0, pixelSize};
}

TEST(MapTileCache, DropsTheLeastRecentlyUsedTilesPastItsByteLimit) {
  // Room for two 16-pixel tiles.
  NVXMapTileCache<NamedTile> cache(2 * key(0).byteCount());
  int draws = 0;
  auto draw = [&](const NVXMapTileKey& k) {
    ++draws;
    return "tile " + std::to_string(k.x) + "@" + std::to_string(k.pixelSize);
  };
  EXPECT_EQ(cache.tileForKey(key(1), draw), "tile 1@16");
  EXPECT_EQ(cache.tileForKey(key(2), draw), "tile 2@16");
  EXPECT_EQ(cache.tileForKey(key(1), draw), "tile 1@16");  // now the most recent
  EXPECT_EQ(draws, 2);
  cache.tileForKey(key(3), draw);
  EXPECT_EQ(cache.count(), 2u);
  EXPECT_NE(cache.cachedTile(key(1)), nullptr);
  EXPECT_EQ(cache.cachedTile(key(2)), nullptr) << "the least recently used went";
  EXPECT_EQ(cache.byteCount(), 2 * key(0).byteCount());
  EXPECT_EQ(cache.drawCount(), 3u);

  // A tile larger than the whole limit is still kept, alone, until the next one.
  cache.tileForKey(key(4, 64), draw);
  EXPECT_EQ(cache.count(), 1u);
  EXPECT_NE(cache.cachedTile(key(4, 64)), nullptr);
}

TEST(MapTileCache, FindsTheSameTileAtTheNearestOtherSize) {
  NVXMapTileCache<NamedTile> cache(1 << 20);
  auto draw = [](const NVXMapTileKey& k) { return std::to_string(k.pixelSize); };
  cache.tileForKey(key(1, 16), draw);
  cache.tileForKey(key(1, 40), draw);
  cache.tileForKey(key(2, 30), draw);
  NVXMapTileKey found;
  const NamedTile* tile = cache.cachedTileOfAnySize(key(1, 34), &found);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(*tile, "40");
  EXPECT_EQ(found, key(1, 40));
  EXPECT_EQ(cache.cachedTileOfAnySize(key(3, 16), &found), nullptr);
  cache.clear();
  EXPECT_EQ(cache.cachedTileOfAnySize(key(1, 16), &found), nullptr);
  EXPECT_EQ(cache.byteCount(), 0u);
}

}  // namespace
