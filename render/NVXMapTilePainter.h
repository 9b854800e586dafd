#pragma once

#include "render/NVXBaseMapData.h"
#include "render/NVXCairoSurface.h"
#include "render/NVXMapPalette.h"
#include "render/NVXMapTileCache.h"

// Draws one base map tile: the water, the land rings near the tile and the border lines
// through it, into an opaque surface of the key's pixel size. Tiles beyond the world's top and
// bottom are water; x wraps round the world (the key's x is already wrapped). Without a layer
// the tile is land only: a map with no data is still a surface to pick a place on.
class NVXMapTilePainter {
 public:
  static NVXCairoSurfaceRef drawTile(const NVXMapTileKey& key, const NVXMapPalette& palette,
                                     const NVXBaseMapLayer* layer, double scale);
};
