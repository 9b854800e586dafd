#pragma once

// The floor for drawing a frame of the picker: the same content as the renderer draws, read
// once from the window's views, then drawn by plain Cairo and Pango calls from a flat list
// with everything prepared ahead. The preparation takes the renderer's own decisions (the
// view tree's transforms and clips, where a label's text goes and how it is narrowed, which
// place dots and names are shown and where, which markers are drawn, which tiles cover the
// map and their pixels, how a scaled icon is filtered), so that both draw the same pixels; the
// benchmark counts the pixels on which they differ. The frame itself then costs only what
// Cairo and Pango must do: fills, copies of prepared images (tiles, icons, dots, haloed names,
// glyphs) and laid-out texts, and no tree walk, presentation values, cache lookups or
// placement. What the renderer spends above it is the price of its generality.
//
// Only what this frame shows is read: views' backgrounds (the navigation bar's reaching up
// under the status bar, with its hairline), labels, image views, the map (tiles, place dots
// with their names, markers) and the map's location button. Activity indicators, text views
// and fields, table separators, round corners, marker count badges and the device's location
// are left out; the pixel count would show them.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIWindow.h"
#include "render/NVXBaseMapData.h"
#include "render/NVXCairoSurface.h"
#include "render/NVXControlGlyphs.h"
#include "render/NVXImageLayout.h"
#include "render/NVXImagePainter.h"
#include "render/NVXMapContentPainter.h"
#include "render/NVXMapTilePainter.h"
#include "render/NVXMapWays.h"
#include "render/NVXPlaceDotLayer.h"
#include "render/NVXTextRenderer.h"
#include "render/NVXViewTreePainter.h"
#include "sdk/maps/NVXMapView.h"

class RawCairoFrame {
 public:
  // The window at a moment without running animations, at the scale, its maps drawn from the
  // data and ways given and with the provider's place dots, as the renderer has them.
  RawCairoFrame(const UIWindow& window, double scale, NVXPlaceDotProvider dots,
                std::shared_ptr<NVXBaseMapData> data, std::shared_ptr<const NVXMapWays> ways)
      : scale_(scale), text_(scale), data_(std::move(data)), ways_(std::move(ways)) {
    dots_.setProvider(std::move(dots));
    CGSize size = window.bounds().size;
    width_ = static_cast<int>(std::ceil(size.width * scale - 1e-9));
    height_ = static_cast<int>(std::ceil(size.height * scale - 1e-9));
    // A scratch context that takes the transforms and clips the renderer's walk takes.
    auto scratch = surface(width_, height_);
    cairo_t* cr = cairo_create(scratch.get());
    cairo_scale(cr, scale_, scale_);
    collect(cr, window, 1, true);
    cairo_destroy(cr);
  }

  void draw(cairo_surface_t* target) {
    cairo_t* cr = cairo_create(target);
    for (const Item& item : items_) {
      if (item.clipped) {
        cairo_save(cr);
        cairo_rectangle(cr, item.clip.x, item.clip.y, item.clip.width, item.clip.height);
        cairo_clip(cr);
      }
      switch (item.kind) {
        case Kind::Fill:
          cairo_set_source_rgba(cr, item.color.red, item.color.green, item.color.blue,
                                item.color.alpha);
          cairo_rectangle(cr, item.x, item.y, item.width, item.height);
          cairo_fill(cr);
          break;
        case Kind::Tile:
          cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
          cairo_set_source_surface(cr, item.surface.get(), item.x, item.y);
          cairo_rectangle(cr, item.x, item.y, item.width, item.height);
          cairo_fill(cr);
          cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
          break;
        case Kind::Copy:
          cairo_set_source_surface(cr, item.surface.get(), item.x, item.y);
          if (item.alpha >= 1) {
            cairo_paint(cr);
          } else {
            cairo_paint_with_alpha(cr, item.alpha);
          }
          break;
        case Kind::Text:
          cairo_save(cr);
          cairo_set_matrix(cr, &item.matrix);
          cairo_set_source_rgba(cr, item.color.red, item.color.green, item.color.blue,
                                item.color.alpha);
          cairo_move_to(cr, 0, 0);
          pango_cairo_show_layout(cr, item.layout);
          cairo_new_path(cr);
          cairo_restore(cr);
          break;
      }
      if (item.clipped) cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(target);
  }

  std::size_t itemCount() const { return items_.size(); }

 private:
  enum class Kind { Fill, Tile, Copy, Text };
  struct Item {
    explicit Item(Kind k) : kind(k) {}
    Kind kind;
    bool clipped = false;
    cairo_rectangle_int_t clip{};
    double x = 0, y = 0, width = 0, height = 0;  // device pixels
    UIColor color;
    NVXCairoSurfaceRef surface;
    double alpha = 1;
    PangoLayout* layout = nullptr;  // held by text_
    cairo_matrix_t matrix{};
  };

  static NVXCairoSurfaceRef surface(int width, int height) {
    return NVXCairoSurfaceAdopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1),
                                                           std::max(height, 1)));
  }

  // Adds the item with the scratch context's clip, applied only where the item's device box
  // passes it.
  void add(cairo_t* cr, Item item, double x1, double y1, double x2, double y2) {
    double cx1, cy1, cx2, cy2;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    cairo_restore(cr);
    x1 = std::max(x1, 0.0);
    y1 = std::max(y1, 0.0);
    x2 = std::min(x2, static_cast<double>(width_));
    y2 = std::min(y2, static_cast<double>(height_));
    if (x2 <= cx1 || x1 >= cx2 || y2 <= cy1 || y1 >= cy2 || x2 <= x1 || y2 <= y1) return;
    item.clipped = x1 < cx1 || y1 < cy1 || x2 > cx2 || y2 > cy2;
    item.clip = {static_cast<int>(cx1), static_cast<int>(cy1), static_cast<int>(cx2 - cx1),
                 static_cast<int>(cy2 - cy1)};
    items_.push_back(std::move(item));
  }

  void addFill(cairo_t* cr, CGRect rect, UIColor color) {
    if (color.alpha <= 0) return;
    CGRect r = NVXDeviceAlignedRect(cr, rect);
    double x1 = r.origin.x, y1 = r.origin.y, x2 = x1 + r.size.width, y2 = y1 + r.size.height;
    cairo_user_to_device(cr, &x1, &y1);
    cairo_user_to_device(cr, &x2, &y2);
    Item item(Kind::Fill);
    item.x = std::round(x1);
    item.y = std::round(y1);
    item.width = std::round(x2) - item.x;
    item.height = std::round(y2) - item.y;
    item.color = color;
    add(cr, item, item.x, item.y, item.x + item.width, item.y + item.height);
  }

  void addCopy(cairo_t* cr, NVXCairoSurfaceRef image, double x, double y, double alpha = 1) {
    if (!image) return;
    Item item(Kind::Copy);
    item.x = x;
    item.y = y;
    item.width = cairo_image_surface_get_width(image.get());
    item.height = cairo_image_surface_get_height(image.get());
    item.surface = std::move(image);
    item.alpha = alpha;
    add(cr, item, x, y, x + item.width, y + item.height);
  }

  // What `drawing` draws in the scratch context's user space inside the rectangle, drawn now
  // into an image of the device pixels the rectangle meets, to be copied.
  void addPrepared(cairo_t* cr, CGRect rect, const std::function<void(cairo_t*)>& drawing) {
    double x1 = rect.origin.x, y1 = rect.origin.y;
    double x2 = x1 + rect.size.width, y2 = y1 + rect.size.height;
    cairo_user_to_device(cr, &x1, &y1);
    cairo_user_to_device(cr, &x2, &y2);
    double left = std::floor(x1), top = std::floor(y1);
    auto image = surface(static_cast<int>(std::ceil(x2) - left),
                         static_cast<int>(std::ceil(y2) - top));
    cairo_surface_set_device_offset(image.get(), -left, -top);
    cairo_t* ic = cairo_create(image.get());
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_set_matrix(ic, &matrix);
    drawing(ic);
    cairo_destroy(ic);
    cairo_surface_flush(image.get());
    cairo_surface_set_device_offset(image.get(), 0, 0);
    addCopy(cr, image, left, top);
  }

  void addImage(cairo_t* cr, const UIImage& image, CGRect rect, double alpha) {
    addPrepared(cr, rect, [&](cairo_t* ic) { NVXDrawImageInRect(ic, images_, image, rect, alpha); });
  }

  void addText(cairo_t* cr, const std::string& text, const UIFont& font, UIColor color,
               NSTextAlignment alignment, int lines, CGRect rect,
               const NSAttributedString* runs = nullptr) {
    if (color.alpha <= 0) return;
    auto fitted = text_.fitTextInRect(text, font, alignment, lines, rect, runs);
    if (!fitted) return;
    Item item(Kind::Text);
    cairo_save(cr);
    cairo_translate(cr, fitted->origin.x, fitted->origin.y);
    cairo_scale(cr, fitted->horizontalScale, 1);
    cairo_get_matrix(cr, &item.matrix);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(fitted->layout, &ink, nullptr);
    double x1 = ink.x, y1 = ink.y, x2 = ink.x + ink.width, y2 = ink.y + ink.height;
    cairo_user_to_device(cr, &x1, &y1);
    cairo_user_to_device(cr, &x2, &y2);
    item.layout = fitted->layout;
    item.color = color;
    add(cr, item, std::floor(x1), std::floor(y1), std::ceil(x2), std::ceil(y2));
    cairo_restore(cr);
  }

  // The renderer's walk: hidden and invisible views and their subtrees are left out, alpha
  // multiplies down, clipping views clip their subtree.
  void collect(cairo_t* cr, const UIView& view, double parentAlpha, bool isRoot) {
    if (view.isHidden()) return;
    const UIViewAnimationLog& animations = UIViewAnimationLog::shared();
    double alpha = parentAlpha * std::clamp(animations.presentationAlpha(view, 0), 0.0, 1.0);
    auto button = dynamic_cast<const UIButton*>(&view);
    if (button && button->buttonType() == UIButtonTypeSystem && button->isHighlighted())
      alpha *= NVXViewTreePainter::kHighlightedButtonAlpha;
    if (!(alpha >= 0.004)) return;
    CGRect bounds = animations.presentationBounds(view, 0);
    CGPoint center = animations.presentationCenter(view, 0);
    cairo_save(cr);
    if (!isRoot) {
      cairo_translate(cr, center.x - view.anchorPoint().x * bounds.size.width,
                      center.y - view.anchorPoint().y * bounds.size.height);
    }
    cairo_translate(cr, -bounds.origin.x, -bounds.origin.y);
    if (view.clipsToBounds() || dynamic_cast<const UIScrollView*>(&view))
      NVXClipToAlignedRect(cr, bounds);
    collectBackground(cr, view, bounds, alpha);
    if (auto label = dynamic_cast<const UILabel*>(&view)) {
      const auto& attributed = label->attributedText();
      addText(cr, attributed ? attributed->string() : label->text(), label->font(),
              label->textColor().colorWithAlphaComponent(label->textColor().alpha * alpha),
              label->textAlignment(), label->numberOfLines(), bounds, attributed.get());
    } else if (auto imageView = dynamic_cast<const UIImageView*>(&view); imageView && imageView->image()) {
      CGRect rect = NVXImageRectForContentMode(imageView->image()->size(), bounds,
                                               imageView->contentMode());
      if (!CGRectIsNull(rect)) addImage(cr, *imageView->image(), rect, alpha);
    } else if (auto map = dynamic_cast<const NVXMapView*>(&view)) {
      collectMap(cr, *map, alpha);
    } else if (button) {
      auto map = std::dynamic_pointer_cast<NVXMapView>(view.superview());
      if (map && map->myLocationButton().get() == &view) {
        UIColor color{0.38, 0.38, 0.40, alpha};
        addPrepared(cr, bounds, [&](cairo_t* ic) { NVXDrawLocationTarget(ic, bounds, color); });
      }
    }
    for (const auto& subview : view.subviews())
      collect(cr, *subview, alpha, false);
    cairo_restore(cr);
  }

  void collectBackground(cairo_t* cr, const UIView& view, CGRect bounds, double alpha) {
    std::optional<UIColor> color = view.backgroundColor();
    if (auto cell = dynamic_cast<const UITableViewCell*>(&view);
        cell && (cell->isHighlighted() || cell->isSelected()) &&
        cell->selectionStyle() != UITableViewCellSelectionStyleNone) {
      color = UIColor{0.85, 0.85, 0.86, 1};
    }
    auto fade = [alpha](UIColor c) { return c.colorWithAlphaComponent(c.alpha * alpha); };
    if (dynamic_cast<const UINavigationBar*>(&view)) {
      double top = view.convertPointToView(bounds.origin, nullptr).y;
      CGRect area = bounds;
      if (top > 0 && top <= UIApplication::sharedApplication()->statusBarHeight() + 0.5) {
        area.origin.y -= top;
        area.size.height += top;
      }
      if (color) addFill(cr, area, fade(*color));
      double x1 = bounds.origin.x, x2 = x1 + bounds.size.width;
      double y = bounds.origin.y + bounds.size.height, unused = 0;
      cairo_user_to_device(cr, &x1, &y);
      cairo_user_to_device(cr, &x2, &unused);
      cairo_save(cr);
      cairo_identity_matrix(cr);
      addFill(cr, CGRectMake(std::round(x1), std::round(y) - 1, std::round(x2) - std::round(x1), 1),
              fade(UIColor{0, 0, 0, 0.3}));
      cairo_restore(cr);
      return;
    }
    if (color) addFill(cr, bounds, fade(*color));
  }

  void collectMap(cairo_t* cr, const NVXMapView& map, double alpha) {
    if (!map.camera()) return;
    CGRect bounds = map.bounds();
    NVXProjection projection = map.projection();
    NVXMapPalette palette = NVXMapPalette::paletteForStyle(map.mapStyle().get());
    cairo_save(cr);
    NVXClipToAlignedRect(cr, bounds);
    collectTiles(cr, projection, palette);
    // The dots and their names where the renderer places them.
    auto placement = dots_.place(projection, bounds, palette, text_,
                                 NVXMapContentPainter::areasOverDots(map, projection), map.padding());
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    NVXCairoSurfaceRef sprite = NVXPlaceDotLayer::makeDotSprite(palette.dot, matrix.xx);
    double half = cairo_image_surface_get_width(sprite.get()) / matrix.xx / 2;
    for (const CGPoint& p : placement.dots) {
      double x = p.x - half, y = p.y - half;
      cairo_user_to_device(cr, &x, &y);
      addCopy(cr, sprite, std::round(x), std::round(y), alpha);
    }
    UIColor color = palette.dotLabel.colorWithAlphaComponent(palette.dotLabel.alpha * alpha);
    UIColor halo = palette.dotLabelHalo.colorWithAlphaComponent(palette.dotLabelHalo.alpha * alpha);
    for (const auto& label : placement.labels) {
      auto image = text_.haloedTextImage(label.text, label.font, color, halo);
      double x = label.box.origin.x - image.margin, y = label.box.origin.y - image.margin;
      cairo_user_to_device(cr, &x, &y);
      addCopy(cr, image.image, std::round(x), std::round(y), image.alpha);
    }
    // The markers the renderer draws after thinning them.
    for (const auto& shown : NVXMapContentPainter::thinnedMarkers(map.markers(), projection)) {
      if (!CGRectIntersectsRect(shown.rect, bounds)) continue;
      auto icon = shown.marker->icon() ? shown.marker->icon()
                                       : NVXMarker::markerImageWithColor(std::nullopt);
      addImage(cr, *icon, shown.rect, alpha);
    }
    cairo_restore(cr);
  }

  // The renderer's tiles for the map, drawn now, copied edge to edge.
  void collectTiles(cairo_t* cr, const NVXProjection& projection, const NVXMapPalette& palette) {
    auto grid = NVXMapContentPainter::tileGrid(cr, projection);
    if (!grid) return;
    NVXBaseMapContent content;
    if (data_) content = data_->contentForZoom(grid->level);
    content.ways = ways_.get();
    std::map<std::pair<int, int>, NVXCairoSurfaceRef> drawn;
    for (long long dj = grid->djMin; dj <= grid->djMax; ++dj) {
      for (long long di = grid->diMin; di <= grid->diMax; ++di) {
        NVXMapTileKey key;
        if (!grid->keyAt(di, dj, 0, &key)) continue;
        auto& tile = drawn[{key.x, key.y}];
        if (!tile) tile = NVXMapTilePainter::drawTile(key, palette, content, scale_);
        Item item(Kind::Tile);
        item.x = grid->x0 + static_cast<double>(di) * grid->pixelSize;
        item.y = grid->y0 + static_cast<double>(dj) * grid->pixelSize;
        item.width = item.height = grid->pixelSize;
        item.surface = tile;
        add(cr, item, item.x, item.y, item.x + item.width, item.y + item.height);
      }
    }
  }

  double scale_;
  int width_ = 0, height_ = 0;
  NVXTextRenderer text_;
  NVXImageSurfaceCache images_;
  NVXPlaceDotLayer dots_;
  std::shared_ptr<NVXBaseMapData> data_;
  std::shared_ptr<const NVXMapWays> ways_;
  std::vector<Item> items_;
};
