#include "render/NVXImagePainter.h"

#include <cmath>

namespace {

constexpr double kHalfPi = 1.57079632679489661923;
// Beyond this many pixels a scaled image is filtered on every frame rather than kept twice.
constexpr double kMaximumShownPixels = 2048.0 * 2048.0;

// An image whose pixels meet the device's one to one (no turn, no scale: an icon at its own
// scale) is copied on whole pixels, its top left moved to the nearest one, as the platform
// puts layers on pixels. Pixman then copies rows instead of filtering every pixel through a
// transform. False when the image is scaled.
bool drawUnscaled(cairo_t* cr, cairo_surface_t* surface, double pixelWidth, double pixelHeight,
                  CGRect rect, double alpha) {
  constexpr double kSlack = 1e-3;  // points of layout arithmetic, not a scale
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0) return false;
  if (std::fabs(rect.size.width * m.xx - pixelWidth) > kSlack ||
      std::fabs(rect.size.height * m.yy - pixelHeight) > kSlack) {
    return false;
  }
  double x = rect.origin.x, y = rect.origin.y;
  cairo_user_to_device(cr, &x, &y);
  NVXCopySurfaceOnPixels(cr, surface, std::round(x), std::round(y), pixelWidth, pixelHeight,
                         alpha);
  return true;
}

// The bitmap turned as the orientation says and scaled into the rectangle with a smooth
// filter, clipped to the rectangle's whole device pixels.
void drawTransformed(cairo_t* cr, cairo_surface_t* surface, UIImageOrientation orientation,
                     double pixelWidth, double pixelHeight, CGRect rect, double alpha) {
  cairo_save(cr);
  NVXClipToAlignedRect(cr, rect);
  cairo_translate(cr, rect.origin.x, rect.origin.y);
  // From here the bitmap's pixels: turned so that its top comes where the orientation says.
  bool turned = orientation == UIImageOrientationLeft || orientation == UIImageOrientationRight;
  double shownWidth = turned ? pixelHeight : pixelWidth;
  double shownHeight = turned ? pixelWidth : pixelHeight;
  cairo_scale(cr, rect.size.width / shownWidth, rect.size.height / shownHeight);
  switch (orientation) {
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

// A scaled or turned image is filtered once into a surface of the device pixels it covers,
// which this frame and the next ones copy while the image is shown the same way. False when
// the user space is turned or the image too large to keep.
bool drawFromShownSurface(cairo_t* cr, NVXImageSurfaceCache& cache, const UIImage& image,
                          cairo_surface_t* surface, double pixelWidth, double pixelHeight,
                          CGRect rect, double alpha) {
  NVXPixelPlacement at = NVXPixelPlacementOfRect(cr, rect, NVXPixelRounding::Nearest);
  if (!at.upright) return false;
  if (!(at.width > 0) || !(at.height > 0)) return true;  // it covers no whole pixel
  if (at.width * at.height > kMaximumShownPixels) return false;
  NVXImageSurfaceCache::ShownKey key{image.CGImage().get(),
                                     static_cast<int>(image.imageOrientation()), at.key()};
  cairo_surface_t* shown = cache.shownSurface(image.CGImage(), key, [&](cairo_t* sc) {
    cairo_matrix_t moved;
    cairo_get_matrix(cr, &moved);
    moved.x0 -= at.left;
    moved.y0 -= at.top;
    cairo_set_matrix(sc, &moved);
    drawTransformed(sc, surface, image.imageOrientation(), pixelWidth, pixelHeight, rect, 1);
  });
  if (!shown) return false;
  NVXCopySurfaceOnPixels(cr, shown, at.left, at.top, at.width, at.height, alpha);
  return true;
}

}  // namespace

void NVXDrawImageInRect(cairo_t* cr, NVXImageSurfaceCache& cache, const UIImage& image, CGRect rect,
                        double alpha) {
  if (!(alpha > 0) || !(rect.size.width > 0) || !(rect.size.height > 0)) return;
  if (!std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y)) return;
  cairo_surface_t* surface = cache.surfaceForImage(image.CGImage());
  if (!surface) return;
  double pixelWidth = cairo_image_surface_get_width(surface);
  double pixelHeight = cairo_image_surface_get_height(surface);

  if (image.imageOrientation() == UIImageOrientationUp &&
      drawUnscaled(cr, surface, pixelWidth, pixelHeight, rect, alpha)) {
    return;
  }
  if (drawFromShownSurface(cr, cache, image, surface, pixelWidth, pixelHeight, rect, alpha)) {
    return;
  }
  drawTransformed(cr, surface, image.imageOrientation(), pixelWidth, pixelHeight, rect, alpha);
}
