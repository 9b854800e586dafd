#pragma once

#include "platform/graphics/CGGeometry.h"

// What a camera is shown through: the map view's bounds, its padding and its zoom range.
struct NVXMapViewport {
  CGRect bounds;
  UIEdgeInsets padding;
  float minZoom = 2;
  float maxZoom = 21;

  // The area inside the padding, where the camera target is drawn at the centre.
  CGRect paddedRect() const { return UIEdgeInsetsInsetRect(bounds, padding); }
  CGPoint paddedCentre() const {
    CGRect r = paddedRect();
    return CGPointMake(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
  }
};
