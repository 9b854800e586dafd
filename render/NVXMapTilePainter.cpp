#include "render/NVXMapTilePainter.h"

#include <cmath>
#include <vector>

namespace {

void setSource(cairo_t* cr, const UIColor& c) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

}  // namespace

NVXCairoSurfaceRef NVXMapTilePainter::drawTile(const NVXMapTileKey& key,
                                               const NVXMapPalette& palette,
                                               const NVXBaseMapLayer* layer, double scale) {
  int size = key.pixelSize;
  auto surface = NVXCairoSurfaceAdopt(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size));
  if (!surface) return nullptr;
  cairo_t* cr = cairo_create(surface.get());

  double tiles = std::ldexp(1.0, key.zoom);
  bool insideWorld = key.y >= 0 && key.y < tiles;
  bool landEverywhere = !layer && insideWorld;
  UIColor background = palette.showsWater ? palette.water : palette.land;
  if (landEverywhere && palette.showsLand) background = palette.land;
  setSource(cr, background);
  cairo_paint(cr);

  if (layer && insideWorld) {
    // Unit world coordinates to the tile's pixels. Paths are cut to a box a little larger than
    // the tile before Cairo sees them: its fixed-point coordinates cannot reach across the
    // world at high zoom levels.
    double pixelsPerUnit = tiles * size;
    auto toPixels = [&](const CGPoint& u) {
      return CGPointMake((u.x * tiles - key.x) * size, (u.y * tiles - key.y) * size);
    };
    double lineWidth = palette.borderWidth * scale;
    double marginPixels = lineWidth + 2;
    double margin = marginPixels / pixelsPerUnit;
    CGRect near = CGRectMake(key.x / tiles - margin, key.y / tiles - margin, 1 / tiles + 2 * margin,
                             1 / tiles + 2 * margin);
    CGRect box =
        CGRectMake(-marginPixels, -marginPixels, size + 2 * marginPixels, size + 2 * marginPixels);

    if (palette.showsLand) {
      std::vector<CGPoint> reduced, pixels, clipped;
      for (const auto& ring : layer->landRings) {
        if (!ring.boundsMeetRect(near)) continue;
        reduced.clear();
        ring.appendRingNearRect(near, reduced);
        pixels.clear();
        for (const CGPoint& u : reduced)
          pixels.push_back(toPixels(u));
        clipped.clear();
        NVXClipRingToRect(pixels, box, clipped);
        if (clipped.size() < 3) continue;
        cairo_move_to(cr, clipped[0].x, clipped[0].y);
        for (std::size_t i = 1; i < clipped.size(); ++i)
          cairo_line_to(cr, clipped[i].x, clipped[i].y);
        cairo_close_path(cr);
      }
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      setSource(cr, palette.land);
      cairo_fill(cr);
    }

    if (palette.showsBorders) {
      cairo_set_line_width(cr, lineWidth);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      for (const auto& border : layer->borders) {
        if (!border.boundsMeetRect(near)) continue;
        border.forEachStretchNearRect(near, [&](const CGPoint* p, std::size_t n) {
          bool joined = false;
          CGPoint last{};
          for (std::size_t i = 1; i < n; ++i) {
            CGPoint a = toPixels(p[i - 1]), b = toPixels(p[i]);
            if (!NVXClipSegmentToRect(a, b, box)) {
              joined = false;
              continue;
            }
            if (!joined || a != last) cairo_move_to(cr, a.x, a.y);
            cairo_line_to(cr, b.x, b.y);
            last = b;
            joined = true;
          }
        });
      }
      setSource(cr, palette.border);
      cairo_stroke(cr);
    }
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  return surface;
}
