#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/NVXCairoSurface.h"
#include "render/NVXMapPalette.h"
#include "render/NVXPlaceDot.h"
#include "render/NVXTextRenderer.h"
#include "sdk/maps/NVXProjection.h"

// The place dots of a map: asks the provider for the places around what the map shows (with
// a margin, so a pan does not ask on every frame) and draws them in rank order, each with its
// name beside it where the zoom allows and the name overlaps no name drawn before it and none
// of the areas to keep clear (the markers, the device's location and the map's controls drawn
// over the dots).
//
// Names go by prominence: the most prominent places of the frame get larger names (a city,
// then its towns) while the zoom is low enough to show a region. A place whose name is the
// name of a more prominent place near it with a part added ("Zürich (Kreis 1)", "Zürich /
// Rathaus") is a district of it: shown from kDistrictMinimumZoom, by its own part ("Kreis 1").
// A name of that shape whose parent is not among the dots of the area (a city's district at the
// edge of the map, its city off it) makes the layer ask once for the places around it.
class NVXPlaceDotLayer {
 public:
  // Below this zoom no dots are drawn; below the label zoom, no names.
  static constexpr double kMinimumZoom = 10;
  static constexpr double kLabelMinimumZoom = 10;
  static constexpr double kDistrictMinimumZoom = 14;
  // Up to this zoom the frame's most prominent names are drawn larger.
  static constexpr double kProminentLabelsMaximumZoom = 14;
  static constexpr double kCityLabelFontSize = 14;
  static constexpr double kTownLabelFontSize = 12;
  static constexpr std::size_t kTownLabels = 8;
  static constexpr std::size_t kMaximumDots = 400;
  static constexpr std::size_t kMaximumLabels = 60;
  static constexpr double kLabelFontSize = 11;

  void setProvider(NVXPlaceDotProvider provider);
  bool hasProvider() const { return static_cast<bool>(provider_); }

  // Draws in the map view's coordinates (the projection's points), within the bounds; names
  // only inside the bounds less what the insets say is covered (the map's padding).
  void draw(cairo_t* cr, const NVXProjection& projection, CGRect bounds,
            const NVXMapPalette& palette, NVXTextRenderer& text, double alpha,
            const std::vector<CGRect>& keepClear = {}, UIEdgeInsets covered = {});

  // What draw shows, in the map's points: the dots' centres and the names with their fonts and
  // boxes, in drawing order.
  struct PlacedLabel {
    std::string text;
    UIFont font;
    CGRect box;
  };
  struct Placement {
    std::vector<CGPoint> dots;
    std::vector<PlacedLabel> labels;
  };
  // Placed again only when the map moved, the dots or what to keep clear changed.
  const Placement& place(const NVXProjection& projection, CGRect bounds,
                         const NVXMapPalette& palette, NVXTextRenderer& text,
                         const std::vector<CGRect>& keepClear = {}, UIEdgeInsets covered = {});
  // The image of one dot in the colour at the scale (pixels per point), its centre in the
  // image's middle.
  static NVXCairoSurfaceRef makeDotSprite(UIColor color, double scale);

  // How often the provider was asked.
  uint64_t queryCount() const { return queryCount_; }

  // The part of a district's name that names it within its parent ("Kreis 1" of "Zürich
  // (Kreis 1)", "Rathaus" of "Zürich (Kreis 1) / Rathaus"); empty when the name is not the
  // parent's name with a part added.
  static std::string districtPartOfName(const std::string& name, const std::string& parent);

 private:
  // Asks again when the map left the area asked for or the zoom changed.
  void refresh(const NVXProjection& projection, CGRect bounds);
  // makeDotSprite's image, made again when the colour or the scale changes.
  cairo_surface_t* dotSprite(UIColor color, double scale);

  NVXPlaceDotProvider provider_;
  std::vector<NVXPlaceDot> dots_;
  // Per dot: the name of the place it is a district of, empty when it is none; made with the
  // dots. A parent just outside the area asked for is looked for in one more query.
  std::vector<std::string> parentNames_;
  void findDistricts(double zoom);
  bool hasQuery_ = false;
  CGRect queriedUnitRect_ = CGRectZero;
  double queriedZoom_ = 0;
  uint64_t queryCount_ = 0;
  // What the last placement was made from, and the placement.
  struct PlacementInputs {
    CLLocationCoordinate2D target{};
    double zoom = 0;
    CGPoint anchor{};
    CGRect bounds{};
    UIEdgeInsets covered{};
    std::vector<CGRect> keepClear;
    bool showsDots = false, showsLabels = false;
    uint64_t query = 0;
    const NVXTextRenderer* text = nullptr;
    bool operator==(const PlacementInputs& other) const;
  };
  void placeAnew(const NVXProjection& projection, CGRect bounds, NVXTextRenderer& text,
                 const std::vector<CGRect>& keepClear, UIEdgeInsets covered);
  PlacementInputs placedFrom_;
  bool hasPlacement_ = false;
  Placement placement_;
  NVXCairoSurfaceRef sprite_;
  UIColor spriteColor_;
  double spriteScale_ = 0;
};
