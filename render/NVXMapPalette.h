#pragma once

#include <cstdint>

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UITraitCollection.h"
#include "sdk/maps/NVXMapStyleRule.h"

class NVXMapStyle;

// The colours and switches the map is drawn with, after its style: water and land fills
// ("water" and "landscape", geometry.fill; lakes and rivers are water too), country borders
// ("administrative.country", geometry.stroke, whose weight is the line width in points), the
// borders of a country's regions ("administrative.province", geometry.stroke), a user's
// streets ("road.highway", "road.arterial", "road.local": geometry.fill inside
// geometry.stroke) and railways ("transit.line", geometry.fill), and the place dots ("poi":
// geometry.fill for the dot, labels.text.fill and labels.text.stroke for its label).
struct NVXMapPalette {
  UIColor water;
  UIColor land;
  UIColor border;
  double borderWidth = 1;
  bool showsWater = true;
  bool showsLand = true;
  bool showsBorders = true;

  UIColor regionBorder;
  bool showsRegionBorders = true;
  // Motorways, main roads and the rest: fill and casing.
  UIColor highwayFill, highwayCasing, arterialFill, arterialCasing, localFill, localCasing;
  bool showsHighways = true, showsArterials = true, showsLocalRoads = true;
  UIColor railway;
  bool showsRailways = true;

  UIColor dot;
  UIColor dotLabel;
  UIColor dotLabelHalo;
  bool showsDots = true;
  bool showsDotLabels = true;

  // The default style for nullptr. The dark appearance starts from a palette of its own (dark
  // land, deep blue water, dim roads, light labels on a dark halo) and the style's stylers
  // apply over it as over the light one.
  static NVXMapPalette paletteForStyle(const NVXMapStyle* style,
                                       UIUserInterfaceStyle appearance = UIUserInterfaceStyleLight);
  // A value that differs between palettes that draw different tiles.
  uint64_t tileSignature() const;

  friend bool operator==(const NVXMapPalette&, const NVXMapPalette&) = default;
};

// A colour changed by stylers as the style language says: a colour replaces it, then a hue
// gives it that colour's hue (keeping its saturation and lightness), saturation and lightness
// (-100 ... 100) move towards grey or full colour and towards black or white, and gamma bends
// the lightness curve.
UIColor NVXMapStyleApplyStylers(UIColor base, const NVXMapStyleStylers& stylers);
