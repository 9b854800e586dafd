#pragma once

#include <cairo.h>

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIColor.h"

// The drawings of the platform's and the map's own controls, in the current user space
// (points) of the Cairo context.

// The kinds of these drawings kept in an NVXSpriteCache.
enum NVXSpriteKind : int {
  NVXSpriteKindLocationTarget = 1,
  NVXSpriteKindDeviceLocation = 2,
  NVXSpriteKindMarkerCount = 3,
};

// The activity indicator: twelve spokes round the centre of the rectangle, the brightest one
// moving on one step every twelfth of a second (phase: seconds on the run loop's clock).
void NVXDrawActivitySpinner(cairo_t* cr, CGRect rect, UIColor color, double phase);

// The my-location button's target: a ring with four ticks and a dot in the middle.
void NVXDrawLocationTarget(cairo_t* cr, CGRect rect, UIColor color);

// The device's location on the map: a translucent circle of the accuracy radius (when larger
// than the dot) under a blue dot in a white ring with a soft shadow.
void NVXDrawDeviceLocation(cairo_t* cr, CGPoint centre, double accuracyRadius, double alpha);
// The points from the centre that NVXDrawDeviceLocation covers.
double NVXDeviceLocationExtent(double accuracyRadius);
