/*
 * Paints one frame of a map view with cairo, from the bottom up: tiles, place dots, markers, then
 * the device's location. drawMap prepares a projection, a palette and a flag for a moving zoom,
 * and hands them down. tileGrid turns projection and clip into a block of whole-pixel tiles, which
 * drawTiles fills from the cache, from the prefetcher or by drawing before it queues the ring
 * around them. Tile keys do not tell one set of map data from another, so the setters have to
 * empty the cache.
 */
#include "render/NVXMapContentPainter.h"

#include <algorithm>
#include <cmath>

#include "render/NVXControlGlyphs.h"
#include "render/NVXImagePainter.h"
#include "render/NVXMapTilePainter.h"
#include "sdk/maps/NVXMapView.h"
#include "sdk/maps/NVXMercator.h"

namespace {

constexpr double kEarthCircumference = 40075016.686;  // metres at the equator
// The device's dot with its white ring and shadow, in points from its centre.
constexpr double kDeviceDotClearRadius = 12;
// A frame never needs more; a guard against absurd sizes.
constexpr int kMaximumTilesPerFrame = 400;

void setSource(cairo_t* cr, const UIColor& c) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

// C++ gives a remainder the sign of the dividend, so a negative one is raised by n: with 8 tiles,
// column -1 becomes 7 and column 9 becomes 1.
int wrapIndex(long long i, long long n) {
  long long r = i % n;
  return static_cast<int>(r < 0 ? r + n : r);
}

// Pixels per point of the context's user space: views are never rotated here, the user space
// is the device's, scaled and moved.
double scaleOf(cairo_t* cr) {
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  return matrix.xx;
}

}  // namespace

NVXMapContentPainter::NVXMapContentPainter(double scale, NVXImageSurfaceCache& images,
                                           NVXSpriteCache& sprites, NVXTextRenderer& text)
    : scale_(scale), images_(images), sprites_(sprites), text_(text) {}

void NVXMapContentPainter::setBaseMapData(std::shared_ptr<NVXBaseMapData> data) {
  if (data == baseMapData_) return;
  baseMapData_ = std::move(data);
  // A key says only whether there is land and sea, not whose, so a tile of the old data, cached or
  // still being prefetched, would pass for one of the new.
  prefetcher_.cancelAll();
  tiles_.clear();
}

void NVXMapContentPainter::setMapWays(std::shared_ptr<const NVXMapWays> ways) {
  if (ways == mapWays_) return;
  mapWays_ = std::move(ways);
  // The ways take no part in the tile signature at all, so without this the old tiles would go on
  // being shown.
  prefetcher_.cancelAll();
  tiles_.clear();
}

// Rebuilds the palette only when the style pointer or the appearance differs. Holding the style
// also keeps its address from being reused by another one. The reference returned is to the
// member, so a later call can change what it shows.
const NVXMapPalette& NVXMapContentPainter::paletteFor(const std::shared_ptr<NVXMapStyle>& style,
                                                      UIUserInterfaceStyle appearance) {
  if (style != paletteStyle_ || appearance != paletteAppearance_) {
    paletteStyle_ = style;
    paletteAppearance_ = appearance;
    palette_ = NVXMapPalette::paletteForStyle(style.get(), appearance);
  }
  return palette_;
}

void NVXMapContentPainter::drawMap(cairo_t* cr, const NVXMapView& map, double alpha) {
  if (!map.camera()) return;
  CGRect bounds = map.bounds();
  // Written as negations so that a NaN size stops here as well as an empty one.
  if (!(bounds.size.width > 0) || !(bounds.size.height > 0)) return;
  NVXProjection projection = map.projection();
  const NVXMapPalette& palette = paletteFor(map.mapStyle(), map.traitCollection().userInterfaceStyle);

  float zoom = map.camera()->zoom();
  // Entries of maps that are gone stay until this limit empties the table. After that, as on its
  // first frame, a map has no earlier zoom and counts as at rest for one frame.
  if (lastZoom_.size() > 32) lastZoom_.clear();
  auto last = lastZoom_.find(&map);
  bool zoomMoving = last != lastZoom_.end() && last->second != zoom;
  lastZoom_[&map] = zoom;

  cairo_save(cr);
  NVXClipToAlignedRect(cr, bounds);
  drawTiles(cr, projection, palette, zoomMoving, alpha);
  dots_.draw(cr, projection, bounds, palette, text_, alpha, areasOverDots(map, projection),
             map.padding());
  drawMarkers(cr, map, projection, alpha);
  drawDeviceLocation(cr, map, projection, alpha);
  cairo_restore(cr);
}

std::optional<NVXMapContentPainter::TileGrid> NVXMapContentPainter::tileGrid(
    cairo_t* cr, const NVXProjection& projection) {
  double deviceScale = scaleOf(cr);
  if (!(deviceScale > 0)) return std::nullopt;

  TileGrid grid;
  double zoom = projection.zoom();
  // Rounding the level down leaves a scale of one to two for exp2: at zoom 12.5 and 2 pixels per
  // point, level 12 gives 256 * 2 * 1.414 = 724 pixels. Up to level 30 a tile's index still fits
  // an int.
  grid.level = std::clamp(static_cast<int>(std::floor(zoom)), 0, 30);
  double exactSize = NVXMercator::kTileSize * deviceScale * std::exp2(zoom - grid.level);
  grid.pixelSize = std::max(1, static_cast<int>(std::lround(exactSize)));
  grid.tiles = 1LL << grid.level;

  // The tile under the camera target sits on whole pixels; the others follow it edge to edge.
  CGPoint target = NVXMercator::unitPointForCoordinate(projection.target());
  CGPoint anchor = projection.viewport().paddedCentre();
  double ax = anchor.x, ay = anchor.y;
  cairo_user_to_device(cr, &ax, &ay);
  double tx = target.x * static_cast<double>(grid.tiles);
  double ty = target.y * static_cast<double>(grid.tiles);
  grid.i0 = static_cast<long long>(std::floor(tx));
  grid.j0 = static_cast<long long>(std::floor(ty));
  // i0 - tx is zero or negative, the part of the target's tile left of the anchor. With tx = 5.25,
  // tiles of 512 pixels and the anchor at 400, the tile begins at 400 - 0.25 * 512 = 272. Rounding
  // once and then stepping by whole pixels leaves no gaps or overlaps.
  grid.x0 = std::round(ax + (static_cast<double>(grid.i0) - tx) * exactSize);
  grid.y0 = std::round(ay + (static_cast<double>(grid.j0) - ty) * exactSize);

  // The device pixels to cover: the map's bounds within the clip.
  double left, top, right, bottom;
  cairo_clip_extents(cr, &left, &top, &right, &bottom);
  cairo_user_to_device(cr, &left, &top);
  cairo_user_to_device(cr, &right, &bottom);
  left = std::floor(left);
  top = std::floor(top);
  right = std::ceil(right);
  bottom = std::ceil(bottom);
  if (right <= left || bottom <= top) return std::nullopt;
  int size = grid.pixelSize;
  // With x0 = 272, size 512 and pixels 0 to 800, floor(-272 / 512) = -1 and floor(527 / 512) = 1,
  // so three columns. The - 1 picks the last pixel covered; without it, an edge falling exactly on
  // a tile's start would add a column with nothing to show.
  grid.diMin = static_cast<long long>(std::floor((left - grid.x0) / size));
  grid.diMax = static_cast<long long>(std::floor((right - 1 - grid.x0) / size));
  grid.djMin = static_cast<long long>(std::floor((top - grid.y0) / size));
  grid.djMax = static_cast<long long>(std::floor((bottom - 1 - grid.y0) / size));
  if ((grid.diMax - grid.diMin + 1) * (grid.djMax - grid.djMin + 1) > kMaximumTilesPerFrame)
    return std::nullopt;
  return grid;
}

bool NVXMapContentPainter::TileGrid::keyAt(long long di, long long dj, uint64_t signature,
                                           NVXMapTileKey* key) const {
  long long j = j0 + dj;
  // Columns go round the world but rows do not: above the first or below the last there is no
  // tile, and *key is left as it was.
  if (j < 0 || j >= tiles) return false;
  *key = NVXMapTileKey{signature, level, wrapIndex(i0 + di, tiles), static_cast<int>(j),
                       pixelSize};
  return true;
}

void NVXMapContentPainter::drawTiles(cairo_t* cr, const NVXProjection& projection,
                                     const NVXMapPalette& palette, bool zoomMoving, double alpha) {
  std::optional<TileGrid> grid = tileGrid(cr, projection);
  if (!grid) return;
  double deviceScale = scaleOf(cr);
  int pixelSize = grid->pixelSize;

  NVXBaseMapContent content;
  if (baseMapData_) content = baseMapData_->contentForZoom(grid->level);
  content.ways = mapWays_.get();
  UIColor offWorld = palette.showsWater ? palette.water : palette.land;
  // Tiles drawn without land or without seas get keys of their own, so they are not reused once
  // the content has them.
  uint64_t signature = palette.tileSignature() ^ (content.land ? 0x9e3779b97f4a7c15ull : 0) ^
                       (content.seas ? 0xc2b2ae3d27d4eb4full : 0);
  for (auto& [key, tile] : prefetcher_.takeFinishedTiles()) {
    if (tile) tiles_.keepTile(key, std::move(tile));
  }

  cairo_save(cr);
  // The grid is in device pixels, so the user space is set aside until the restore after the loop;
  // the clip stays in force.
  cairo_identity_matrix(cr);
  for (long long dj = grid->djMin; dj <= grid->djMax; ++dj) {
    double oy = grid->y0 + static_cast<double>(dj) * pixelSize;
    for (long long di = grid->diMin; di <= grid->diMax; ++di) {
      double ox = grid->x0 + static_cast<double>(di) * pixelSize;
      // cairo_save does not save the path, so this rectangle is still current after the saves
      // below. Each way through the loop body has to use it up or drop it, or it would join the
      // next tile's clip.
      cairo_rectangle(cr, ox, oy, pixelSize, pixelSize);
      NVXMapTileKey key;
      if (!grid->keyAt(di, dj, signature, &key)) {
        // Beyond the Mercator limits.
        cairo_save(cr);
        cairo_clip(cr);
        setSource(cr, offWorld);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
        continue;
      }
      NVXCairoSurfaceRef surface;
      double sourceScale = 1;
      if (const NVXCairoSurfaceRef* cached = tiles_.cachedTile(key)) {
        surface = *cached;
      } else {
        NVXMapTileKey found;
        // While the zoom moves, a tile of another size will do, for example one of 512 pixels
        // scaled by 724 / 512 = 1.41. It is not kept under the exact key, so a frame at rest still
        // gets a sharp one.
        const NVXCairoSurfaceRef* other =
            zoomMoving ? tiles_.cachedTileOfAnySize(key, &found) : nullptr;
        if (other && *other) {
          surface = *other;
          sourceScale = static_cast<double>(pixelSize) / found.pixelSize;
        } else if (auto prefetched = prefetcher_.takeTile(key); prefetched && *prefetched) {
          surface = *prefetched;
          tiles_.keepTile(key, surface);
        } else {
          surface = tiles_.tileForKey(key, [&](const NVXMapTileKey& k) {
            return NVXMapTilePainter::drawTile(k, palette, content, deviceScale);
          });
        }
      }
      if (!surface) {
        cairo_new_path(cr);
        continue;
      }
      cairo_save(cr);
      cairo_clip(cr);
      cairo_translate(cr, ox, oy);
      if (sourceScale != 1) cairo_scale(cr, sourceScale, sourceScale);
      cairo_set_source_surface(cr, surface.get(), 0, 0);
      if (sourceScale != 1) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_FAST);
      if (alpha >= 1) {
        // Tiles are opaque: a plain copy of their pixels.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
      } else {
        cairo_paint_with_alpha(cr, alpha);
      }
      cairo_restore(cr);
    }
  }
  cairo_restore(cr);

  if (prefetchesTiles_ && !zoomMoving) {
    prefetchTilesAround(*grid, signature, palette, deviceScale);
  } else {
    // Nothing ahead while the zoom moves (the tiles' sizes change every frame): what waits
    // would only take the processor from the frames.
    prefetcher_.prefetch({});
  }
}

void NVXMapContentPainter::prefetchTilesAround(const TileGrid& visible, uint64_t signature,
                                               const NVXMapPalette& palette, double deviceScale) {
  // The ring of tiles one step outside the visible ones, nearest the middle first.
  struct Candidate {
    NVXMapTileKey key;
    double distance;
  };
  std::vector<Candidate> candidates;
  // With columns -1 to 1 and rows 0 to 1 visible, the middle is (0, 0.5): the tile at (0, -1) lies
  // 1.5 away and the corner (-2, -1) 2.5, so the corner is queued later.
  double middleI = (visible.diMin + visible.diMax) / 2.0;
  double middleJ = (visible.djMin + visible.djMax) / 2.0;
  for (long long dj = visible.djMin - 1; dj <= visible.djMax + 1; ++dj) {
    bool edgeRow = dj < visible.djMin || dj > visible.djMax;
    for (long long di = visible.diMin - 1; di <= visible.diMax + 1; ++di) {
      if (!edgeRow && di >= visible.diMin && di <= visible.diMax) continue;
      NVXMapTileKey key;
      if (!visible.keyAt(di, dj, signature, &key) || tiles_.containsTile(key)) continue;
      // Since columns wrap, the ring can reach a tile twice at low zooms: level 1 has two columns,
      // so offsets two apart share a key.
      bool listed = std::any_of(candidates.begin(), candidates.end(),
                                [&](const Candidate& c) { return c.key == key; });
      if (!listed) candidates.push_back({key, std::hypot(di - middleI, dj - middleJ)});
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  std::vector<NVXMapTilePrefetcher<NVXCairoSurfaceRef>::Job> jobs;
  jobs.reserve(candidates.size());
  for (const Candidate& c : candidates) {
    // The worker draws from its own copy of the palette and its own hold on the data.
    jobs.push_back({c.key, [key = c.key, palette, data = baseMapData_, ways = mapWays_,
                            deviceScale] {
                      NVXBaseMapContent content;
                      if (data) content = data->contentForZoom(key.zoom);
                      // The content only borrows the ways; the shared pointer captured by the job
                      // keeps them alive while it draws.
                      content.ways = ways.get();
                      return NVXMapTilePainter::drawTile(key, palette, content, deviceScale);
                    }});
  }
  // Every tile still wanted, also those already queued: the ones queued for an earlier frame
  // that are no longer near are dropped.
  prefetcher_.prefetch(std::move(jobs));
}

std::vector<CGRect> NVXMapContentPainter::areasOverDots(const NVXMapView& map,
                                                        const NVXProjection& projection) {
  // What is drawn over the dots' names: the markers, the device's location and the map's own
  // subviews (the pin, the my-location button).
  std::vector<CGRect> areas;
  // Markers are taken before thinning, so names also avoid the icon of one that ends up counted on
  // another.
  for (const auto& marker : map.markers()) {
    if (!CLLocationCoordinate2DIsValid(marker->position())) continue;
    areas.push_back(marker->iconRectAtPoint(projection.pointForCoordinate(marker->position())));
  }
  if (auto location = map.myLocation(); map.isMyLocationEnabled() && location &&
                                        CLLocationCoordinate2DIsValid(location->coordinate())) {
    CGPoint p = projection.pointForCoordinate(location->coordinate());
    areas.push_back(CGRectMake(p.x - kDeviceDotClearRadius, p.y - kDeviceDotClearRadius,
                               2 * kDeviceDotClearRadius, 2 * kDeviceDotClearRadius));
  }
  for (const auto& subview : map.subviews()) {
    if (!subview->isHidden() && subview->alpha() > 0) areas.push_back(subview->frame());
  }
  return areas;
}

std::vector<NVXMapContentPainter::ShownMarker> NVXMapContentPainter::thinnedMarkers(
    const std::vector<std::shared_ptr<NVXMarker>>& markers, const NVXProjection& projection) {
  std::vector<ShownMarker> all;
  all.reserve(markers.size());
  for (const auto& marker : markers) {
    if (!CLLocationCoordinate2DIsValid(marker->position())) continue;
    all.push_back(
        {marker.get(), marker->iconRectAtPoint(projection.pointForCoordinate(marker->position())),
         1});
  }
  // From the top of the drawing order down: a marker mostly hidden by one kept above it is
  // not drawn and is counted on that one instead.
  std::vector<ShownMarker> kept;
  // kept fills from the topmost marker down, so the first match is the topmost one that hides
  // enough. An icon of 20 by 40 points (800) overlapped by 20 by 25 (500) is folded in. A folded
  // marker covers nothing itself, and an icon without area is never folded.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    double area = it->rect.size.width * it->rect.size.height;
    ShownMarker* cover = nullptr;
    for (ShownMarker& above : kept) {
      CGRect overlap = CGRectIntersection(above.rect, it->rect);
      if (CGRectIsNull(overlap) || !(area > 0)) continue;
      if (overlap.size.width * overlap.size.height > kMarkerThinningOverlap * area) {
        cover = &above;
        break;
      }
    }
    if (cover) {
      cover->count += it->count;
    } else {
      kept.push_back(*it);
    }
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

void NVXMapContentPainter::drawMarkers(cairo_t* cr, const NVXMapView& map,
                                       const NVXProjection& projection, double alpha) {
  auto markers = map.markers();
  if (markers.empty()) return;
  CGRect bounds = map.bounds();
  std::shared_ptr<UIImage> defaultIcon;
  for (const ShownMarker& shown : thinnedMarkers(markers, projection)) {
    // Tested after thinning, so a badge also counts markers whose own icons lie outside the view.
    if (!CGRectIntersectsRect(shown.rect, bounds)) continue;
    std::shared_ptr<UIImage> icon = shown.marker->icon();
    if (!icon) {
      if (!defaultIcon) defaultIcon = NVXMarker::markerImageWithColor(std::nullopt);
      icon = defaultIcon;
    }
    if (icon) NVXDrawImageInRect(cr, images_, *icon, shown.rect, alpha);
    if (shown.count > 1) drawMarkerCount(cr, shown, alpha);
  }
}

void NVXMapContentPainter::drawMarkerCount(cairo_t* cr, const ShownMarker& shown, double alpha) {
  // A small dark badge on the icon's top right corner with how many places the marker stands
  // for, clear of the icon's middle.
  std::string count = std::to_string(shown.count);
  UIFont font = UIFont::boldSystemFontOfSize(10);
  CGSize size = text_.sizeOfText(count, font);
  // Never narrower than high: text 6 points wide gives 14, raised to 15, and the two arcs form a
  // circle; text 18 wide gives 26, a pill.
  double height = 15, width = std::max(height, size.width + 8);
  CGRect badge = CGRectMake(shown.rect.origin.x + shown.rect.size.width - width * 0.35,
                            shown.rect.origin.y - height * 0.6, width, height);
  constexpr double kOutline = 1.2;
  // Half of the outline, 0.6 points, falls outside the badge's edge, so the area handed to the
  // sprite has to be larger than the badge.
  CGRect covered = CGRectInset(badge, -kOutline, -kOutline);
  sprites_.draw(cr, NVXSpriteKindMarkerCount, {static_cast<double>(shown.count), alpha}, covered,
                [&](cairo_t* sc, CGRect) {
                  double r = height / 2;
                  cairo_new_path(sc);
                  cairo_arc(sc, badge.origin.x + r, badge.origin.y + r, r, M_PI / 2, 3 * M_PI / 2);
                  cairo_arc(sc, badge.origin.x + width - r, badge.origin.y + r, r, -M_PI / 2,
                            M_PI / 2);
                  cairo_close_path(sc);
                  cairo_set_source_rgba(sc, 0.20, 0.22, 0.26, 0.92 * alpha);
                  cairo_fill_preserve(sc);
                  cairo_set_line_width(sc, kOutline);
                  cairo_set_source_rgba(sc, 1, 1, 1, alpha);
                  cairo_stroke(sc);
                  text_.drawTextInRect(sc, count, font, UIColor{1, 1, 1, alpha},
                                       NSTextAlignmentCenter, 1, badge);
                });
}

void NVXMapContentPainter::drawDeviceLocation(cairo_t* cr, const NVXMapView& map,
                                              const NVXProjection& projection, double alpha) {
  auto location = map.myLocation();
  if (!map.isMyLocationEnabled() || !location) return;
  CLLocationCoordinate2D coordinate = location->coordinate();
  if (!CLLocationCoordinate2DIsValid(coordinate)) return;
  CGPoint point = projection.pointForCoordinate(coordinate);
  // Mercator stretches the map away from the equator, so a point covers fewer metres there, by the
  // cosine of the latitude. In a world 8,388,608 points wide a point is 4.78 metres at the equator
  // and 2.39 at 60 degrees, where an accuracy of 50 metres gives a radius of about 21 points.
  double metresPerPoint = kEarthCircumference *
                          std::cos(NVXMercator::clampLatitude(coordinate.latitude) * M_PI / 180) /
                          NVXMercator::worldSize(projection.zoom());
  double accuracy = location->horizontalAccuracy();
  double radius = accuracy > 0 && metresPerPoint > 0 ? accuracy / metresPerPoint : 0;
  double extent = NVXDeviceLocationExtent(radius);
  CGRect covered = CGRectMake(point.x - extent, point.y - extent, 2 * extent, 2 * extent);
  sprites_.draw(cr, NVXSpriteKindDeviceLocation, {radius, alpha}, covered,
                [&](cairo_t* sc, CGRect) { NVXDrawDeviceLocation(sc, point, radius, alpha); });
}
