#include "render/NVXImagePainter.h"

#include <cmath>

namespace {
constexpr double kHalfPi = 1.57079632679489661923;
}  // namespace

void NVXDrawImageInRect(cairo_t* cr, NVXImageSurfaceCache& cache, const UIImage& image, CGRect rect,
                        double alpha) {
  if (!(alpha > 0) || !(rect.size.width > 0) || !(rect.size.height > 0)) return;
  if (!std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y)) return;
  cairo_surface_t* surface = cache.surfaceForImage(image.CGImage());
  if (!surface) return;
  double pixelWidth = cairo_image_surface_get_width(surface);
  double pixelHeight = cairo_image_surface_get_height(surface);

  cairo_save(cr);
  NVXClipToAlignedRect(cr, rect);
  cairo_translate(cr, rect.origin.x, rect.origin.y);
  // From here the bitmap's pixels: turned so that its top comes where the orientation says.
  bool turned = image.imageOrientation() == UIImageOrientationLeft ||
                image.imageOrientation() == UIImageOrientationRight;
  double shownWidth = turned ? pixelHeight : pixelWidth;
  double shownHeight = turned ? pixelWidth : pixelHeight;
  cairo_scale(cr, rect.size.width / shownWidth, rect.size.height / shownHeight);
  switch (image.imageOrientation()) {
    case UIImageOrientationDown:
      cairo_translate(cr, pixelWidth, pixelHeight);
      cairo_rotate(cr, 2 * kHalfPi);
      break;
    case UIImageOrientationLeft:  // shown turned a quarter anticlockwise
      cairo_translate(cr, 0, pixelWidth);
      cairo_rotate(cr, -kHalfPi);
      break;
    case UIImageOrientationRight:  // a quarter clockwise
      cairo_translate(cr, pixelHeight, 0);
      cairo_rotate(cr, kHalfPi);
      break;
    case UIImageOrientationUp:
    default:
      break;
  }
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  if (alpha >= 1) {
    cairo_paint(cr);
  } else {
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}
