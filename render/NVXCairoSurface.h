#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"

// A Cairo surface owned as a shared handle: destroyed with its last owner.
using NVXCairoSurfaceRef = std::shared_ptr<cairo_surface_t>;

// Takes over the reference the caller holds; nullptr (and the surface destroyed) when the
// surface is in an error state, which is how Cairo reports a failed allocation.
NVXCairoSurfaceRef NVXCairoSurfaceAdopt(cairo_surface_t* surface);

// The bitmap as a premultiplied ARGB32 surface; nullptr for an empty or unconvertible bitmap.
NVXCairoSurfaceRef NVXCairoSurfaceCreateWithCGImage(const CGImage& image);

// The pixels of an ARGB32 (premultiplied) or RGB24 surface as a straight-alpha RGBA bitmap.
std::shared_ptr<CGImage> NVXCGImageCreateWithCairoSurface(cairo_surface_t* surface);

// The rectangle (in user space) moved to the nearest whole device pixels, as the platform
// puts layer edges on pixels. Cairo clips and fills such rectangles by copying spans; edges
// between pixels would make it build a coverage mask for everything drawn inside a clip.
CGRect NVXDeviceAlignedRect(cairo_t* cr, CGRect rect);
// Clips to the aligned rectangle.
void NVXClipToAlignedRect(cairo_t* cr, CGRect rect);
