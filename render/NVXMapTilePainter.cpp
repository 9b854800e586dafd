#include "render/NVXMapTilePainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/NVXSeaCells.h"

namespace {

void setSource(cairo_t* cr, const UIColor& c) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

// Widths in points at zoom levels, in rising zoom order; linear in between, flat beyond the
// ends.
struct WidthStop {
  double zoom, width;
};

double widthAt(std::initializer_list<WidthStop> stops, double zoom) {
  const WidthStop* previous = nullptr;
  for (const WidthStop& stop : stops) {
    if (zoom <= stop.zoom) {
      if (!previous) return stop.width;
      double t = (zoom - previous->zoom) / (stop.zoom - previous->zoom);
      return previous->width + t * (stop.width - previous->width);
    }
    previous = &stop;
  }
  return previous ? previous->width : 0;
}

// One tile's pixel space: unit world coordinates to pixels, the unit-world area near the tile
// (a margin for line widths) and the pixel box paths are cut to before Cairo sees them (its
// fixed-point coordinates cannot reach across the world at high zoom levels).
struct TileFrame {
  double tiles = 1;
  int size = 256;
  int x = 0, y = 0;
  CGRect near;
  CGRect box;

  TileFrame(const NVXMapTileKey& key, double marginPixels)
      : tiles(std::ldexp(1.0, key.zoom)), size(key.pixelSize), x(key.x), y(key.y) {
    double margin = marginPixels / (tiles * size);
    near = CGRectMake(x / tiles - margin, y / tiles - margin, 1 / tiles + 2 * margin,
                      1 / tiles + 2 * margin);
    box = CGRectMake(-marginPixels, -marginPixels, size + 2 * marginPixels,
                     size + 2 * marginPixels);
  }
  CGPoint toPixels(const CGPoint& u) const {
    return CGPointMake((u.x * tiles - x) * size, (u.y * tiles - y) * size);
  }
};

// Adds the ring of pixels, cut to the tile's box, to the path.
void addPixelRing(cairo_t* cr, const TileFrame& frame, const std::vector<CGPoint>& pixels,
                  std::vector<CGPoint>& clipped) {
  clipped.clear();
  NVXClipRingToRect(pixels, frame.box, clipped);
  if (clipped.size() < 3) return;
  cairo_move_to(cr, clipped[0].x, clipped[0].y);
  for (std::size_t i = 1; i < clipped.size(); ++i)
    cairo_line_to(cr, clipped[i].x, clipped[i].y);
  cairo_close_path(cr);
}

// Adds the rings near the tile to the path, cut to its box.
void addRings(cairo_t* cr, const TileFrame& frame, const std::vector<NVXChunkedPolyline>& rings) {
  std::vector<CGPoint> reduced, pixels, clipped;
  for (const auto& ring : rings) {
    if (!ring.boundsMeetRect(frame.near)) continue;
    reduced.clear();
    ring.appendRingNearRect(frame.near, reduced);
    pixels.clear();
    for (const CGPoint& u : reduced)
      pixels.push_back(frame.toPixels(u));
    addPixelRing(cr, frame, pixels, clipped);
  }
}

// Adds the parts of the lines inside the tile's box to the path; whether there were any.
bool addLines(cairo_t* cr, const TileFrame& frame, const std::vector<NVXChunkedPolyline>& lines) {
  bool any = false;
  for (const auto& line : lines) {
    if (!line.boundsMeetRect(frame.near)) continue;
    line.forEachStretchNearRect(frame.near, [&](const CGPoint* p, std::size_t n) {
      bool joined = false;
      CGPoint last{};
      for (std::size_t i = 1; i < n; ++i) {
        CGPoint a = frame.toPixels(p[i - 1]), b = frame.toPixels(p[i]);
        if (!NVXClipSegmentToRect(a, b, frame.box)) {
          joined = false;
          continue;
        }
        if (!joined || a != last) cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        last = b;
        joined = true;
        any = true;
      }
    });
  }
  return any;
}

// Even-odd for the atlas' rings (a polygon's holes inside it); by winding for areas whose
// rings are turned by role, so that overlapping areas do not cut each other.
void fillRings(cairo_t* cr, const TileFrame& frame, const std::vector<NVXChunkedPolyline>& rings,
               const UIColor& color, cairo_fill_rule_t rule = CAIRO_FILL_RULE_EVEN_ODD) {
  if (rings.empty()) return;
  cairo_new_path(cr);
  addRings(cr, frame, rings);
  cairo_set_fill_rule(cr, rule);
  setSource(cr, color);
  cairo_fill(cr);
}

// The seas' cells near the tile, in one path: cells that are all sea as their rectangles,
// the others by their rings (the cells do not overlap, so even-odd holds across them).
void fillSeas(cairo_t* cr, const TileFrame& frame, const NVXSeaCells& seas, const UIColor& color) {
  auto cells = seas.cellsMeetingRect(frame.near);
  if (cells.empty()) return;
  cairo_new_path(cr);
  for (const auto& cell : cells) {
    if (!cell->allSea) {
      addRings(cr, frame, cell->rings);
      continue;
    }
    const CGRect& b = cell->unitBounds;
    std::vector<CGPoint> pixels, clipped;
    for (CGPoint u : {CGPointMake(b.origin.x, b.origin.y),
                      CGPointMake(b.origin.x + b.size.width, b.origin.y),
                      CGPointMake(b.origin.x + b.size.width, b.origin.y + b.size.height),
                      CGPointMake(b.origin.x, b.origin.y + b.size.height)})
      pixels.push_back(frame.toPixels(u));
    addPixelRing(cr, frame, pixels, clipped);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  setSource(cr, color);
  cairo_fill(cr);
}

// Strokes the lines with a width in pixels, and first with a casing that much wider when
// the casing width is above zero.
void strokeLines(cairo_t* cr, const TileFrame& frame, const std::vector<NVXChunkedPolyline>& lines,
                 double width, const UIColor& color, double casingWidth = 0,
                 const UIColor& casing = {}) {
  if (lines.empty() || !(width > 0)) return;
  cairo_new_path(cr);
  if (!addLines(cr, frame, lines)) return;
  if (casingWidth > 0) {
    cairo_set_line_width(cr, width + casingWidth);
    setSource(cr, casing);
    cairo_stroke_preserve(cr);
  }
  cairo_set_line_width(cr, width);
  setSource(cr, color);
  cairo_stroke(cr);
}

struct WayStyle {
  NVXMapWayClass wayClass;
  UIColor fill, casing;
  bool shown;
};

}  // namespace

double NVXMapTilePainter::lineWidthForWayClass(NVXMapWayClass wayClass, double zoom) {
  if (zoom < NVXMapWays::minimumZoomForClass(wayClass)) return 0;
  switch (wayClass) {
    case NVXMapWayClass::WaterArea:
      return 0;
    case NVXMapWayClass::River:
      return widthAt({{9, 1}, {12, 2}, {14, 5}, {15, 9}, {16, 17}, {17, 32}, {18, 60}}, zoom);
    case NVXMapWayClass::Stream:
      return widthAt({{13, 0.8}, {15, 1.5}, {17, 3}}, zoom);
    case NVXMapWayClass::Path:
      return widthAt({{15, 0.8}, {17, 1.6}, {18, 2.4}}, zoom);
    case NVXMapWayClass::MinorRoad:
      return widthAt({{14, 1}, {16, 2.5}, {17, 4.5}, {18, 8}}, zoom);
    case NVXMapWayClass::Road:
      return widthAt({{13, 1.2}, {15, 3.5}, {16, 6}, {17, 10}, {18, 18}}, zoom);
    case NVXMapWayClass::MainRoad:
      return widthAt({{11, 1}, {13, 2.5}, {15, 5}, {16, 8}, {17, 13}, {18, 22}}, zoom);
    case NVXMapWayClass::Motorway:
      return widthAt({{9, 1.2}, {12, 2.5}, {15, 6}, {16, 9}, {17, 15}, {18, 26}}, zoom);
    case NVXMapWayClass::Tram:
      return widthAt({{13, 0.7}, {17, 1.5}}, zoom);
    case NVXMapWayClass::Railway:
      return widthAt({{11, 0.8}, {15, 1.6}, {17, 2.5}}, zoom);
  }
  return 0;
}

NVXCairoSurfaceRef NVXMapTilePainter::drawTile(const NVXMapTileKey& key,
                                               const NVXMapPalette& palette,
                                               const NVXBaseMapLayer* layer, double scale) {
  NVXBaseMapContent content;
  content.land = layer;
  return drawTile(key, palette, content, scale);
}

NVXCairoSurfaceRef NVXMapTilePainter::drawTile(const NVXMapTileKey& key,
                                               const NVXMapPalette& palette,
                                               const NVXBaseMapContent& content, double scale) {
  int size = key.pixelSize;
  auto surface = NVXCairoSurfaceAdopt(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size));
  if (!surface) return nullptr;
  cairo_t* cr = cairo_create(surface.get());

  double tiles = std::ldexp(1.0, key.zoom);
  bool insideWorld = key.y >= 0 && key.y < tiles;
  const NVXBaseMapLayer* land = content.land;
  // The seas' cells draw the coast: land everywhere under them.
  bool landEverywhere = (!land || content.seas) && insideWorld;
  UIColor background = palette.showsWater ? palette.water : palette.land;
  if (landEverywhere && palette.showsLand) background = palette.land;
  setSource(cr, background);
  cairo_paint(cr);

  if (insideWorld) {
    // Points of the tile's level to its pixels (the screen's scale and the zoom's fraction).
    double pixelsPerPoint = size / 256.0;
    double zoom = key.zoom + std::log2(std::max(pixelsPerPoint / scale, 1e-9));
    double widest = palette.borderWidth * scale + 2;
    if (content.ways) {
      for (std::size_t c = 0; c < kNVXMapWayClassCount; ++c)
        widest = std::max(widest, lineWidthForWayClass(static_cast<NVXMapWayClass>(c), zoom) *
                                          pixelsPerPoint * 1.5 + 2);
    }
    TileFrame frame(key, widest);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

    if (content.seas) {
      if (palette.showsWater) fillSeas(cr, frame, *content.seas, palette.water);
    } else if (land && palette.showsLand) {
      fillRings(cr, frame, land->landRings, palette.land);
    }
    if (palette.showsWater) {
      for (const NVXBaseMapLayer* overlay : content.overlays)
        fillRings(cr, frame, overlay->waterRings, palette.water);
      for (const NVXBaseMapLayer* overlay : content.overlays)
        strokeLines(cr, frame, overlay->rivers, 1.0 * pixelsPerPoint, palette.water);
    }

    const NVXMapWays* ways = content.ways;
    if (ways && ways->count() > 0 && CGRectIntersectsRect(ways->bounds(), frame.near)) {
      auto width = [&](NVXMapWayClass c) { return lineWidthForWayClass(c, zoom) * pixelsPerPoint; };
      if (palette.showsWater) {
        if (zoom >= NVXMapWays::minimumZoomForClass(NVXMapWayClass::WaterArea))
          fillRings(cr, frame, ways->waysOfClass(NVXMapWayClass::WaterArea), palette.water,
                    CAIRO_FILL_RULE_WINDING);
        for (NVXMapWayClass c : {NVXMapWayClass::Stream, NVXMapWayClass::River})
          strokeLines(cr, frame, ways->waysOfClass(c), width(c), palette.water);
      }
      // Casings show from the zoom where a street is wide enough to have edges.
      double casing = zoom >= 14 ? 1.2 * pixelsPerPoint : 0;
      const WayStyle roads[] = {
          {NVXMapWayClass::Path, palette.localCasing, {}, palette.showsLocalRoads},
          {NVXMapWayClass::MinorRoad, palette.localFill, palette.localCasing,
           palette.showsLocalRoads},
          {NVXMapWayClass::Road, palette.localFill, palette.localCasing, palette.showsLocalRoads},
          {NVXMapWayClass::MainRoad, palette.arterialFill, palette.arterialCasing,
           palette.showsArterials},
          {NVXMapWayClass::Motorway, palette.highwayFill, palette.highwayCasing,
           palette.showsHighways},
          {NVXMapWayClass::Tram, palette.railway, {}, palette.showsRailways},
          {NVXMapWayClass::Railway, palette.railway, {}, palette.showsRailways},
      };
      for (const WayStyle& style : roads) {
        if (!style.shown) continue;
        bool cased = style.casing.alpha > 0 && style.wayClass != NVXMapWayClass::Path;
        if (style.wayClass == NVXMapWayClass::Path) {
          double dash[] = {2 * pixelsPerPoint, 1.5 * pixelsPerPoint};
          cairo_set_dash(cr, dash, 2, 0);
        }
        strokeLines(cr, frame, ways->waysOfClass(style.wayClass), width(style.wayClass),
                    style.fill, cased ? casing : 0, style.casing);
        cairo_set_dash(cr, nullptr, 0, 0);
      }
    }

    if (palette.showsRegionBorders) {
      double dash[] = {4 * pixelsPerPoint, 2.5 * pixelsPerPoint};
      cairo_set_dash(cr, dash, 2, 0);
      for (const NVXBaseMapLayer* overlay : content.overlays)
        strokeLines(cr, frame, overlay->regionBorders, 0.9 * pixelsPerPoint, palette.regionBorder);
      cairo_set_dash(cr, nullptr, 0, 0);
    }
    if (land && palette.showsBorders)
      strokeLines(cr, frame, land->borders, palette.borderWidth * scale, palette.border);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  return surface;
}
