#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "render/NVXCairoSurface.h"
#include "render/NVXMapPalette.h"
#include "render/NVXPlaceDot.h"
#include "render/NVXTextRenderer.h"
#include "sdk/maps/NVXProjection.h"

// The place dots of a map: asks the provider for the places around what the map shows (with
// a margin, so a pan does not ask on every frame) and draws them in rank order, each with its
// name beside it where the zoom allows and the name overlaps no name drawn before it and none
// of the areas to keep clear (the markers and the map's controls drawn over the dots).
class NVXPlaceDotLayer {
 public:
  // Below this zoom no dots are drawn; below the label zoom, no names.
  static constexpr double kMinimumZoom = 10;
  static constexpr double kLabelMinimumZoom = 13;
  static constexpr std::size_t kMaximumDots = 400;
  static constexpr std::size_t kMaximumLabels = 60;
  static constexpr double kLabelFontSize = 11;

  void setProvider(NVXPlaceDotProvider provider);
  bool hasProvider() const { return static_cast<bool>(provider_); }

  // Draws in the map view's coordinates (the projection's points), within the bounds.
  void draw(cairo_t* cr, const NVXProjection& projection, CGRect bounds,
            const NVXMapPalette& palette, NVXTextRenderer& text, double alpha,
            const std::vector<CGRect>& keepClear = {});

  // How often the provider was asked.
  uint64_t queryCount() const { return queryCount_; }

 private:
  // Asks again when the map left the area asked for or the zoom changed.
  void refresh(const NVXProjection& projection, CGRect bounds);
  // The image of one dot at the scale, made again when the colour or the scale changes.
  cairo_surface_t* dotSprite(UIColor color, double scale);

  NVXPlaceDotProvider provider_;
  std::vector<NVXPlaceDot> dots_;
  bool hasQuery_ = false;
  CGRect queriedUnitRect_ = CGRectZero;
  double queriedZoom_ = 0;
  uint64_t queryCount_ = 0;
  NVXCairoSurfaceRef sprite_;
  UIColor spriteColor_;
  double spriteScale_ = 0;
};
