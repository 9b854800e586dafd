#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/CGImage.h"
#include "render/NVXPlaceDot.h"

class UIWindow;
class NVXBaseMapData;
class NVXMapWays;

// What the map tile cache holds and has done, for tests and benchmarks.
struct NVXMapTileCacheStatistics {
  uint64_t tilesDrawn = 0;  // by the frames themselves
  std::size_t tilesCached = 0;
  std::size_t bytesCached = 0;
  uint64_t tilesPrefetched = 0;  // ahead of need, on the worker thread
};

// Draws a window's view tree into pixels, as the screen would show it at a scale (pixels per
// point): every visible view back to front with its background, its content (labels, images,
// buttons, the navigation bar, table rows, activity indicators, text views and fields, maps)
// and its subviews, at the in-between values of running animations for the time given.
//
// A renderer keeps caches across frames (text layouts, converted images, map tiles), so one
// renderer should draw all the frames of a window. Main thread only, like the views it reads;
// the map tiles drawn ahead are drawn on a worker thread of the renderer's own.
class NVXViewRenderer {
 public:
  explicit NVXViewRenderer(double scale);
  ~NVXViewRenderer();
  NVXViewRenderer(const NVXViewRenderer&) = delete;
  NVXViewRenderer& operator=(const NVXViewRenderer&) = delete;

  double scale() const;

  // The window at the time (on the main run loop's clock), window size x scale pixels
  // (rounded up), RGBA with straight alpha. nullptr (and one log line) for a window with no
  // area.
  std::shared_ptr<CGImage> renderWindow(const UIWindow& window, double time);

  // The same into a caller's buffer, for a streaming texture: 32-bit pixels, premultiplied
  // alpha, as Cairo's ARGB32 lays them out in memory, that is the bytes B, G, R, A on a
  // little-endian machine (SDL_PIXELFORMAT_ARGB8888). The window is drawn from the top left
  // at this renderer's scale; pixels it does not cover are opaque black. The stride must be a
  // multiple of 4 and at least width x 4; bad arguments are logged and nothing is written.
  void renderWindowIntoBGRA(const UIWindow& window, double time, uint8_t* pixels, int width,
                            int height, int stride);

  // Writes the image as a PNG file. Empty on success, else why not.
  static std::string writePNG(const std::shared_ptr<CGImage>& image, const std::string& path);

  // The places the maps show as small dots with names; empty for none.
  void setPlaceDotProvider(NVXPlaceDotProvider provider);
  // The base map: by default the data at NVXBaseMapData::defaultSources(); nullptr draws
  // maps without land and borders.
  void setBaseMapData(std::shared_ptr<NVXBaseMapData> data);
  std::shared_ptr<NVXBaseMapData> baseMapData() const;
  // A user's streets and water over the base map: by default NVXMapWays::defaultWays()
  // (none unless such a file was imported); nullptr for none.
  void setMapWays(std::shared_ptr<const NVXMapWays> ways);
  std::shared_ptr<const NVXMapWays> mapWays() const;

  NVXMapTileCacheStatistics tileCacheStatistics() const;
  // Maps' tiles just outside the visible area are drawn ahead on a worker thread, so that a
  // pan finds them ready (on by default). Off, each frame draws the tiles it first shows.
  void setPrefetchesMapTiles(bool prefetches);
  // Returns once the worker has drawn every tile asked for so far.
  void waitForPrefetchedMapTiles();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
