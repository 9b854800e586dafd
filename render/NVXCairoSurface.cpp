/*
 * Converts between CGImage's straight-alpha RGBA bytes and cairo's premultiplied 32-bit pixels,
 * and works out where rectangles fall on whole device pixels. The rectangle functions read the
 * context's current matrix, so the transform used for drawing must be set before they are called.
 * NVXCopySurfaceOnPixels() ignores that matrix and takes device pixels.
 */
#include "render/NVXCairoSurface.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Takes over the caller's reference in every case, also on failure. Cairo reports a failed
// creation through a non-null surface in an error state, so the null test alone would not catch
// it.
NVXCairoSurfaceRef NVXCairoSurfaceAdopt(cairo_surface_t* surface) {
  if (!surface) return nullptr;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return NVXCairoSurfaceRef(surface, cairo_surface_destroy);
}

NVXCairoSurfaceRef NVXCairoSurfaceCreateWithCGImage(const CGImage& image) {
  int width = static_cast<int>(image.width()), height = static_cast<int>(image.height());
  if (width <= 0 || height <= 0) return nullptr;
  auto surface =
      NVXCairoSurfaceAdopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (!surface) return nullptr;
  // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards, or it
  // may use stale contents.
  cairo_surface_flush(surface.get());
  uint8_t* base = cairo_image_surface_get_data(surface.get());
  int stride = cairo_image_surface_get_stride(surface.get());
  const uint8_t* src = image.data();
  for (int y = 0; y < height; ++y) {
    // Cairo's rows are stride bytes apart, which may be more than the pixels need; the source rows
    // are read as tightly packed.
    auto* row = reinterpret_cast<uint32_t*>(base + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x, src += 4) {
      uint32_t a = src[3];
      // Premultiplied with rounding: (v * a + 127) / 255.
      uint32_t r = (src[0] * a + 127) / 255, g = (src[1] * a + 127) / 255,
               b = (src[2] * a + 127) / 255;
      // Packed as a native-endian integer with alpha on top, as ARGB32 is defined, so byte order
      // needs no care. A value of 200 at alpha 128 is stored as (25600 + 127) / 255 = 100.
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

std::shared_ptr<CGImage> NVXCGImageCreateWithCairoSurface(cairo_surface_t* surface) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return nullptr;
  cairo_surface_flush(surface);
  int width = cairo_image_surface_get_width(surface);
  int height = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const uint8_t* base = cairo_image_surface_get_data(surface);
  if (!base || width <= 0 || height <= 0) return nullptr;
  // The cast comes first so that the product is not computed in int.
  std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  uint8_t* out = rgba.data();
  bool opaque = format == CAIRO_FORMAT_RGB24;
  for (int y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(base + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x, out += 4) {
      uint32_t p = row[x];
      // The top byte of RGB24 is undefined and must not be read as alpha.
      uint32_t a = opaque ? 255 : p >> 24;
      uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      // Most pixels of a frame are opaque: no division for them.
      if (a != 255 && a != 0) {
        // Undoes the premultiplication, rounded: 100 at alpha 128 gives (25500 + 64) / 128 = 199,
        // so a round trip can lose a step. The minimum catches a colour larger than its alpha,
        // which would overflow the byte.
        r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
        g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
        b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
      }
      out[0] = static_cast<uint8_t>(r);
      out[1] = static_cast<uint8_t>(g);
      out[2] = static_cast<uint8_t>(b);
      out[3] = static_cast<uint8_t>(a);
    }
  }
  return CGImage::createWithRGBA(width, height, std::move(rgba));
}

CGRect NVXDeviceAlignedRect(cairo_t* cr, CGRect rect) {
  double x1 = rect.origin.x, y1 = rect.origin.y;
  double x2 = x1 + rect.size.width, y2 = y1 + rect.size.height;
  cairo_user_to_device(cr, &x1, &y1);
  cairo_user_to_device(cr, &x2, &y2);
  x1 = std::round(x1);
  y1 = std::round(y1);
  x2 = std::round(x2);
  y2 = std::round(y2);
  cairo_device_to_user(cr, &x1, &y1);
  cairo_device_to_user(cr, &x2, &y2);
  return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

void NVXClipToAlignedRect(cairo_t* cr, CGRect rect) {
  CGRect aligned = NVXDeviceAlignedRect(cr, rect);
  // Drops any path the caller was building. The clip only narrows the existing one, so undoing it
  // takes a cairo_save() beforehand.
  cairo_new_path(cr);
  cairo_rectangle(cr, aligned.origin.x, aligned.origin.y, aligned.size.width, aligned.size.height);
  cairo_clip(cr);
}

NVXPixelPlacement NVXPixelPlacementOfRect(cairo_t* cr, CGRect rect, NVXPixelRounding rounding) {
  NVXPixelPlacement placement;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // False for rotation, skew or mirroring, where two corners do not describe the rectangle. The
  // other fields are filled in regardless.
  placement.upright = m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0;
  double x1 = rect.origin.x, y1 = rect.origin.y;
  double x2 = x1 + rect.size.width, y2 = y1 + rect.size.height;
  cairo_user_to_device(cr, &x1, &y1);
  cairo_user_to_device(cr, &x2, &y2);
  // For x from 10.6 to 15.2, Nearest gives left 11 and width 4; otherwise the rectangle is rounded
  // outwards to left 10 and width 6.
  bool nearest = rounding == NVXPixelRounding::Nearest;
  placement.left = nearest ? std::round(x1) : std::floor(x1);
  placement.top = nearest ? std::round(y1) : std::floor(y1);
  placement.width = (nearest ? std::round(x2) : std::ceil(x2)) - placement.left;
  placement.height = (nearest ? std::round(y2) : std::ceil(y2)) - placement.top;
  // Steps of 1/1024 pixel make the edges comparable as integers; llround has no usable result for
  // infinity or NaN. Measured from left and top, they stay the same when the rectangle moves by
  // whole pixels.
  auto inFractions = [](double pixels) {
    return std::isfinite(pixels) ? std::llround(pixels * 1024) : int64_t{0};
  };
  placement.edges[0] = inFractions(x1 - placement.left);
  placement.edges[1] = inFractions(y1 - placement.top);
  placement.edges[2] = inFractions(x2 - placement.left);
  placement.edges[3] = inFractions(y2 - placement.top);
  return placement;
}

void NVXCopySurfaceOnPixels(cairo_t* cr, cairo_surface_t* surface, double x, double y,
                            double width, double height, double alpha) {
  cairo_save(cr);
  // Makes x and y device pixels. The clip confines the paint to width by height, and
  // cairo_restore() brings back matrix, source and clip.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, surface, x, y);
  cairo_rectangle(cr, x, y, width, height);
  cairo_clip(cr);
  if (alpha >= 1) {
    cairo_paint(cr);
  } else {
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

// Continues from the given hash, so it can be chained with other parts of a key. The order of the
// fields matters, and the unsigned product may wrap.
uint64_t NVXPixelKey::mixedInto(uint64_t hash) const {
  for (int64_t v : {int64_t{width}, int64_t{height}, edges[0], edges[1], edges[2], edges[3]})
    hash = (hash ^ static_cast<uint64_t>(v)) * 1099511628211ull;
  return hash;
}
