/*
 * Rectangle arithmetic on plain values: arguments are copied, results returned, and no state is
 * shared beyond the constant CGRectNull. Negative sizes are legal input, so functions that need
 * real edges standardise first. Intersection, union and rounding test for null before that,
 * because subtracting infinite edges would give NaN. The text functions all build on
 * NSStringFromCGFloat.
 */
#include "platform/graphics/CGGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

// Recognised by its infinite origin, through CGRectIsNull, not by its zero size.
const CGRect CGRectNull = {
    {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}, {0, 0}};

// Moves the origin to the smallest corner: x 10 with width -4 becomes x 6 with width 4.
CGRect CGRectStandardize(CGRect r) {
  if (r.size.width < 0) {
    r.origin.x += r.size.width;
    r.size.width = -r.size.width;
  }
  if (r.size.height < 0) {
    r.origin.y += r.size.height;
    r.size.height = -r.size.height;
  }
  return r;
}

double CGRectGetMinX(CGRect r) {
  return CGRectStandardize(r).origin.x;
}
double CGRectGetMinY(CGRect r) {
  return CGRectStandardize(r).origin.y;
}
double CGRectGetMaxX(CGRect r) {
  r = CGRectStandardize(r);
  return r.origin.x + r.size.width;
}
double CGRectGetMaxY(CGRect r) {
  r = CGRectStandardize(r);
  return r.origin.y + r.size.height;
}
double CGRectGetMidX(CGRect r) {
  r = CGRectStandardize(r);
  return r.origin.x + r.size.width / 2;
}
double CGRectGetMidY(CGRect r) {
  r = CGRectStandardize(r);
  return r.origin.y + r.size.height / 2;
}
double CGRectGetWidth(CGRect r) {
  return std::fabs(r.size.width);
}
double CGRectGetHeight(CGRect r) {
  return std::fabs(r.size.height);
}

// One infinite coordinate of either sign is enough.
bool CGRectIsNull(CGRect r) {
  return std::isinf(r.origin.x) || std::isinf(r.origin.y);
}

// NaN needs its own test because it never equals 0. A negative size is not empty.
bool CGRectIsEmpty(CGRect r) {
  return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0 || std::isnan(r.size.width) ||
         std::isnan(r.size.height);
}

// The minimum edges are inside and the maximum edges outside, so a point on the border between two
// adjacent rectangles belongs to just one.
bool CGRectContainsPoint(CGRect r, CGPoint p) {
  if (CGRectIsNull(r)) return false;
  r = CGRectStandardize(r);
  return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
         p.y < r.origin.y + r.size.height;
}

CGRect CGRectIntersection(CGRect a, CGRect b) {
  if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectNull;
  a = CGRectStandardize(a);
  b = CGRectStandardize(b);
  double minX = std::max(a.origin.x, b.origin.x);
  double minY = std::max(a.origin.y, b.origin.y);
  double maxX = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
  double maxY = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
  // Negated so that a NaN reaching the comparison also gives null. Rectangles that merely touch
  // pass and give a result with zero width or height.
  if (!(maxX >= minX && maxY >= minY)) return CGRectNull;
  return {{minX, minY}, {maxX - minX, maxY - minY}};
}

// Needs a real area in common: spans 0 to 10 and 10 to 20 share only an edge, so the answer is
// false.
bool CGRectIntersectsRect(CGRect a, CGRect b) {
  CGRect i = CGRectIntersection(a, b);
  return !CGRectIsNull(i) && i.size.width > 0 && i.size.height > 0;
}

// Null is the neutral element, but an empty rectangle still counts and can stretch the result to
// its origin.
CGRect CGRectUnion(CGRect a, CGRect b) {
  if (CGRectIsNull(a)) return b;
  if (CGRectIsNull(b)) return a;
  a = CGRectStandardize(a);
  b = CGRectStandardize(b);
  double minX = std::min(a.origin.x, b.origin.x);
  double minY = std::min(a.origin.y, b.origin.y);
  double maxX = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
  double maxY = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
  return {{minX, minY}, {maxX - minX, maxY - minY}};
}

CGRect CGRectOffset(CGRect r, double dx, double dy) {
  if (CGRectIsNull(r)) return r;
  r.origin.x += dx;
  r.origin.y += dy;
  return r;
}

// Negative dx or dy enlarges the rectangle. Width 10 with dx 6 would leave -2, so the result is
// null.
CGRect CGRectInset(CGRect r, double dx, double dy) {
  if (CGRectIsNull(r)) return r;
  r = CGRectStandardize(r);
  r.origin.x += dx;
  r.origin.y += dy;
  r.size.width -= 2 * dx;
  r.size.height -= 2 * dy;
  if (r.size.width < 0 || r.size.height < 0) return CGRectNull;
  return r;
}

// Edges are rounded outwards, not the size: x 0.5 with width 1 spans 0.5 to 1.5 and becomes 0 to
// 2.
CGRect CGRectIntegral(CGRect r) {
  if (CGRectIsNull(r)) return r;
  r = CGRectStandardize(r);
  double minX = std::floor(r.origin.x);
  double minY = std::floor(r.origin.y);
  double maxX = std::ceil(r.origin.x + r.size.width);
  double maxY = std::ceil(r.origin.y + r.size.height);
  return {{minX, minY}, {maxX - minX, maxY - minY}};
}

// Neither standardises nor returns null: width 10 with left 6 and right 6 becomes -2, which the
// edge functions then read as a flipped rectangle.
CGRect UIEdgeInsetsInsetRect(CGRect r, UIEdgeInsets i) {
  r.origin.x += i.left;
  r.origin.y += i.top;
  r.size.width -= i.left + i.right;
  r.size.height -= i.top + i.bottom;
  return r;
}

bool CGPointIsFinite(CGPoint p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}
bool CGSizeIsFinite(CGSize s) {
  return std::isfinite(s.width) && std::isfinite(s.height);
}
bool CGRectIsFinite(CGRect r) {
  return CGPointIsFinite(r.origin) && CGSizeIsFinite(r.size);
}
bool UIEdgeInsetsIsFinite(UIEdgeInsets i) {
  return std::isfinite(i.top) && std::isfinite(i.left) && std::isfinite(i.bottom) &&
         std::isfinite(i.right);
}

// "%g" keeps six significant digits, so 1234567 prints as 1.23457e+06 and the text may not restore
// the exact value.
std::string NSStringFromCGFloat(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

std::string NSStringFromCGPoint(CGPoint p) {
  return "{" + NSStringFromCGFloat(p.x) + ", " + NSStringFromCGFloat(p.y) + "}";
}
std::string NSStringFromCGSize(CGSize s) {
  return "{" + NSStringFromCGFloat(s.width) + ", " + NSStringFromCGFloat(s.height) + "}";
}
// Nests the two forms above, as in {{0, 0}, {10, 20}}.
std::string NSStringFromCGRect(CGRect r) {
  return "{" + NSStringFromCGPoint(r.origin) + ", " + NSStringFromCGSize(r.size) + "}";
}
std::string NSStringFromUIEdgeInsets(UIEdgeInsets i) {
  return "{" + NSStringFromCGFloat(i.top) + ", " + NSStringFromCGFloat(i.left) + ", " +
         NSStringFromCGFloat(i.bottom) + ", " + NSStringFromCGFloat(i.right) + "}";
}
