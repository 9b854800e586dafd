/*
 * Draws a spinner, a target and a location dot as plain Cairo paths, sized from the rectangle or,
 * for the dot, from fixed radii. Each drawing restores the context's state and begins with
 * cairo_new_path, since cairo_save does not cover the path. The extent function repeats the dot's
 * radii and limits, so the two must change together.
 */
#include "render/NVXControlGlyphs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSpokes = 12;
const UIColor kLocationBlue{0, 122.0 / 255, 1, 1};

void setSource(cairo_t* cr, const UIColor& c, double alpha) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
}

}  // namespace

void NVXDrawActivitySpinner(cairo_t* cr, CGRect rect, UIColor color, double phase) {
  double radius = std::min(rect.size.width, rect.size.height) / 2;
  if (!(radius > 0)) return;
  double cx = rect.origin.x + rect.size.width / 2, cy = rect.origin.y + rect.size.height / 2;
  double steps = std::isfinite(phase) ? std::floor(phase * kSpokes) : 0;
  // Reduced before the cast, so that a large clock value cannot overflow the int. fmod keeps the
  // sign: -1 becomes spoke 11.
  int lead = static_cast<int>(std::fmod(steps, kSpokes));
  if (lead < 0) lead += kSpokes;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, radius * 0.2);
  for (int i = 0; i < kSpokes; ++i) {
    // The spoke `lead` is brightest; the ones behind it fade, clockwise.
    int behind = (lead - i + kSpokes) % kSpokes;
    // Runs from 1 at the lead down to 0.25 at 11 behind. With lead 2, spoke 1 is one behind (about
    // 0.93) and spoke 3 is eleven behind.
    double alpha = 1.0 - 0.75 * behind / (kSpokes - 1);
    double angle = -kPi / 2 + 2 * kPi * i / kSpokes;
    double c = std::cos(angle), s = std::sin(angle);
    cairo_move_to(cr, cx + c * radius * 0.5, cy + s * radius * 0.5);
    // The round cap adds half the line width, 0.1 of the radius, so a spoke ends exactly at the
    // radius.
    cairo_line_to(cr, cx + c * radius * 0.9, cy + s * radius * 0.9);
    setSource(cr, color, alpha);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void NVXDrawLocationTarget(cairo_t* cr, CGRect rect, UIColor color) {
  double size = std::min(rect.size.width, rect.size.height);
  if (!(size > 0)) return;
  double cx = rect.origin.x + rect.size.width / 2, cy = rect.origin.y + rect.size.height / 2;
  double ring = size * 0.2, tick = size * 0.3, width = std::max(1.0, size * 0.05);
  cairo_save(cr);
  cairo_new_path(cr);
  setSource(cr, color, 1);
  cairo_set_line_width(cr, width);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, ring, 0, 2 * kPi);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 4; ++i) {
    double angle = kPi / 2 * i, c = std::cos(angle), s = std::sin(angle);
    // Ticks start at the inner edge of the ring's line, so no gap shows. At size 20 they run from
    // 3.5 to 6.
    cairo_move_to(cr, cx + c * (ring - width / 2), cy + s * (ring - width / 2));
    cairo_line_to(cr, cx + c * tick, cy + s * tick);
  }
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, size * 0.07, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_restore(cr);
}

namespace {

constexpr double kDeviceRing = 9, kDeviceDot = 6.5;

// A circle no larger than the white ring would be hidden under it, so it is left out.
bool showsAccuracy(double accuracyRadius) {
  return std::isfinite(accuracyRadius) && accuracyRadius > kDeviceRing;
}

}  // namespace

double NVXDeviceLocationExtent(double accuracyRadius) {
  // The shadow is a point larger and lower; the accuracy ring's line half a point wider.
  double shadow = kDeviceRing + 1 + 0.75;
  // A radius of 9.5 still gives the shadow's 10.75, while 100 gives 100.5. The cap matches the one
  // used in drawing.
  return showsAccuracy(accuracyRadius) ? std::max(shadow, std::min(accuracyRadius, 10000.0) + 0.5)
                                       : shadow;
}

void NVXDrawDeviceLocation(cairo_t* cr, CGPoint centre, double accuracyRadius, double alpha) {
  constexpr double kRing = kDeviceRing, kDot = kDeviceDot;
  cairo_save(cr);
  cairo_new_path(cr);
  if (showsAccuracy(accuracyRadius)) {
    cairo_arc(cr, centre.x, centre.y, std::min(accuracyRadius, 10000.0), 0, 2 * kPi);
    setSource(cr, kLocationBlue, 0.12 * alpha);
    // Keeps the path, so the outline below strokes the same circle.
    cairo_fill_preserve(cr);
    setSource(cr, kLocationBlue, 0.35 * alpha);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  cairo_arc(cr, centre.x, centre.y + 0.75, kRing + 1, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.18 * alpha);
  cairo_fill(cr);
  cairo_arc(cr, centre.x, centre.y, kRing, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 1, 1, 1, alpha);
  cairo_fill(cr);
  cairo_arc(cr, centre.x, centre.y, kDot, 0, 2 * kPi);
  setSource(cr, kLocationBlue, alpha);
  cairo_fill(cr);
  cairo_restore(cr);
}
