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
// A frame never needs more; a guard against absurd sizes.
constexpr int kMaximumTilesPerFrame = 400;

void setSource(cairo_t* cr, const UIColor& c) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

int wrapIndex(long long i, long long n) {
  long long r = i % n;
  return static_cast<int>(r < 0 ? r + n : r);
}

}  // namespace

NVXMapContentPainter::NVXMapContentPainter(double scale, NVXImageSurfaceCache& images,
                                           NVXTextRenderer& text)
    : scale_(scale), images_(images), text_(text) {}

void NVXMapContentPainter::setBaseMapData(std::shared_ptr<NVXBaseMapData> data) {
  if (data == baseMapData_) return;
  baseMapData_ = std::move(data);
  prefetcher_.cancelAll();
  tiles_.clear();
}

const NVXMapPalette& NVXMapContentPainter::paletteFor(const std::shared_ptr<NVXMapStyle>& style) {
  if (style != paletteStyle_) {
    paletteStyle_ = style;
    palette_ = NVXMapPalette::paletteForStyle(style.get());
  }
  return palette_;
}

void NVXMapContentPainter::drawMap(cairo_t* cr, const NVXMapView& map, double alpha) {
  if (!map.camera()) return;
  CGRect bounds = map.bounds();
  if (!(bounds.size.width > 0) || !(bounds.size.height > 0)) return;
  NVXProjection projection = map.projection();
  const NVXMapPalette& palette = paletteFor(map.mapStyle());

  float zoom = map.camera()->zoom();
  if (lastZoom_.size() > 32) lastZoom_.clear();
  auto last = lastZoom_.find(&map);
  bool zoomMoving = last != lastZoom_.end() && last->second != zoom;
  lastZoom_[&map] = zoom;

  cairo_save(cr);
  NVXClipToAlignedRect(cr, bounds);
  drawTiles(cr, projection, palette, zoomMoving, alpha);
  dots_.draw(cr, projection, bounds, palette, text_, alpha, areasOverDots(map, projection));
  drawMarkers(cr, map, projection, alpha);
  drawDeviceLocation(cr, map, projection, alpha);
  cairo_restore(cr);
}

void NVXMapContentPainter::drawTiles(cairo_t* cr, const NVXProjection& projection,
                                     const NVXMapPalette& palette, bool zoomMoving, double alpha) {
  // Views are never rotated here: the user space is the device's, scaled and moved.
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  double deviceScale = matrix.xx;
  if (!(deviceScale > 0)) return;

  double zoom = projection.zoom();
  int level = std::clamp(static_cast<int>(std::floor(zoom)), 0, 30);
  double exactSize = NVXMercator::kTileSize * deviceScale * std::exp2(zoom - level);
  int pixelSize = std::max(1, static_cast<int>(std::lround(exactSize)));
  long long tiles = 1LL << level;

  // The tile under the camera target sits on whole pixels; the others follow it edge to edge.
  CGPoint target = NVXMercator::unitPointForCoordinate(projection.target());
  CGPoint anchor = projection.viewport().paddedCentre();
  double ax = anchor.x, ay = anchor.y;
  cairo_user_to_device(cr, &ax, &ay);
  double tx = target.x * static_cast<double>(tiles), ty = target.y * static_cast<double>(tiles);
  long long i0 = static_cast<long long>(std::floor(tx));
  long long j0 = static_cast<long long>(std::floor(ty));
  double ox0 = std::round(ax + (static_cast<double>(i0) - tx) * exactSize);
  double oy0 = std::round(ay + (static_cast<double>(j0) - ty) * exactSize);

  // The device pixels to cover: the map's bounds within the clip.
  double left, top, right, bottom;
  cairo_clip_extents(cr, &left, &top, &right, &bottom);
  cairo_user_to_device(cr, &left, &top);
  cairo_user_to_device(cr, &right, &bottom);
  left = std::floor(left);
  top = std::floor(top);
  right = std::ceil(right);
  bottom = std::ceil(bottom);
  if (right <= left || bottom <= top) return;
  long long diMin = static_cast<long long>(std::floor((left - ox0) / pixelSize));
  long long diMax = static_cast<long long>(std::floor((right - 1 - ox0) / pixelSize));
  long long djMin = static_cast<long long>(std::floor((top - oy0) / pixelSize));
  long long djMax = static_cast<long long>(std::floor((bottom - 1 - oy0) / pixelSize));
  if ((diMax - diMin + 1) * (djMax - djMin + 1) > kMaximumTilesPerFrame) return;

  const NVXBaseMapLayer* layer = baseMapData_ ? baseMapData_->layerForZoom(level) : nullptr;
  UIColor offWorld = palette.showsWater ? palette.water : palette.land;
  uint64_t signature = palette.tileSignature() ^ (layer ? 0x9e3779b97f4a7c15ull : 0);
  for (auto& [key, tile] : prefetcher_.takeFinishedTiles()) {
    if (tile) tiles_.keepTile(key, std::move(tile));
  }

  cairo_save(cr);
  cairo_identity_matrix(cr);
  for (long long dj = djMin; dj <= djMax; ++dj) {
    long long j = j0 + dj;
    double oy = oy0 + static_cast<double>(dj) * pixelSize;
    for (long long di = diMin; di <= diMax; ++di) {
      double ox = ox0 + static_cast<double>(di) * pixelSize;
      cairo_rectangle(cr, ox, oy, pixelSize, pixelSize);
      if (j < 0 || j >= tiles) {
        // Beyond the Mercator limits.
        cairo_save(cr);
        cairo_clip(cr);
        setSource(cr, offWorld);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
        continue;
      }
      NVXMapTileKey key{signature, level, wrapIndex(i0 + di, tiles), static_cast<int>(j),
                        pixelSize};
      NVXCairoSurfaceRef surface;
      double sourceScale = 1;
      if (const NVXCairoSurfaceRef* cached = tiles_.cachedTile(key)) {
        surface = *cached;
      } else {
        NVXMapTileKey found;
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
            return NVXMapTilePainter::drawTile(k, palette, layer, deviceScale);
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
    TileRange visible{i0, j0, diMin, diMax, djMin, djMax, tiles, level, pixelSize, signature};
    prefetchTilesAround(visible, palette, deviceScale);
  } else {
    // Nothing ahead while the zoom moves (the tiles' sizes change every frame): what waits
    // would only take the processor from the frames.
    prefetcher_.prefetch({});
  }
}

void NVXMapContentPainter::prefetchTilesAround(const TileRange& visible,
                                               const NVXMapPalette& palette, double deviceScale) {
  // The ring of tiles one step outside the visible ones, nearest the middle first.
  struct Candidate {
    NVXMapTileKey key;
    double distance;
  };
  std::vector<Candidate> candidates;
  double middleI = (visible.diMin + visible.diMax) / 2.0;
  double middleJ = (visible.djMin + visible.djMax) / 2.0;
  for (long long dj = visible.djMin - 1; dj <= visible.djMax + 1; ++dj) {
    long long j = visible.j0 + dj;
    if (j < 0 || j >= visible.tiles) continue;
    bool edgeRow = dj < visible.djMin || dj > visible.djMax;
    for (long long di = visible.diMin - 1; di <= visible.diMax + 1; ++di) {
      if (!edgeRow && di >= visible.diMin && di <= visible.diMax) continue;
      NVXMapTileKey key{visible.signature, visible.level, wrapIndex(visible.i0 + di, visible.tiles),
                        static_cast<int>(j), visible.pixelSize};
      if (tiles_.containsTile(key)) continue;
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
    jobs.push_back({c.key, [key = c.key, palette, data = baseMapData_, deviceScale] {
                      const NVXBaseMapLayer* layer = data ? data->layerForZoom(key.zoom) : nullptr;
                      return NVXMapTilePainter::drawTile(key, palette, layer, deviceScale);
                    }});
  }
  // Every tile still wanted, also those already queued: the ones queued for an earlier frame
  // that are no longer near are dropped.
  prefetcher_.prefetch(std::move(jobs));
}

std::vector<CGRect> NVXMapContentPainter::areasOverDots(const NVXMapView& map,
                                                        const NVXProjection& projection) {
  // What is drawn over the dots' names: the heads of the markers' balloons (a name beside a
  // marker's tip, its own place's, stays readable) and the map's own subviews (the pin, the
  // my-location button).
  constexpr double kBalloonHead = 0.6;
  std::vector<CGRect> areas;
  for (const auto& marker : map.markers()) {
    if (!CLLocationCoordinate2DIsValid(marker->position())) continue;
    CGRect icon = marker->iconRectAtPoint(projection.pointForCoordinate(marker->position()));
    icon.size.height *= kBalloonHead;
    areas.push_back(icon);
  }
  for (const auto& subview : map.subviews()) {
    if (!subview->isHidden() && subview->alpha() > 0) areas.push_back(subview->frame());
  }
  return areas;
}

void NVXMapContentPainter::drawMarkers(cairo_t* cr, const NVXMapView& map,
                                       const NVXProjection& projection, double alpha) {
  auto markers = map.markers();
  if (markers.empty()) return;
  CGRect bounds = map.bounds();
  std::shared_ptr<UIImage> defaultIcon;
  for (const auto& marker : markers) {
    if (!CLLocationCoordinate2DIsValid(marker->position())) continue;
    CGRect rect = marker->iconRectAtPoint(projection.pointForCoordinate(marker->position()));
    if (!CGRectIntersectsRect(rect, bounds)) continue;
    std::shared_ptr<UIImage> icon = marker->icon();
    if (!icon) {
      if (!defaultIcon) defaultIcon = NVXMarker::markerImageWithColor(std::nullopt);
      icon = defaultIcon;
    }
    if (icon) NVXDrawImageInRect(cr, images_, *icon, rect, alpha);
  }
}

void NVXMapContentPainter::drawDeviceLocation(cairo_t* cr, const NVXMapView& map,
                                              const NVXProjection& projection, double alpha) {
  auto location = map.myLocation();
  if (!map.isMyLocationEnabled() || !location) return;
  CLLocationCoordinate2D coordinate = location->coordinate();
  if (!CLLocationCoordinate2DIsValid(coordinate)) return;
  CGPoint point = projection.pointForCoordinate(coordinate);
  double metresPerPoint = kEarthCircumference *
                          std::cos(NVXMercator::clampLatitude(coordinate.latitude) * M_PI / 180) /
                          NVXMercator::worldSize(projection.zoom());
  double accuracy = location->horizontalAccuracy();
  double radius = accuracy > 0 && metresPerPoint > 0 ? accuracy / metresPerPoint : 0;
  NVXDrawDeviceLocation(cr, point, radius, alpha);
}
