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
  if (d <= 0) return out;
  out.s = out.l > 0.5 ? d / (2 - maxC - minC) : d / (maxC + minC);
  double h;
  if (maxC == c.red) {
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
  std::memcpy(&bits, &value, sizeof bits);
  hash = (hash ^ bits) * 1099511628211ull;
}

}  // namespace

UIColor NVXMapStyleApplyStylers(UIColor base, const NVXMapStyleStylers& stylers) {
  UIColor color = stylers.color ? *stylers.color : base;
  if (!stylers.hue && !stylers.saturation && !stylers.lightness && !stylers.gamma) return color;
  HSL hsl = toHSL(color);
  if (stylers.hue) hsl.h = toHSL(*stylers.hue).h;
  if (stylers.saturation) hsl.s = moveTowards(hsl.s, *stylers.saturation);
  if (stylers.lightness) hsl.l = moveTowards(hsl.l, *stylers.lightness);
  if (stylers.gamma && *stylers.gamma > 0) hsl.l = std::pow(hsl.l, 1 / *stylers.gamma);
  return fromHSL(hsl, color.alpha);
}

NVXMapPalette NVXMapPalette::paletteForStyle(const NVXMapStyle* style) {
  NVXMapPalette p;
  p.water = styled(style, "water", "geometry.fill", {0.667, 0.855, 1.0, 1});
  p.land = styled(style, "landscape", "geometry.fill", {0.949, 0.937, 0.914, 1});
  p.border = styled(style, "administrative.country", "geometry.stroke", {0.62, 0.58, 0.70, 1});
  p.showsWater = visible(style, "water", "geometry.fill");
  p.showsLand = visible(style, "landscape", "geometry.fill");
  p.showsBorders = visible(style, "administrative.country", "geometry.stroke");
  if (style) {
    auto stylers = style->stylersForFeatureElement("administrative.country", "geometry.stroke");
    if (stylers.weight && *stylers.weight > 0) p.borderWidth = std::min(*stylers.weight, 8.0);
  }
  p.dot = styled(style, "poi", "geometry.fill", {0.40, 0.46, 0.55, 1});
  p.dotLabel = styled(style, "poi", "labels.text.fill", {0.30, 0.33, 0.38, 1});
  p.dotLabelHalo = styled(style, "poi", "labels.text.stroke", {1, 1, 1, 0.9});
  p.showsDots = visible(style, "poi", "geometry.fill");
  p.showsDotLabels = visible(style, "poi", "labels.text.fill");
  return p;
}

uint64_t NVXMapPalette::tileSignature() const {
  uint64_t hash = 14695981039346656037ull;
  for (const UIColor& c : {water, land, border}) {
    mix(hash, c.red);
    mix(hash, c.green);
    mix(hash, c.blue);
    mix(hash, c.alpha);
  }
  mix(hash, borderWidth);
  mix(hash, (showsWater ? 1 : 0) + (showsLand ? 2 : 0) + (showsBorders ? 4 : 0));
  return hash;
}
