#pragma once

#include <cmath>
#include <string>

// Points, sizes and rectangles in points (doubles), as the platform's Core Graphics has them.
struct CGPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGRect {
  CGPoint origin;
  CGSize size;
  friend bool operator==(const CGRect&, const CGRect&) = default;
};

// Four lengths in the order top, left, bottom, right.
struct UIEdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const UIEdgeInsets&, const UIEdgeInsets&) = default;
};

inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};
inline constexpr UIEdgeInsets UIEdgeInsetsZero{};

inline CGPoint CGPointMake(double x, double y) {
  return {x, y};
}
inline CGSize CGSizeMake(double width, double height) {
  return {width, height};
}
inline CGRect CGRectMake(double x, double y, double width, double height) {
  return {{x, y}, {width, height}};
}
inline UIEdgeInsets UIEdgeInsetsMake(double top, double left, double bottom, double right) {
  return {top, left, bottom, right};
}

// A rectangle with a negative width or height is the same area as its standardised form.
CGRect CGRectStandardize(CGRect rect);
double CGRectGetMinX(CGRect rect);
double CGRectGetMinY(CGRect rect);
double CGRectGetMaxX(CGRect rect);
double CGRectGetMaxY(CGRect rect);
double CGRectGetMidX(CGRect rect);
double CGRectGetMidY(CGRect rect);
double CGRectGetWidth(CGRect rect);
double CGRectGetHeight(CGRect rect);
bool CGRectIsEmpty(CGRect rect);
bool CGRectIsNull(CGRect rect);
bool CGRectContainsPoint(CGRect rect, CGPoint point);
bool CGRectIntersectsRect(CGRect a, CGRect b);
// The common area, or CGRectNull when there is none.
CGRect CGRectIntersection(CGRect a, CGRect b);
CGRect CGRectUnion(CGRect a, CGRect b);
CGRect CGRectOffset(CGRect rect, double dx, double dy);
CGRect CGRectInset(CGRect rect, double dx, double dy);
// The smallest rectangle with whole-number edges that contains the rectangle.
CGRect CGRectIntegral(CGRect rect);
CGRect UIEdgeInsetsInsetRect(CGRect rect, UIEdgeInsets insets);

// The null rectangle: the result of intersecting rectangles that do not meet.
extern const CGRect CGRectNull;

// Whether every value is a finite number (no NaN, no infinity).
bool CGPointIsFinite(CGPoint point);
bool CGSizeIsFinite(CGSize size);
bool CGRectIsFinite(CGRect rect);
bool UIEdgeInsetsIsFinite(UIEdgeInsets insets);

// A length or coordinate in its shortest form, as "%g" writes it: "12.5", "0", "nan".
std::string NSStringFromCGFloat(double value);
std::string NSStringFromCGPoint(CGPoint point);
std::string NSStringFromCGSize(CGSize size);
std::string NSStringFromCGRect(CGRect rect);
std::string NSStringFromUIEdgeInsets(UIEdgeInsets insets);
