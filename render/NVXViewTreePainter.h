#pragma once

#include <cairo.h>

#include "platform/graphics/CGGeometry.h"
#include "render/NVXImageSurfaceCache.h"
#include "render/NVXMapContentPainter.h"
#include "render/NVXSpriteCache.h"
#include "render/NVXTextRenderer.h"

class UIView;
class UIWindow;
class UILabel;
class UIImageView;
class UITextView;
class UITextField;
class UITableView;

// Walks a view tree back to front and draws each visible view: its background, its content by
// kind, its subviews, then what lies over them (table separators). Alpha multiplies down the
// tree; hidden views and their subtrees are skipped; views that clip to their bounds (and
// scroll views, whose bounds origin scrolls the content) clip their subtree. Geometry and alpha
// are the presentation values at the frame's time, so running animations show their
// in-between states.
class NVXViewTreePainter {
 public:
  // A highlighted system button shows dimmed, as on the platform.
  static constexpr double kHighlightedButtonAlpha = 0.25;
  static constexpr double kSeparatorInset = 16;

  explicit NVXViewTreePainter(double scale);

  // Draws the window with its top left at the device origin, scaled. The surface is not
  // cleared first.
  void drawWindow(cairo_t* cr, const UIWindow& window, double time);
  // Fills with the colour what no opaque view of the window covers at the time on the image
  // surface (device pixels from the origin, as drawWindow draws): the screen behind the views,
  // without painting it under a map or a background that hides it anyway.
  void fillUncoveredArea(cairo_t* cr, const UIWindow& window, double time, UIColor color);
  // Lets the caches drop what recent frames did not use.
  void endFrame();

  double scale() const { return scale_; }
  NVXTextRenderer& text() { return text_; }
  NVXImageSurfaceCache& images() { return images_; }
  NVXSpriteCache& sprites() { return sprites_; }
  NVXMapContentPainter& maps() { return maps_; }

 private:
  void drawView(cairo_t* cr, const UIView& view, double parentAlpha, bool isRoot);
  // Takes the device rectangles of the view and its subviews that are drawn opaque off the
  // region; the offset is the view's bounds origin in device pixels, the clip its ancestors'.
  void subtractOpaqueViews(cairo_region_t* region, const UIView& view, CGPoint origin,
                           CGRect clip, bool isRoot);
  void drawBackground(cairo_t* cr, const UIView& view, CGRect bounds, double alpha);
  void drawContent(cairo_t* cr, const UIView& view, CGRect bounds, double alpha);
  void drawOverSubviews(cairo_t* cr, const UIView& view, double alpha);

  void drawLabel(cairo_t* cr, const UILabel& label, CGRect bounds, double alpha);
  void drawImageView(cairo_t* cr, const UIImageView& view, CGRect bounds, double alpha);
  void drawTextView(cairo_t* cr, const UITextView& view, CGRect bounds, double alpha);
  void drawTextField(cairo_t* cr, const UITextField& field, CGRect bounds, double alpha);
  void drawTableSeparators(cairo_t* cr, const UITableView& table, double alpha);

  double scale_;
  double time_ = 0;
  const UIWindow* window_ = nullptr;
  NVXTextRenderer text_;
  NVXImageSurfaceCache images_;
  NVXSpriteCache sprites_;
  NVXMapContentPainter maps_;
};
