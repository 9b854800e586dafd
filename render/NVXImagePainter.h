#pragma once

#include <cairo.h>

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIImage.h"
#include "render/NVXImageSurfaceCache.h"

// Draws an image into a rectangle (in the context's user space, points), turned as its
// orientation says and scaled to the rectangle with a smooth filter, at the alpha. An upright
// image the rectangle shows one to one is copied on whole device pixels instead; a scaled or
// turned one is filtered once into the cache and copied from there while it is shown so.
void NVXDrawImageInRect(cairo_t* cr, NVXImageSurfaceCache& cache, const UIImage& image, CGRect rect,
                        double alpha);
