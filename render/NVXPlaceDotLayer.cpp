#include "render/NVXPlaceDotLayer.h"

#include <algorithm>
#include <cmath>

#include "sdk/maps/NVXMercator.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDotRadius = 3.5;
constexpr double kLabelGap = 5;

// The unit-world rectangle that the map's bounds show.
CGRect visibleUnitRect(const NVXProjection& projection, CGRect bounds) {
  CGPoint target = NVXMercator::unitPointForCoordinate(projection.target());
  CGPoint anchor = projection.viewport().paddedCentre();
  double world = NVXMercator::worldSize(projection.zoom());
  return CGRectMake(target.x + (bounds.origin.x - anchor.x) / world,
                    target.y + (bounds.origin.y - anchor.y) / world, bounds.size.width / world,
                    bounds.size.height / world);
}

bool contains(const CGRect& outer, const CGRect& inner) {
  return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
         inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
         inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
}

void setSource(cairo_t* cr, const UIColor& c, double alpha) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
}

}  // namespace

cairo_surface_t* NVXPlaceDotLayer::dotSprite(UIColor color, double scale) {
  if (sprite_ && spriteColor_ == color && spriteScale_ == scale) return sprite_.get();
  double ring = 1.2, size = 2 * (kDotRadius + ring) + 1;
  int pixels = std::max(1, static_cast<int>(std::ceil(size * scale)));
  sprite_ = NVXCairoSurfaceAdopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels));
  if (!sprite_) return nullptr;
  cairo_t* sc = cairo_create(sprite_.get());
  cairo_scale(sc, scale, scale);
  double centre = pixels / scale / 2;
  cairo_arc(sc, centre, centre, kDotRadius, 0, 2 * kPi);
  setSource(sc, color, 1);
  cairo_fill_preserve(sc);
  cairo_set_line_width(sc, ring);
  cairo_set_source_rgba(sc, 1, 1, 1, 0.9);
  cairo_stroke(sc);
  cairo_destroy(sc);
  cairo_surface_flush(sprite_.get());
  spriteColor_ = color;
  spriteScale_ = scale;
  return sprite_.get();
}

void NVXPlaceDotLayer::setProvider(NVXPlaceDotProvider provider) {
  provider_ = std::move(provider);
  dots_.clear();
  hasQuery_ = false;
}

void NVXPlaceDotLayer::refresh(const NVXProjection& projection, CGRect bounds) {
  CGRect visible = visibleUnitRect(projection, bounds);
  if (hasQuery_ && contains(queriedUnitRect_, visible) &&
      std::fabs(projection.zoom() - queriedZoom_) < 0.5) {
    return;
  }
  // Half a screen more on every side.
  CGRect area = CGRectInset(visible, -visible.size.width / 2, -visible.size.height / 2);
  CLLocationCoordinate2D southWest = NVXMercator::coordinateForUnitPoint(
      CGPointMake(area.origin.x, area.origin.y + area.size.height));
  CLLocationCoordinate2D northEast = NVXMercator::coordinateForUnitPoint(
      CGPointMake(area.origin.x + area.size.width, area.origin.y));
  auto query = NVXCoordinateBounds::initWithCoordinateCoordinate(southWest, northEast);
  dots_ = provider_(*query, projection.zoom());
  ++queryCount_;
  std::stable_sort(dots_.begin(), dots_.end(),
                   [](const NVXPlaceDot& a, const NVXPlaceDot& b) { return a.rank < b.rank; });
  hasQuery_ = true;
  queriedUnitRect_ = area;
  queriedZoom_ = projection.zoom();
}

void NVXPlaceDotLayer::draw(cairo_t* cr, const NVXProjection& projection, CGRect bounds,
                            const NVXMapPalette& palette, NVXTextRenderer& text, double alpha,
                            const std::vector<CGRect>& keepClear) {
  if (!provider_ || !palette.showsDots || projection.zoom() < kMinimumZoom) return;
  refresh(projection, bounds);
  if (dots_.empty()) return;

  // In rank order: a dot under a name placed before it is left out, and a name goes beside its
  // dot only where it covers no name and no dot placed before it.
  bool labels = palette.showsDotLabels && projection.zoom() >= kLabelMinimumZoom;
  UIFont font = UIFont::systemFontOfSize(kLabelFontSize);
  CGRect shown = CGRectInset(bounds, -kDotRadius - 1, -kDotRadius - 1);
  std::vector<CGPoint> placedDots;
  std::vector<CGRect> dotBoxes, labelBoxes;
  std::vector<std::pair<const NVXPlaceDot*, CGRect>> placedLabels;
  auto meets = [](const std::vector<CGRect>& boxes, const CGRect& box) {
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const CGRect& r) { return CGRectIntersectsRect(r, box); });
  };
  for (const auto& dot : dots_) {
    if (placedDots.size() >= kMaximumDots) break;
    if (!CLLocationCoordinate2DIsValid(dot.coordinate)) continue;
    CGPoint p = projection.pointForCoordinate(dot.coordinate);
    if (!CGRectContainsPoint(shown, p)) continue;
    CGRect dotBox = CGRectMake(p.x - kDotRadius - 1, p.y - kDotRadius - 1, 2 * kDotRadius + 2,
                               2 * kDotRadius + 2);
    if (meets(labelBoxes, dotBox)) continue;
    placedDots.push_back(p);
    dotBoxes.push_back(dotBox);
    if (!labels || dot.name.empty() || placedLabels.size() >= kMaximumLabels) continue;
    CGSize size = text.sizeOfText(dot.name, font);
    CGRect label = CGRectMake(p.x + kDotRadius + kLabelGap - 2, p.y - size.height / 2, size.width,
                              size.height);
    CGRect padded = CGRectInset(label, -3, -1);
    if (!contains(bounds, label) || meets(labelBoxes, padded) || meets(keepClear, padded)) continue;
    // Its own dot is the last box; the others must stay clear.
    bool coversDot = std::any_of(dotBoxes.begin(), dotBoxes.end() - 1,
                                 [&](const CGRect& r) { return CGRectIntersectsRect(r, padded); });
    if (coversDot) continue;
    labelBoxes.push_back(padded);
    placedLabels.emplace_back(&dot, label);
  }

  // Every dot looks the same: drawn once into a small image, then copied on whole pixels.
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  cairo_surface_t* sprite = dotSprite(palette.dot, matrix.xx);
  if (sprite) {
    double half = (cairo_image_surface_get_width(sprite) / matrix.xx) / 2;
    cairo_save(cr);
    for (const CGPoint& p : placedDots) {
      double x = p.x - half, y = p.y - half;
      cairo_user_to_device(cr, &x, &y);
      cairo_identity_matrix(cr);
      cairo_set_source_surface(cr, sprite, std::round(x), std::round(y));
      if (alpha >= 1) {
        cairo_paint(cr);
      } else {
        cairo_paint_with_alpha(cr, alpha);
      }
      cairo_set_matrix(cr, &matrix);
    }
    cairo_restore(cr);
  }

  UIColor color = palette.dotLabel.colorWithAlphaComponent(palette.dotLabel.alpha * alpha);
  UIColor halo = palette.dotLabelHalo.colorWithAlphaComponent(palette.dotLabelHalo.alpha * alpha);
  for (const auto& [dot, label] : placedLabels) {
    text.drawHaloedText(cr, dot->name, font, color, halo, label.origin);
  }
}
