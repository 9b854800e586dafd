/*
 * Places a map's dots and their names, keeps that layout between frames, and paints it with cairo.
 * A draw first asks place for the layout; place lets refresh query the provider when the view has
 * outgrown the last answer, and placeAnew then walks the dots in rank order, so earlier dots and
 * names claim room before later ones. The district names found after a query run parallel to the
 * sorted dots, index by index, so the two lists have to change together. The query counter also
 * serves as the version of the dots: a new query makes the stored layout stale.
 */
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
  // The projection's target lies at the viewport's padded centre, so each edge's distance from
  // that anchor in points, divided by the world's size at this zoom, gives its offset from the
  // target in unit-world terms.
  CGPoint target = NVXMercator::unitPointForCoordinate(projection.target());
  CGPoint anchor = projection.viewport().paddedCentre();
  double world = NVXMercator::worldSize(projection.zoom());
  return CGRectMake(target.x + (bounds.origin.x - anchor.x) / world,
                    target.y + (bounds.origin.y - anchor.y) / world, bounds.size.width / world,
                    bounds.size.height / world);
}

// Shared edges count as inside, so a rectangle contains itself.
bool contains(const CGRect& outer, const CGRect& inner) {
  return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
         inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
         inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
}

void setSource(cairo_t* cr, const UIColor& c, double alpha) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
}

}  // namespace

// The stroke straddles the dot's edge and reaches 0.6 points beyond it, to a radius of 4.1, and
// the 10.4 point square leaves room around that. At scale 2 this is 20.8, rounded up to 21 pixels;
// the centre is worked out from the rounded size, 5.25 points, so the dot stays in the middle of
// the image.
NVXCairoSurfaceRef NVXPlaceDotLayer::makeDotSprite(UIColor color, double scale) {
  double ring = 1.2, size = 2 * (kDotRadius + ring) + 1;
  int pixels = std::max(1, static_cast<int>(std::ceil(size * scale)));
  auto sprite =
      NVXCairoSurfaceAdopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels));
  if (!sprite) return nullptr;
  cairo_t* sc = cairo_create(sprite.get());
  cairo_scale(sc, scale, scale);
  double centre = pixels / scale / 2;
  cairo_arc(sc, centre, centre, kDotRadius, 0, 2 * kPi);
  setSource(sc, color, 1);
  // Preserving the path lets the white ring be stroked along the same circle.
  cairo_fill_preserve(sc);
  cairo_set_line_width(sc, ring);
  cairo_set_source_rgba(sc, 1, 1, 1, 0.9);
  cairo_stroke(sc);
  cairo_destroy(sc);
  cairo_surface_flush(sprite.get());
  return sprite;
}

cairo_surface_t* NVXPlaceDotLayer::dotSprite(UIColor color, double scale) {
  if (sprite_ && spriteColor_ == color && spriteScale_ == scale) return sprite_.get();
  sprite_ = makeDotSprite(color, scale);
  // The colour and scale are recorded only once an image exists, so after a failure the next call
  // tries again.
  if (!sprite_) return nullptr;
  spriteColor_ = color;
  spriteScale_ = scale;
  return sprite_.get();
}

// Everything derived from the former provider is dropped, and clearing both flags makes the next
// place query and lay out again even if the map has not moved. The sprite stays, as it depends on
// colour and scale alone.
void NVXPlaceDotLayer::setProvider(NVXPlaceDotProvider provider) {
  provider_ = std::move(provider);
  dots_.clear();
  parentNames_.clear();
  hasQuery_ = false;
  hasPlacement_ = false;
}

void NVXPlaceDotLayer::refresh(const NVXProjection& projection, CGRect bounds) {
  CGRect visible = visibleUnitRect(projection, bounds);
  // Small pans and zooms reuse the last answer. Zooming out by just under 0.5 about a fixed centre
  // widens the view about 1.41 times, which still fits the area asked for, as that is twice as
  // wide and high as the view was.
  if (hasQuery_ && contains(queriedUnitRect_, visible) &&
      std::fabs(projection.zoom() - queriedZoom_) < 0.5) {
    return;
  }
  // Half a screen more on every side.
  CGRect area = CGRectInset(visible, -visible.size.width / 2, -visible.size.height / 2);
  // Unit-world y grows southwards, so the south edge is the origin plus the height.
  CLLocationCoordinate2D southWest = NVXMercator::coordinateForUnitPoint(
      CGPointMake(area.origin.x, area.origin.y + area.size.height));
  CLLocationCoordinate2D northEast = NVXMercator::coordinateForUnitPoint(
      CGPointMake(area.origin.x + area.size.width, area.origin.y));
  auto query = NVXCoordinateBounds::initWithCoordinateCoordinate(southWest, northEast);
  // Place calls refresh only when a provider is set; calling an empty std::function here would
  // throw.
  dots_ = provider_(*query, projection.zoom());
  ++queryCount_;
  // Places of equal rank keep the provider's order, and findDistricts and placeAnew both rely on
  // the dots being sorted by now.
  std::stable_sort(dots_.begin(), dots_.end(),
                   [](const NVXPlaceDot& a, const NVXPlaceDot& b) { return a.rank < b.rank; });
  findDistricts(projection.zoom());
  hasQuery_ = true;
  queriedUnitRect_ = area;
  queriedZoom_ = projection.zoom();
}

std::string NVXPlaceDotLayer::districtPartOfName(const std::string& name,
                                                const std::string& parent) {
  // A nonzero compare means that the name does not begin with the parent's name. An equal name is
  // no district either, as nothing would be left to show.
  if (parent.empty() || name.size() <= parent.size() || name.compare(0, parent.size(), parent))
    return "";
  std::string rest = name.substr(parent.size());
  // "Parent (Part)" or "Parent (Part) / Neighbourhood": the most specific part.
  if (auto slash = rest.rfind(" / "); slash != std::string::npos) {
    std::string last = rest.substr(slash + 3);
    if (!last.empty()) return last;
  }
  // For "Zürich (Kreis 1)" the rest is " (Kreis 1)", its closing bracket at index 9, so the 7
  // characters from index 2 are returned: "Kreis 1". An empty pair of brackets yields no part.
  if (rest.size() > 3 && rest.compare(0, 2, " (") == 0) {
    auto close = rest.find(')');
    if (close != std::string::npos && close > 2) return rest.substr(2, close - 2);
  }
  // "Zürichberg" and "Zürich HB" are places of their own, not parts of "Zürich".
  return "";
}

// Fills parentNames_ for the current dots_, which must already be sorted by rank. Dots without a
// parent keep an empty string and are later treated as places in their own right.
void NVXPlaceDotLayer::findDistricts(double zoom) {
  // A parent is more prominent and near: a city's districts lie within a few kilometres.
  constexpr double kNearDegrees = 0.15;
  auto near = [](const NVXPlaceDot& a, const NVXPlaceDot& b) {
    return std::fabs(a.coordinate.latitude - b.coordinate.latitude) <= kNearDegrees &&
           std::fabs(a.coordinate.longitude - b.coordinate.longitude) <= kNearDegrees;
  };
  auto isParentOf = [&](const NVXPlaceDot& parent, const NVXPlaceDot& dot) {
    return parent.rank < dot.rank && near(parent, dot) &&
           !districtPartOfName(dot.name, parent.name).empty();
  };
  parentNames_.assign(dots_.size(), "");
  for (std::size_t i = 0; i < dots_.size(); ++i) {
    // A parent's rank is strictly lower, so it can only stand earlier in the list, and the first
    // match is the most prominent. Skipping dots that are districts themselves keeps parents at
    // the top level: "Zürich (Kreis 1) / Rathaus" belongs to "Zürich", not to "Zürich (Kreis 1)".
    for (std::size_t j = 0; j < i; ++j) {
      if (!parentNames_[j].empty() || !isParentOf(dots_[j], dots_[i])) continue;
      parentNames_[i] = dots_[j].name;
      break;
    }
  }

  // Names shaped like a district's whose parent the area does not hold: its parent may stand
  // just outside. One query round all of them finds it, as a parent is among the most
  // prominent places there.
  double south = 90, west = 180, north = -90, east = -180;
  std::vector<std::size_t> orphans;
  for (std::size_t i = 0; i < dots_.size(); ++i) {
    const std::string& name = dots_[i].name;
    bool shaped = name.find(" / ") != std::string::npos || name.find(" (") != std::string::npos;
    // A dot with an invalid coordinate is passed over, as it would distort the box drawn round the
    // orphans.
    if (!parentNames_[i].empty() || !shaped || !CLLocationCoordinate2DIsValid(dots_[i].coordinate))
      continue;
    orphans.push_back(i);
    south = std::min(south, dots_[i].coordinate.latitude);
    north = std::max(north, dots_[i].coordinate.latitude);
    west = std::min(west, dots_[i].coordinate.longitude);
    east = std::max(east, dots_[i].coordinate.longitude);
  }
  if (orphans.empty()) return;
  // The box grows by the same distance that near allows, then is held to the world's limits.
  auto around = NVXCoordinateBounds::initWithCoordinateCoordinate(
      {std::max(-90.0, south - kNearDegrees), std::max(-180.0, west - kNearDegrees)},
      {std::min(90.0, north + kNearDegrees), std::min(180.0, east + kNearDegrees)});
  // These places lend their names only and are not added to dots_. An orphan that finds no parent
  // here keeps its full name.
  std::vector<NVXPlaceDot> nearby = provider_(*around, zoom);
  ++queryCount_;
  std::stable_sort(nearby.begin(), nearby.end(),
                   [](const NVXPlaceDot& a, const NVXPlaceDot& b) { return a.rank < b.rank; });
  for (std::size_t i : orphans) {
    for (const NVXPlaceDot& candidate : nearby) {
      if (!isParentOf(candidate, dots_[i])) continue;
      parentNames_[i] = candidate.name;
      break;
    }
  }
}

// Compares exactly, so the slightest movement counts as a change. The text renderer is compared by
// address, and keepClear by length and order as well as by content. Colours are absent because
// draw applies them when it paints, without moving anything.
bool NVXPlaceDotLayer::PlacementInputs::operator==(const PlacementInputs& o) const {
  auto same = [](const CGRect& a, const CGRect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
  };
  return target.latitude == o.target.latitude && target.longitude == o.target.longitude &&
         zoom == o.zoom && anchor.x == o.anchor.x && anchor.y == o.anchor.y &&
         same(bounds, o.bounds) && covered.top == o.covered.top &&
         covered.left == o.covered.left && covered.bottom == o.covered.bottom &&
         covered.right == o.covered.right && showsDots == o.showsDots &&
         showsLabels == o.showsLabels && query == o.query && text == o.text &&
         std::equal(keepClear.begin(), keepClear.end(), o.keepClear.begin(), o.keepClear.end(),
                    same);
}

const NVXPlaceDotLayer::Placement& NVXPlaceDotLayer::place(const NVXProjection& projection,
                                                           CGRect bounds,
                                                           const NVXMapPalette& palette,
                                                           NVXTextRenderer& text,
                                                           const std::vector<CGRect>& keepClear,
                                                           UIEdgeInsets covered) {
  bool showsDots = provider_ && palette.showsDots && projection.zoom() >= kMinimumZoom;
  // Has to come before the inputs are gathered: it may raise queryCount_, which is how new dots
  // invalidate the old layout.
  if (showsDots) refresh(projection, bounds);
  PlacementInputs inputs{projection.target(),
                         projection.zoom(),
                         projection.viewport().paddedCentre(),
                         bounds,
                         covered,
                         keepClear,
                         showsDots,
                         palette.showsDotLabels,
                         queryCount_,
                         &text};
  if (hasPlacement_ && inputs == placedFrom_) return placement_;
  // Stored before placeAnew runs, as that reads showsLabels from it. The reference returned below
  // refers to the member, so the next call may change what it shows.
  placedFrom_ = std::move(inputs);
  hasPlacement_ = true;
  placement_ = {};
  if (showsDots && !dots_.empty()) placeAnew(projection, bounds, text, keepClear, covered);
  return placement_;
}

void NVXPlaceDotLayer::placeAnew(const NVXProjection& projection, CGRect bounds,
                                 NVXTextRenderer& text, const std::vector<CGRect>& keepClear,
                                 UIEdgeInsets covered) {

  // In rank order: a dot under a name placed before it is left out, and a name goes beside its
  // dot only where it covers no name and no dot placed before it.
  double zoom = projection.zoom();
  bool labels = placedFrom_.showsLabels && zoom >= kLabelMinimumZoom;
  bool districts = zoom >= kDistrictMinimumZoom;
  bool prominent = zoom <= kProminentLabelsMaximumZoom;
  // Widened by 4.5 points so that a dot whose centre is just off the edge still shows its visible
  // part.
  CGRect shown = CGRectInset(bounds, -kDotRadius - 1, -kDotRadius - 1);
  // Names only where nothing covers the map, so the most prominent ones are those seen.
  CGRect labelArea = UIEdgeInsetsInsetRect(bounds, covered);
  std::vector<CGPoint>& placedDots = placement_.dots;
  std::vector<PlacedLabel>& placedLabels = placement_.labels;
  std::vector<CGRect> dotBoxes, labelBoxes;
  auto meets = [](const std::vector<CGRect>& boxes, const CGRect& box) {
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const CGRect& r) { return CGRectIntersectsRect(r, box); });
  };
  std::size_t namedPlaces = 0;  // not districts: the frame's cities and towns in rank order
  for (std::size_t index = 0; index < dots_.size(); ++index) {
    const NVXPlaceDot& dot = dots_[index];
    if (placedDots.size() >= kMaximumDots) break;
    if (!CLLocationCoordinate2DIsValid(dot.coordinate)) continue;
    bool isDistrict = !parentNames_[index].empty();
    if (isDistrict && !districts) continue;
    CGPoint p = projection.pointForCoordinate(dot.coordinate);
    if (!CGRectContainsPoint(shown, p)) continue;
    CGRect dotBox = CGRectMake(p.x - kDotRadius - 1, p.y - kDotRadius - 1, 2 * kDotRadius + 2,
                               2 * kDotRadius + 2);
    // Dots may overlap one another; only an earlier name pushes a dot out.
    if (meets(labelBoxes, dotBox)) continue;
    placedDots.push_back(p);
    dotBoxes.push_back(dotBox);
    // Once the names have run out the loop still goes on, so further places appear as bare dots.
    if (!labels || dot.name.empty() || placedLabels.size() >= kMaximumLabels) continue;
    std::string name =
        isDistrict ? districtPartOfName(dot.name, parentNames_[index]) : dot.name;
    UIFont font = UIFont::systemFontOfSize(kLabelFontSize);
    if (!isDistrict && prominent) {
      // The count rises when a name is placed, not when a place is met, so the large bold font
      // passes to the next place if the first one's name finds no room. The next eight get the
      // town size and the rest the ordinary one.
      if (namedPlaces == 0) {
        font = UIFont::boldSystemFontOfSize(kCityLabelFontSize);
      } else if (namedPlaces <= kTownLabels) {
        font = UIFont::systemFontOfSize(kTownLabelFontSize);
      }
    }
    if (!CGRectContainsPoint(labelArea, p)) continue;
    CGSize size = text.sizeOfText(name, font);
    // To the right of the dot, else to its left.
    double offset = kDotRadius + kLabelGap - 2;
    // For a dot at x = 100 and a name 40 wide, the right-hand box runs from 106.5 to 146.5 and the
    // left-hand one from 53.5 to 93.5. If neither fits, the dot stays without a name.
    for (double x : {p.x + offset, p.x - offset - size.width}) {
      CGRect label = CGRectMake(x, p.y - size.height / 2, size.width, size.height);
      // The padding keeps names apart, but it also reaches into the name's own dot box (103.5
      // against 104.5 in the case above), which is why that box is left out of the check below.
      CGRect padded = CGRectInset(label, -3, -1);
      if (!contains(labelArea, label) || meets(labelBoxes, padded) || meets(keepClear, padded))
        continue;
      // Its own dot is the last box; the others must stay clear.
      bool coversDot = std::any_of(dotBoxes.begin(), dotBoxes.end() - 1, [&](const CGRect& r) {
        return CGRectIntersectsRect(r, padded);
      });
      if (coversDot) continue;
      labelBoxes.push_back(padded);
      placedLabels.push_back({std::move(name), font, label});
      if (!isDistrict) ++namedPlaces;
      break;
    }
  }
}

void NVXPlaceDotLayer::draw(cairo_t* cr, const NVXProjection& projection, CGRect bounds,
                            const NVXMapPalette& palette, NVXTextRenderer& text, double alpha,
                            const std::vector<CGRect>& keepClear, UIEdgeInsets covered) {
  const Placement& placement = place(projection, bounds, palette, text, keepClear, covered);
  // A name is placed only after its dot, so without dots there are no names to draw either.
  if (placement.dots.empty()) return;

  // Every dot looks the same: drawn once into a small image, then copied on whole pixels.
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  // The matrix's horizontal scale serves as pixels per point for the whole sprite.
  cairo_surface_t* sprite = dotSprite(palette.dot, matrix.xx);
  if (sprite) {
    double half = (cairo_image_surface_get_width(sprite) / matrix.xx) / 2;
    cairo_save(cr);
    for (const CGPoint& p : placement.dots) {
      double x = p.x - half, y = p.y - half;
      // The corner is converted to device pixels and the matrix then set to identity, so rounding
      // lands on whole pixels and the copy is not resampled. At scale 2, with no translation, a
      // dot at x = 100 has its corner at 94.75, which is 189.5 in pixels and rounds to 190.
      cairo_user_to_device(cr, &x, &y);
      cairo_identity_matrix(cr);
      cairo_set_source_surface(cr, sprite, std::round(x), std::round(y));
      if (alpha >= 1) {
        cairo_paint(cr);
      } else {
        cairo_paint_with_alpha(cr, alpha);
      }
      // The next dot's conversion needs the map's matrix back.
      cairo_set_matrix(cr, &matrix);
    }
    cairo_restore(cr);
  }

  UIColor color = palette.dotLabel.colorWithAlphaComponent(palette.dotLabel.alpha * alpha);
  UIColor halo = palette.dotLabelHalo.colorWithAlphaComponent(palette.dotLabelHalo.alpha * alpha);
  for (const PlacedLabel& label : placement.labels) {
    text.drawHaloedText(cr, label.text, label.font, color, halo, label.box.origin);
  }
}
