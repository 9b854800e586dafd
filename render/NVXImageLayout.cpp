/*
 * Works out an image's rectangle from the two ratios of bounds to image size, after turning away
 * sizes that would make those ratios meaningless.
 */
#include "render/NVXImageLayout.h"

#include <algorithm>
#include <cmath>

CGRect NVXImageRectForContentMode(CGSize imageSize, CGRect bounds, UIViewContentMode mode) {
  bool finite = std::isfinite(imageSize.width) && std::isfinite(imageSize.height) &&
                std::isfinite(bounds.size.width) && std::isfinite(bounds.size.height);
  if (!finite || imageSize.width <= 0 || imageSize.height <= 0 || bounds.size.width <= 0 ||
      bounds.size.height <= 0) {
    return CGRectNull;
  }
  // The offset goes negative when the image is larger than the bounds, so it overhangs equally on
  // both sides.
  auto centred = [&](double width, double height) {
    return CGRectMake(bounds.origin.x + (bounds.size.width - width) / 2,
                      bounds.origin.y + (bounds.size.height - height) / 2, width, height);
  };
  // For a 200 by 100 image in 100 by 100 bounds these are 0.5 and 1: fit gives 100 by 50, fill 200
  // by 100.
  double sx = bounds.size.width / imageSize.width, sy = bounds.size.height / imageSize.height;
  switch (mode) {
    case UIViewContentModeScaleAspectFit: {
      double s = std::min(sx, sy);
      return centred(imageSize.width * s, imageSize.height * s);
    }
    case UIViewContentModeScaleAspectFill: {
      double s = std::max(sx, sy);
      return centred(imageSize.width * s, imageSize.height * s);
    }
    case UIViewContentModeCenter:
      return centred(imageSize.width, imageSize.height);
    case UIViewContentModeScaleToFill:
    default:
      return bounds;
  }
}
