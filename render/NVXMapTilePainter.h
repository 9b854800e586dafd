#pragma once

#include "render/NVXBaseMapData.h"
#include "render/NVXCairoSurface.h"
#include "render/NVXMapPalette.h"
#include "render/NVXMapTileCache.h"
#include "render/NVXMapWays.h"

// Draws one base map tile into an opaque surface of the key's pixel size, bottom to top: the
// water, the land rings near the tile, the lakes, the rivers, a user's water, streets and
// railways (by class, from the zoom each class starts at, widths growing with the zoom), the
// regions' borders and the countries' borders. Tiles beyond the world's top and bottom are
// water; x wraps round the world (the key's x is already wrapped). Without land the tile is
// land only: a map with no data is still a surface to pick a place on.
class NVXMapTilePainter {
 public:
  static NVXCairoSurfaceRef drawTile(const NVXMapTileKey& key, const NVXMapPalette& palette,
                                     const NVXBaseMapContent& content, double scale);
  // The atlas layer alone.
  static NVXCairoSurfaceRef drawTile(const NVXMapTileKey& key, const NVXMapPalette& palette,
                                     const NVXBaseMapLayer* layer, double scale);
  // The width in points of a line of the class at the zoom (0 below the class's zoom).
  static double lineWidthForWayClass(NVXMapWayClass wayClass, double zoom);
};
