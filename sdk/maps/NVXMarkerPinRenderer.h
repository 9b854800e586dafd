#pragma once

#include <memory>

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"

// Draws the standard marker: a balloon pin (a round head over a point) in a colour, with a
// darker rim and a dark dot in the head, anti-aliased, at a screen scale. The tip is at the
// middle of the bottom edge.
class NVXMarkerPinRenderer {
 public:
  // The artwork's size in points.
  static constexpr CGSize kPinSize{27, 43};
  // Where the tip meets the ground, in the image's unit square.
  static constexpr CGPoint kGroundAnchor{0.5, 1.0};

  static std::shared_ptr<UIImage> imageWithColorScale(UIColor color, double scale);
  // The size in points of an image drawn at the scale (whole pixels).
  static CGSize imageSizeForScale(double scale);
};
