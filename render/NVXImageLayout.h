#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIView.h"

// Where an image of a size (in points) is drawn in a view's bounds for a content mode: the
// whole bounds (scale to fill), the largest centred rectangle of the image's aspect inside
// them (aspect fit) or around them (aspect fill), or the image at its own size, centred.
// CGRectNull for an empty image or bounds.
CGRect NVXImageRectForContentMode(CGSize imageSize, CGRect bounds, UIViewContentMode mode);
