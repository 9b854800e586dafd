#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
#include <unordered_map>

#include "render/NVXBaseMapData.h"
#include "render/NVXCairoSurface.h"
#include "render/NVXImageSurfaceCache.h"
#include "render/NVXMapPalette.h"
#include "render/NVXMapTileCache.h"
#include "render/NVXMapTilePrefetcher.h"
#include "render/NVXMapWays.h"
#include "render/NVXPlaceDotLayer.h"
#include "render/NVXSpriteCache.h"
#include "render/NVXTextRenderer.h"

class NVXMapView;
class NVXMarker;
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
  // Markers pile up where the zoom is low: one whose icon lies more than this fraction under
  // a marker drawn above it is left out, and the one above shows how many it stands for.
  static constexpr double kMarkerThinningOverlap = 0.5;

  NVXMapContentPainter(double scale, NVXImageSurfaceCache& images, NVXSpriteCache& sprites,
                       NVXTextRenderer& text);

  const std::shared_ptr<NVXBaseMapData>& baseMapData() const { return baseMapData_; }
  // nullptr draws no land and no borders. A change of data forgets the tiles.
  void setBaseMapData(std::shared_ptr<NVXBaseMapData> data);
  const std::shared_ptr<const NVXMapWays>& mapWays() const { return mapWays_; }
  // A user's streets and water over the base map; nullptr for none. Forgets the tiles.
  void setMapWays(std::shared_ptr<const NVXMapWays> ways);
  NVXPlaceDotLayer& dots() { return dots_; }
  NVXMapTileCache<NVXCairoSurfaceRef>& tileCache() { return tiles_; }
  // Whether the tiles around the visible ones are drawn ahead on a worker thread (on by
  // default); off, every tile is drawn by the frame that first shows it. With several maps in
  // a window, the ring of the map drawn last is the one drawn ahead.
  void setPrefetchesTiles(bool prefetches) { prefetchesTiles_ = prefetches; }
  NVXMapTilePrefetcher<NVXCairoSurfaceRef>& prefetcher() { return prefetcher_; }

  // Draws in the context's user space, which must be the map view's own coordinates.
  void drawMap(cairo_t* cr, const NVXMapView& map, double alpha);

  // A marker drawn, and how many markers it stands for (itself and those it hides).
  struct ShownMarker {
    const NVXMarker* marker;
    CGRect rect;
    int count;
  };
  // The markers drawn, in drawing order, with their icons' rectangles in the map's points.
  static std::vector<ShownMarker> thinnedMarkers(
      const std::vector<std::shared_ptr<NVXMarker>>& markers, const NVXProjection& projection);
  // What the place dots' names keep clear of, in the map's points: the markers, the device's
  // location and the map's controls.
  static std::vector<CGRect> areasOverDots(const NVXMapView& map, const NVXProjection& projection);

  // The tiles that cover the context's clip, edge to edge: 256-point tiles at `level` (`tiles`
  // to a side), `pixelSize` pixels wide; the one under the camera target, (i0, j0), has its
  // top left on the device pixel (x0, y0), and the others lie at offsets from it of diMin to
  // diMax across and djMin to djMax down. Empty when nothing is to be covered (or absurdly
  // much). The context's user space is the map view's, unrotated.
  struct TileGrid {
    int level = 0, pixelSize = 0;
    long long tiles = 0, i0 = 0, j0 = 0;
    double x0 = 0, y0 = 0;
    long long diMin = 0, diMax = -1, djMin = 0, djMax = -1;
    // The tile at an offset: its key (x wrapped round the world), false beyond the world's
    // top and bottom.
    bool keyAt(long long di, long long dj, uint64_t signature, NVXMapTileKey* key) const;
  };
  static std::optional<TileGrid> tileGrid(cairo_t* cr, const NVXProjection& projection);


 private:
  const NVXMapPalette& paletteFor(const std::shared_ptr<NVXMapStyle>& style,
                                  UIUserInterfaceStyle appearance);
  void drawTiles(cairo_t* cr, const NVXProjection& projection, const NVXMapPalette& palette,
                 bool zoomMoving, double alpha);
  // Draws ahead the ring of tiles just outside those the frame showed.
  void prefetchTilesAround(const TileGrid& visible, uint64_t signature,
                           const NVXMapPalette& palette, double deviceScale);
  void drawMarkers(cairo_t* cr, const NVXMapView& map, const NVXProjection& projection,
                   double alpha);
  void drawMarkerCount(cairo_t* cr, const ShownMarker& shown, double alpha);
  void drawDeviceLocation(cairo_t* cr, const NVXMapView& map, const NVXProjection& projection,
                          double alpha);

  double scale_;
  NVXImageSurfaceCache& images_;
  NVXSpriteCache& sprites_;
  NVXTextRenderer& text_;
  std::shared_ptr<NVXBaseMapData> baseMapData_;
  std::shared_ptr<const NVXMapWays> mapWays_;
  NVXMapTileCache<NVXCairoSurfaceRef> tiles_{kDefaultTileCacheBytes};
  bool prefetchesTiles_ = true;
  // Last, so that it is joined before the rest goes: its jobs hold only their own copies.
  NVXMapTilePrefetcher<NVXCairoSurfaceRef> prefetcher_;
  NVXPlaceDotLayer dots_;
  // The style and appearance the palette was made for: styles are immutable, so the pointer
  // tells.
  std::shared_ptr<NVXMapStyle> paletteStyle_;
  UIUserInterfaceStyle paletteAppearance_ = UIUserInterfaceStyleLight;
  NVXMapPalette palette_ = NVXMapPalette::paletteForStyle(nullptr);
  // Each map's zoom in the frame before, to tell a zoom in motion.
  std::unordered_map<const NVXMapView*, float> lastZoom_;
};
