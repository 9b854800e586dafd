/*
 * Works out the colours and switches a map is drawn with from one of two built-in sets, light or
 * dark, changed by the map's style. Each colour starts from its base and takes the stylers of one
 * feature and element, passing through hue, saturation and lightness where they ask for it.
 * Without a style the base colours stay as they are and everything is shown. tileSignature
 * condenses what concerns the tiles into one number for their cache keys.
 */
#include "render/NVXMapPalette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sdk/maps/NVXMapStyle.h"

namespace {

struct HSL {
  double h = 0, s = 0, l = 0;  // hue in [0, 1)
};

HSL toHSL(const UIColor& c) {
  double maxC = std::max({c.red, c.green, c.blue}), minC = std::min({c.red, c.green, c.blue});
  HSL out;
  out.l = (maxC + minC) / 2;
  double d = maxC - minC;
  // A grey has no hue, so hue and saturation stay 0; returning here also avoids dividing by zero
  // below.
  if (d <= 0) return out;
  out.s = out.l > 0.5 ? d / (2 - maxC - minC) : d / (maxC + minC);
  double h;
  if (maxC == c.red) {
    // Where red leads and blue exceeds green the quotient is negative, and adding 6 brings it
    // round: (1, 0, 0.5) gives -0.5 + 6 = 5.5, a hue of 0.917.
    h = (c.green - c.blue) / d + (c.green < c.blue ? 6 : 0);
  } else if (maxC == c.green) {
    h = (c.blue - c.red) / d + 2;
  } else {
    h = (c.red - c.green) / d + 4;
  }
  out.h = h / 6;
  return out;
}

double hueChannel(double p, double q, double t) {
  // One turn is enough, as a hue in [0, 1) shifted by a third stays between -1/3 and 4/3. The
  // channel then climbs from p to q, holds, falls back by two thirds and rests at p.
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

UIColor fromHSL(const HSL& hsl, double alpha) {
  if (hsl.s <= 0) return {hsl.l, hsl.l, hsl.l, alpha};
  double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
  double p = 2 * hsl.l - q;
  return {hueChannel(p, q, hsl.h + 1.0 / 3), hueChannel(p, q, hsl.h),
          hueChannel(p, q, hsl.h - 1.0 / 3), alpha};
}

// Moves a value in [0, 1] towards 1 (amount > 0) or 0 (amount < 0) by |amount| / 100.
double moveTowards(double value, double amount) {
  // For example, 0.4 moved by 50 gives 0.7 and by -50 gives 0.2; the clamp keeps the result in [0,
  // 1].
  double f = std::clamp(amount, -100.0, 100.0) / 100;
  return f >= 0 ? value + (1 - value) * f : value * (1 + f);
}

bool visible(const NVXMapStyle* style, const char* feature, const char* element) {
  return !style || !style->isHidden(feature, element);
}

UIColor styled(const NVXMapStyle* style, const char* feature, const char* element, UIColor base) {
  return style ? NVXMapStyleApplyStylers(base, style->stylersForFeatureElement(feature, element))
               : base;
}

void mix(uint64_t& hash, double value) {
  uint64_t bits;
  // Copying the bytes reads the double's bits without breaking the aliasing rules.
  std::memcpy(&bits, &value, sizeof bits);
  hash = (hash ^ bits) * 1099511628211ull;
}

}  // namespace

UIColor NVXMapStyleApplyStylers(UIColor base, const NVXMapStyleStylers& stylers) {
  UIColor color = stylers.color ? *stylers.color : base;
  // Returning before the conversion spares a colour that needs no adjustment the rounding of a
  // trip through HSL.
  if (!stylers.hue && !stylers.saturation && !stylers.lightness && !stylers.gamma) return color;
  HSL hsl = toHSL(color);
  if (stylers.hue) hsl.h = toHSL(*stylers.hue).h;
  if (stylers.saturation) hsl.s = moveTowards(hsl.s, *stylers.saturation);
  if (stylers.lightness) hsl.l = moveTowards(hsl.l, *stylers.lightness);
  // Gamma bends the lightness already moved: 0.5 with lightness 50 becomes 0.75, and gamma 2 then
  // gives its square root, 0.866. Zero or less is ignored.
  if (stylers.gamma && *stylers.gamma > 0) hsl.l = std::pow(hsl.l, 1 / *stylers.gamma);
  return fromHSL(hsl, color.alpha);
}

namespace {

// What the map is drawn with before its style changes anything, in each appearance.
struct BaseColours {
  UIColor water, land, border, regionBorder;
  UIColor highwayFill, highwayCasing, arterialFill, arterialCasing, localFill, localCasing;
  UIColor railway, dot, dotLabel, dotLabelHalo;
};

const BaseColours& baseColours(UIUserInterfaceStyle appearance) {
  // Filled by position, so the values must follow the order of the fields above; a field added in
  // the middle shifts the later ones.
  static const BaseColours light{
      {0.667, 0.855, 1.0, 1},  {0.949, 0.937, 0.914, 1}, {0.62, 0.58, 0.70, 1},
      {0.74, 0.70, 0.80, 1},   {0.99, 0.84, 0.55, 1},    {0.88, 0.66, 0.36, 1},
      {1.0, 0.95, 0.72, 1},    {0.86, 0.78, 0.58, 1},    {1, 1, 1, 1},
      {0.84, 0.82, 0.79, 1},   {0.56, 0.56, 0.60, 1},    {0.40, 0.46, 0.55, 1},
      {0.30, 0.33, 0.38, 1},   {1, 1, 1, 0.9}};
  // Night colours: the land a little lighter than the screen's black so that the list and the
  // bars stand out against it, the water a deep blue that still reads as water.
  static const BaseColours dark{
      {0.122, 0.208, 0.310, 1}, {0.149, 0.153, 0.165, 1}, {0.46, 0.43, 0.56, 1},
      {0.34, 0.32, 0.41, 1},    {0.54, 0.42, 0.23, 1},    {0.33, 0.25, 0.14, 1},
      {0.37, 0.35, 0.30, 1},    {0.24, 0.23, 0.21, 1},    {0.27, 0.28, 0.30, 1},
      {0.19, 0.19, 0.21, 1},    {0.42, 0.42, 0.46, 1},    {0.60, 0.66, 0.75, 1},
      {0.80, 0.82, 0.86, 1},    {0.09, 0.09, 0.11, 0.85}};
  return appearance == UIUserInterfaceStyleDark ? dark : light;
}

}  // namespace

NVXMapPalette NVXMapPalette::paletteForStyle(const NVXMapStyle* style,
                                             UIUserInterfaceStyle appearance) {
  const BaseColours& base = baseColours(appearance);
  NVXMapPalette p;
  p.water = styled(style, "water", "geometry.fill", base.water);
  p.land = styled(style, "landscape", "geometry.fill", base.land);
  p.border = styled(style, "administrative.country", "geometry.stroke", base.border);
  p.showsWater = visible(style, "water", "geometry.fill");
  p.showsLand = visible(style, "landscape", "geometry.fill");
  p.showsBorders = visible(style, "administrative.country", "geometry.stroke");
  if (style) {
    auto stylers = style->stylersForFeatureElement("administrative.country", "geometry.stroke");
    // A weight of 12 becomes 8; one that is missing, zero or negative leaves the default width of
    // 1.
    if (stylers.weight && *stylers.weight > 0) p.borderWidth = std::min(*stylers.weight, 8.0);
  }
  p.regionBorder = styled(style, "administrative.province", "geometry.stroke", base.regionBorder);
  p.showsRegionBorders = visible(style, "administrative.province", "geometry.stroke");
  p.highwayFill = styled(style, "road.highway", "geometry.fill", base.highwayFill);
  p.highwayCasing = styled(style, "road.highway", "geometry.stroke", base.highwayCasing);
  p.arterialFill = styled(style, "road.arterial", "geometry.fill", base.arterialFill);
  p.arterialCasing = styled(style, "road.arterial", "geometry.stroke", base.arterialCasing);
  p.localFill = styled(style, "road.local", "geometry.fill", base.localFill);
  p.localCasing = styled(style, "road.local", "geometry.stroke", base.localCasing);
  // One switch covers both fill and casing, so it asks about the geometry as a whole.
  p.showsHighways = visible(style, "road.highway", "geometry");
  p.showsArterials = visible(style, "road.arterial", "geometry");
  p.showsLocalRoads = visible(style, "road.local", "geometry");
  p.railway = styled(style, "transit.line", "geometry.fill", base.railway);
  p.showsRailways = visible(style, "transit.line", "geometry");
  p.dot = styled(style, "poi", "geometry.fill", base.dot);
  p.dotLabel = styled(style, "poi", "labels.text.fill", base.dotLabel);
  p.dotLabelHalo = styled(style, "poi", "labels.text.stroke", base.dotLabelHalo);
  p.showsDots = visible(style, "poi", "geometry.fill");
  p.showsDotLabels = visible(style, "poi", "labels.text.fill");
  return p;
}

// The place dots' colours and switches are left out because dots are drawn over the tiles: a style
// that changes only these keeps the cached tiles usable. Anything new that tiles are drawn with
// has to be mixed in here.
uint64_t NVXMapPalette::tileSignature() const {
  uint64_t hash = 14695981039346656037ull;
  for (const UIColor& c : {water, land, border, regionBorder, highwayFill, highwayCasing,
                           arterialFill, arterialCasing, localFill, localCasing, railway}) {
    mix(hash, c.red);
    mix(hash, c.green);
    mix(hash, c.blue);
    mix(hash, c.alpha);
  }
  mix(hash, borderWidth);
  // Each switch has its own power of two, so different combinations give different sums: water,
  // land and borders alone give 7.
  mix(hash, (showsWater ? 1 : 0) + (showsLand ? 2 : 0) + (showsBorders ? 4 : 0) +
                (showsRegionBorders ? 8 : 0) + (showsHighways ? 16 : 0) +
                (showsArterials ? 32 : 0) + (showsLocalRoads ? 64 : 0) + (showsRailways ? 128 : 0));
  return hash;
}
