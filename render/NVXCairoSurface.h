#pragma once

#include <cairo.h>

#include <array>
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

// Where a rectangle of user space falls on the device, for drawing what it holds once into an
// image of whole pixels and copying that: the box of pixels (its edges moved to the nearest
// pixel edges, or out to cover every pixel the rectangle touches), and the rectangle's own
// edges from the box's top left in 1/1024 pixels (left, top, right, bottom), which tell one
// position within a pixel from another. Not upright when the user space is turned or flipped.
// Its size and edges are what tells one such image from another.
struct NVXPixelKey {
  int width = 0, height = 0;
  std::array<int64_t, 4> edges{};
  friend bool operator==(const NVXPixelKey&, const NVXPixelKey&) = default;
  // Mixed into a hash.
  uint64_t mixedInto(uint64_t hash) const;
};
struct NVXPixelPlacement {
  bool upright = false;
  double left = 0, top = 0, width = 0, height = 0;
  std::array<int64_t, 4> edges{};
  NVXPixelKey key() const {
    return {static_cast<int>(width), static_cast<int>(height), edges};
  }
};
enum class NVXPixelRounding { Nearest, Covering };
NVXPixelPlacement NVXPixelPlacementOfRect(cairo_t* cr, CGRect rect, NVXPixelRounding rounding);

// Copies the surface one to one, its top left on the device pixel (x, y), at the alpha.
void NVXCopySurfaceOnPixels(cairo_t* cr, cairo_surface_t* surface, double x, double y,
                            double width, double height, double alpha = 1);
