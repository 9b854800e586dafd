#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <vector>

#include "platform/uikit/UIImage.h"
#include "render/NVXCairoSurface.h"
#include "render/NVXControlGlyphs.h"
#include "render/NVXImagePainter.h"
#include "render/NVXImageSurfaceCache.h"
#include "render/NVXSpriteCache.h"

namespace {

// A canvas of device pixels at a scale, filled with one colour.
struct Canvas {
  Canvas(int width, int height, double scale)
      : surface(NVXCairoSurfaceAdopt(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))),
        cr(cairo_create(surface.get())) {
    cairo_set_source_rgb(cr, 0.9, 0.8, 0.3);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
  }
  ~Canvas() { cairo_destroy(cr); }
  uint32_t at(int x, int y) {
    cairo_surface_flush(surface.get());
    auto* row = cairo_image_surface_get_data(surface.get()) +
                y * cairo_image_surface_get_stride(surface.get());
    return reinterpret_cast<uint32_t*>(row)[x];
  }
  // The largest difference of a channel between the two canvases.
  int largestDifference(Canvas& other) {
    cairo_surface_flush(surface.get());
    cairo_surface_flush(other.surface.get());
    int width = cairo_image_surface_get_width(surface.get());
    int height = cairo_image_surface_get_height(surface.get());
    int largest = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint32_t a = at(x, y), b = other.at(x, y);
        for (int shift : {0, 8, 16, 24})
          largest = std::max(largest, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
      }
    }
    return largest;
  }
  NVXCairoSurfaceRef surface;
  cairo_t* cr;
};

std::shared_ptr<UIImage> checkerboard(std::size_t size) {
  std::vector<uint8_t> rgba;
  for (std::size_t y = 0; y < size; ++y) {
    for (std::size_t x = 0; x < size; ++x) {
      bool dark = (x / 2 + y / 2) % 2 == 0;
      for (uint8_t v : {uint8_t(dark ? 20 : 230), uint8_t(dark ? 40 : 200), uint8_t(90), uint8_t(255)})
        rgba.push_back(v);
    }
  }
  return UIImage::imageWithCGImageScaleOrientation(CGImage::createWithRGBA(size, size, std::move(rgba)),
                                                   1, UIImageOrientationUp);
}

TEST(ImageSurfaceCache, AScaledImageIsFilteredOnceForEachWayItIsShownAndDroppedWhenNoLongerShown) {
  NVXImageSurfaceCache cache;
  auto image = checkerboard(24);
  Canvas first(120, 120, 3), again(120, 120, 3);
  // 24 pixels shown in 10 points at scale 3 (30 pixels), at a fractional position.
  CGRect rect = CGRectMake(4.1, 5.3, 10, 10);
  NVXDrawImageInRect(first.cr, cache, *image, rect, 1);
  EXPECT_EQ(cache.shownCount(), 1u);
  NVXDrawImageInRect(again.cr, cache, *image, rect, 1);
  EXPECT_EQ(cache.shownCount(), 1u) << "the second frame copies the first one's filtering";
  EXPECT_EQ(first.largestDifference(again), 0);

  // Another size, position within a pixel or turn is another surface.
  struct Case {
    CGRect rect;
    UIImageOrientation orientation;
  };
  std::size_t expected = 1;
  for (Case c : {Case{CGRectMake(4.1, 5.3, 12, 10), UIImageOrientationUp},
                 Case{CGRectMake(4.2, 5.3, 10, 10), UIImageOrientationUp},
                 Case{rect, UIImageOrientationLeft}}) {
    auto shown = UIImage::imageWithCGImageScaleOrientation(image->CGImage(), 1, c.orientation);
    NVXDrawImageInRect(again.cr, cache, *shown, c.rect, 1);
    EXPECT_EQ(cache.shownCount(), ++expected);
  }
  // This frame ends, and the frames that do not show them let them go; the bitmap's own
  // surface stays longer.
  for (uint64_t i = 0; i <= NVXImageSurfaceCache::kKeptShownFrames; ++i)
    cache.endFrame();
  EXPECT_EQ(cache.shownCount(), 0u);
  EXPECT_EQ(cache.count(), 1u);

  // A half-transparent copy is the same filtering, faded.
  Canvas faded(120, 120, 3);
  NVXDrawImageInRect(faded.cr, cache, *image, rect, 0.5);
  NVXDrawImageInRect(faded.cr, cache, *image, CGRectMake(20, 20, 10, 10), 1);
  image.reset();
  cache.endFrame();
  EXPECT_EQ(cache.shownCount(), 0u) << "a bitmap gone takes its surfaces with it";
  EXPECT_EQ(cache.count(), 0u);
  EXPECT_NE(faded.at(25, 25), first.at(25, 25));
}

TEST(SpriteCache, AKeptDrawingShowsThePixelsOfTheDrawingItself) {
  const UIColor grey{0.38, 0.38, 0.40, 1};
  NVXSpriteCache sprites;
  auto target = [](UIColor color) {
    return [color](cairo_t* cr, CGRect r) { NVXDrawLocationTarget(cr, r, color); };
  };
  // At whole and fractional positions, at scale 3 and 2.
  struct Case {
    double scale;
    CGRect rect;
  };
  for (Case c : {Case{3, CGRectMake(10, 12, 40, 40)}, Case{3, CGRectMake(10.2, 12.45, 40, 40)},
                 Case{2, CGRectMake(7.3, 3.9, 33, 33)}}) {
    Canvas direct(200, 200, c.scale), kept(200, 200, c.scale);
    NVXDrawLocationTarget(direct.cr, c.rect, grey);
    sprites.draw(kept.cr, NVXSpriteKindLocationTarget, {grey.red, grey.green, grey.blue, 1},
                 c.rect, target(grey));
    EXPECT_LE(direct.largestDifference(kept), 1) << "at scale " << c.scale << ", x " << c.rect.origin.x;
  }
  EXPECT_EQ(sprites.count(), 3u);

  // The same drawing again is a copy; another look is another image, and shows.
  Canvas blue(200, 200, 3);
  CGRect rect = CGRectMake(10, 12, 40, 40);
  sprites.draw(blue.cr, NVXSpriteKindLocationTarget, {grey.red, grey.green, grey.blue, 1}, rect,
               target(grey));
  EXPECT_EQ(sprites.count(), 3u);
  const UIColor systemBlue{0, 0.48, 1, 1};
  sprites.draw(blue.cr, NVXSpriteKindLocationTarget, {0, 0.48, 1, 1}, rect, target(systemBlue));
  EXPECT_EQ(sprites.count(), 4u);
  uint32_t centre = blue.at(90, 96);  // the target's dot, in ARGB
  EXPECT_GT(centre & 0xff, 200u) << std::hex << centre;

  // Turned, it is drawn directly and not kept.
  Canvas turned(200, 200, 3);
  cairo_rotate(turned.cr, 0.3);
  sprites.draw(turned.cr, NVXSpriteKindLocationTarget, {0, 0.48, 1, 1}, rect, target(systemBlue));
  EXPECT_EQ(sprites.count(), 4u);

  for (uint64_t i = 0; i <= NVXSpriteCache::kKeptFrames; ++i)
    sprites.endFrame();
  EXPECT_EQ(sprites.count(), 0u);
}

}  // namespace
