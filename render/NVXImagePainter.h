#pragma once

#include <cairo.h>

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIImage.h"
#include "render/NVXImageSurfaceCache.h"

// Draws an image into a rectangle (in the context's user space, points), turned as its
// orientation says and scaled to the rectangle with a smooth filter, at the alpha.
void NVXDrawImageInRect(cairo_t* cr, NVXImageSurfaceCache& cache, const UIImage& image, CGRect rect,
                        double alpha);
