#pragma once

#include <cairo.h>

#include <memory>
#include <unordered_map>

#include "render/NVXBaseMapData.h"
#include "render/NVXCairoSurface.h"
#include "render/NVXImageSurfaceCache.h"
#include "render/NVXMapPalette.h"
#include "render/NVXMapTileCache.h"
#include "render/NVXMapTilePrefetcher.h"
#include "render/NVXPlaceDotLayer.h"
#include "render/NVXTextRenderer.h"

class NVXMapView;
class NVXMapStyle;
class NVXProjection;

// Draws what a map view shows inside its bounds, below its subviews: the base map composed
// from cached tiles, the place dots, the markers in drawing order and the device location.
//
// Tiles are 256 points at the zoom level below the camera's zoom, drawn once at the pixel size
// that shows them one to one at the camera's zoom and placed on whole device pixels, so that a
// frame only copies pixels. While the zoom is moving, a tile already drawn at another size is
// scaled instead of drawing it anew on every frame.
class NVXMapContentPainter {
 public:
  static constexpr std::size_t kDefaultTileCacheBytes = std::size_t{192} << 20;

  NVXMapContentPainter(double scale, NVXImageSurfaceCache& images, NVXTextRenderer& text);

  const std::shared_ptr<NVXBaseMapData>& baseMapData() const { return baseMapData_; }
  // nullptr draws no land and no borders. A change of data forgets the tiles.
  void setBaseMapData(std::shared_ptr<NVXBaseMapData> data);
  NVXPlaceDotLayer& dots() { return dots_; }
  NVXMapTileCache<NVXCairoSurfaceRef>& tileCache() { return tiles_; }
  // Whether the tiles around the visible ones are drawn ahead on a worker thread (on by
  // default); off, every tile is drawn by the frame that first shows it. With several maps in
  // a window, the ring of the map drawn last is the one drawn ahead.
  void setPrefetchesTiles(bool prefetches) { prefetchesTiles_ = prefetches; }
  NVXMapTilePrefetcher<NVXCairoSurfaceRef>& prefetcher() { return prefetcher_; }

  // Draws in the context's user space, which must be the map view's own coordinates.
  void drawMap(cairo_t* cr, const NVXMapView& map, double alpha);

 private:
  const NVXMapPalette& paletteFor(const std::shared_ptr<NVXMapStyle>& style);
  void drawTiles(cairo_t* cr, const NVXProjection& projection, const NVXMapPalette& palette,
                 bool zoomMoving, double alpha);
  // The tiles a frame showed: the one under the camera target (i0, j0) and the offsets of
  // the others from it, at a level of `tiles` x `tiles`.
  struct TileRange {
    long long i0, j0, diMin, diMax, djMin, djMax, tiles;
    int level, pixelSize;
    uint64_t signature;
  };
  void prefetchTilesAround(const TileRange& visible, const NVXMapPalette& palette,
                           double deviceScale);
  static std::vector<CGRect> areasOverDots(const NVXMapView& map, const NVXProjection& projection);
  void drawMarkers(cairo_t* cr, const NVXMapView& map, const NVXProjection& projection,
                   double alpha);
  void drawDeviceLocation(cairo_t* cr, const NVXMapView& map, const NVXProjection& projection,
                          double alpha);

  double scale_;
  NVXImageSurfaceCache& images_;
  NVXTextRenderer& text_;
  std::shared_ptr<NVXBaseMapData> baseMapData_;
  NVXMapTileCache<NVXCairoSurfaceRef> tiles_{kDefaultTileCacheBytes};
  bool prefetchesTiles_ = true;
  // Last, so that it is joined before the rest goes: its jobs hold only their own copies.
  NVXMapTilePrefetcher<NVXCairoSurfaceRef> prefetcher_;
  NVXPlaceDotLayer dots_;
  // The style the palette was made for: styles are immutable, so the pointer tells.
  std::shared_ptr<NVXMapStyle> paletteStyle_;
  NVXMapPalette palette_ = NVXMapPalette::paletteForStyle(nullptr);
  // Each map's zoom in the frame before, to tell a zoom in motion.
  std::unordered_map<const NVXMapView*, float> lastZoom_;
};
