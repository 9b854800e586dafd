/*
 * Draws a window's view tree through Cairo and works out which pixels no opaque view covers. Both
 * jobs walk the tree from the window down, and they must place and clip views by the same rules,
 * or the background fill would not match what is drawn. Drawing a view means its background, its
 * content, its subviews and then whatever lies over the subviews, with alpha multiplied down the
 * tree. The time given to each pass picks the in-between values of animations, the spinner's phase
 * and the caret's blink. The end of a frame is passed on to the text, image and sprite helpers.
 */
#include "render/NVXViewTreePainter.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIWindow.h"
#include "render/NVXCairoSurface.h"
#include "render/NVXControlGlyphs.h"
#include "render/NVXImageLayout.h"
#include "render/NVXImagePainter.h"
#include "sdk/maps/NVXMapView.h"

namespace {

// The platform's own colours, in the light and the dark appearance; views resolve them.
const UIColor kSeparatorColor =
    UIColor::colorWithLightDark({0.78, 0.78, 0.80, 1}, {0.24, 0.24, 0.26, 1});
const UIColor kCellHighlightColor =
    UIColor::colorWithLightDark({0.85, 0.85, 0.86, 1}, {0.23, 0.23, 0.24, 1});
const UIColor kBarShadowColor = UIColor::colorWithLightDark({0, 0, 0, 0.3}, {1, 1, 1, 0.15});
const UIColor kPlaceholderColor =
    UIColor::colorWithLightDark({0.70, 0.70, 0.72, 1}, {0.45, 0.45, 0.48, 1});
const UIColor kLinkColor = UIColor::systemBlueColor();
const UIColor kCaretColor = UIColor::systemBlueColor();
const UIColor kLocationButtonGlyphColor =
    UIColor::colorWithLightDark({0.38, 0.38, 0.40, 1}, {0.80, 0.80, 0.82, 1});
const UIColor kGraySpinnerColor =
    UIColor::colorWithLightDark(UIColor::colorWithWhiteAlpha(0.45, 1),
                                UIColor::colorWithWhiteAlpha(0.70, 1));

UIColor faded(UIColor color, double alpha) {
  return color.colorWithAlphaComponent(color.alpha * alpha);
}

// Backgrounds sit on whole device pixels.
void fillRect(cairo_t* cr, CGRect rect, UIColor color) {
  if (color.alpha <= 0) return;
  CGRect aligned = NVXDeviceAlignedRect(cr, rect);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  // Drops any path left over in the context, which would otherwise be filled along with the
  // rectangle.
  cairo_new_path(cr);
  cairo_rectangle(cr, aligned.origin.x, aligned.origin.y, aligned.size.width, aligned.size.height);
  cairo_fill(cr);
}

// A line one device pixel high whose bottom edge is the pixel edge nearest to `bottom`.
void fillHairline(cairo_t* cr, double left, double right, double bottom, UIColor color) {
  if (color.alpha <= 0) return;
  // The y of the right end is thrown away: the line is taken to be level, which holds as long as
  // the context is only moved and scaled.
  double x1 = left, x2 = right, y = bottom, unused = 0;
  cairo_user_to_device(cr, &x1, &y);
  cairo_user_to_device(cr, &x2, &unused);
  cairo_save(cr);
  // Drawn in device space so that the line is exactly one pixel thick at any scale. With scale 2
  // and no offset, a bottom of 43.5 lands on pixel edge 87 and fills the row from 86 to 87.
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, std::round(x1), std::round(y) - 1, std::round(x2) - std::round(x1), 1);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A rectangle with round corners; the radius is kept to half the shorter side.
void roundedRectPath(cairo_t* cr, CGRect rect, double radius) {
  // A radius of 15 on a rectangle of 100 x 20 becomes 10; without the limit the corner arcs would
  // overlap.
  double r = std::min({radius, rect.size.width / 2, rect.size.height / 2});
  double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
  cairo_new_path(cr);
  // The arcs go clockwise from the top right corner. cairo_arc joins each one to the end of the
  // last with a straight line, and these lines make the sides.
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A view's background: on whole device pixels, with the layer's round corners.
void fillViewBackground(cairo_t* cr, CGRect rect, double cornerRadius, UIColor color) {
  if (cornerRadius <= 0) {
    fillRect(cr, rect, color);
    return;
  }
  if (color.alpha <= 0) return;
  roundedRectPath(cr, NVXDeviceAlignedRect(cr, rect), cornerRadius);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  cairo_fill(cr);
}

// A Cairo clip can only shrink until the state is restored, so the caller must have saved the
// context first.
void clipToView(cairo_t* cr, CGRect bounds, double cornerRadius) {
  if (cornerRadius <= 0) {
    NVXClipToAlignedRect(cr, bounds);
    return;
  }
  roundedRectPath(cr, NVXDeviceAlignedRect(cr, bounds), cornerRadius);
  cairo_clip(cr);
}

// Compares in the current user space, so the rectangle must be in the coordinates the context is
// set to. Rectangles that merely touch do not meet. The extents are the bounding box of the clip,
// so with round corners a rectangle may pass and still show nothing.
bool meetsClip(cairo_t* cr, CGRect rect) {
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  return rect.origin.x < x2 && rect.origin.x + rect.size.width > x1 && rect.origin.y < y2 &&
         rect.origin.y + rect.size.height > y1;
}

// Guards both walks against broken layouts; in subtractOpaqueViews, converting a NaN or infinite
// edge to int would be undefined.
bool isFinite(CGRect r) {
  return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
         std::isfinite(r.size.height);
}

// Text of a line without its line break, which takes no room.
std::string withoutLineBreak(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

}  // namespace

// The map painter is handed this painter's image, sprite and text members, so they should be
// declared before it in the class: members are initialised in order of declaration, not in the
// order written here.
NVXViewTreePainter::NVXViewTreePainter(double scale)
    : scale_(scale), text_(scale), maps_(scale, images_, sprites_, text_) {}

void NVXViewTreePainter::drawWindow(cairo_t* cr, const UIWindow& window, double time) {
  time_ = time;
  window_ = &window;
  cairo_save(cr);
  // From here on all drawing is in points; only the helpers that align to pixels go back to device
  // space.
  cairo_scale(cr, scale_, scale_);
  drawView(cr, window, 1, true);
  cairo_restore(cr);
  // The window belongs to the caller, so the pointer is not kept beyond the walk.
  window_ = nullptr;
}

// Starts from the whole surface and cuts out what opaque views cover, so pixels beyond the
// window's edge stay in the region and are filled as well. The target must be an image surface, as
// its size is read from there.
void NVXViewTreePainter::fillUncoveredArea(cairo_t* cr, const UIWindow& window, double time,
                                           UIColor color) {
  time_ = time;
  cairo_surface_t* target = cairo_get_target(cr);
  cairo_rectangle_int_t all{0, 0, cairo_image_surface_get_width(target),
                            cairo_image_surface_get_height(target)};
  cairo_region_t* region = cairo_region_create_rectangle(&all);
  CGSize size = window.bounds().size;
  // The window is placed at the origin and its own size is the first clip, so a subview that
  // sticks out of it removes nothing beyond that size.
  subtractOpaqueViews(region, window, CGPointZero, CGRectMake(0, 0, size.width, size.height),
                      true);
  cairo_save(cr);
  // The region is in device pixels, so the caller's matrix must not apply to it.
  cairo_identity_matrix(cr);
  // SOURCE replaces the pixels instead of blending over them, so nothing of an earlier frame
  // remains in a reused surface, even under a translucent colour.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_region_destroy(region);
}

// Follows the tree as drawView does, but tracks positions in window points itself instead of
// through a Cairo matrix. The clip is the part of the window in which the view can show.
void NVXViewTreePainter::subtractOpaqueViews(cairo_region_t* region, const UIView& view,
                                             CGPoint origin, CGRect clip, bool isRoot) {
  if (view.isHidden()) return;
  const UIViewAnimationLog& animations = UIViewAnimationLog::shared();
  // A view seen through is no cover, and neither is anything inside it.
  if (animations.presentationAlpha(view, time_) < 1) return;
  // drawView fades a highlighted system button together with its subviews, so nothing in it can
  // count as opaque.
  if (auto button = dynamic_cast<const UIButton*>(&view)) {
    if (button->buttonType() == UIButtonTypeSystem && button->isHighlighted()) return;
  }
  CGRect bounds = animations.presentationBounds(view, time_);
  CGPoint center = animations.presentationCenter(view, time_);
  if (!isFinite(bounds) || !std::isfinite(center.x) || !std::isfinite(center.y)) return;
  // The view's frame in window points, as drawView places it.
  CGPoint topLeft = origin;
  // A centre of (60, 40) with anchor (0.5, 0.5) and size 100 x 20 puts the top left corner at (10,
  // 30) from the parent's origin. The root ignores its centre, here as in drawView.
  if (!isRoot) {
    CGPoint anchor = view.anchorPoint();
    topLeft.x += center.x - anchor.x * bounds.size.width;
    topLeft.y += center.y - anchor.y * bounds.size.height;
  }
  CGRect frame = CGRectMake(topLeft.x, topLeft.y, bounds.size.width, bounds.size.height);
  CGRect shown = CGRectIntersection(frame, clip);
  // Subviews that stick out of a frame wholly outside the clip are passed over too. Their pixels
  // just stay in the region, are filled, and are then painted over.
  if (CGRectIsNull(shown) || CGRectIsEmpty(shown)) return;
  auto background = view.backgroundColor();
  // A map with a camera covers its bounds with opaque tiles.
  auto map = dynamic_cast<const NVXMapView*>(&view);
  bool opaque = (background && background->alpha >= 1) || (map && map->camera());
  if (opaque) {
    // Only whole device pixels inside the view: its edges may be antialiased.
    int x1 = static_cast<int>(std::ceil(shown.origin.x * scale_ - 1e-6));
    // Start edges round up and end edges round down: at scale 2, 10.25 to 20.25 is 20.5 to 40.5 in
    // pixels and counts as 21 to 40. The 1e-6 absorbs floating-point error, so that an edge at
    // 30.0000001 stays 30 and does not lose a pixel.
    int y1 = static_cast<int>(std::ceil(shown.origin.y * scale_ - 1e-6));
    int x2 = static_cast<int>(std::floor((shown.origin.x + shown.size.width) * scale_ + 1e-6));
    int y2 = static_cast<int>(std::floor((shown.origin.y + shown.size.height) * scale_ + 1e-6));
    // A view thinner than a pixel, or lying across a pixel edge, may hold no whole pixel at all.
    if (x2 > x1 && y2 > y1) {
      cairo_rectangle_int_t r{x1, y1, x2 - x1, y2 - y1};
      cairo_region_subtract_rectangle(region, &r);
    }
  }
  // Scroll views clip whatever their flag says; drawView has the same rule and the two must stay
  // alike.
  bool clips = view.clipsToBounds() || dynamic_cast<const UIScrollView*>(&view) != nullptr;
  // Subviews are placed in the parent's bounds coordinates, whose origin moves when it scrolls. A
  // view at y 100 scrolled by 50 gives its subviews an origin at y 50.
  CGPoint childOrigin = CGPointMake(topLeft.x - bounds.origin.x, topLeft.y - bounds.origin.y);
  CGRect childClip = clips ? shown : clip;
  for (const auto& subview : view.subviews())
    subtractOpaqueViews(region, *subview, childOrigin, childClip, false);
}

// To be called once per frame, after both the fill and the drawing.
void NVXViewTreePainter::endFrame() {
  text_.endFrame();
  images_.endFrame();
  sprites_.endFrame();
}

void NVXViewTreePainter::drawView(cairo_t* cr, const UIView& view, double parentAlpha,
                                  bool isRoot) {
  if (view.isHidden()) return;
  const UIViewAnimationLog& animations = UIViewAnimationLog::shared();
  // Each view is drawn with the product of the alphas above it, not as part of a flattened group:
  // a view at 0.5 inside another at 0.5 is drawn at 0.25, and overlapping translucent siblings
  // show through each other.
  double alpha = parentAlpha * std::clamp(animations.presentationAlpha(view, time_), 0.0, 1.0);
  if (auto button = dynamic_cast<const UIButton*>(&view)) {
    if (button->buttonType() == UIButtonTypeSystem && button->isHighlighted()) {
      alpha *= kHighlightedButtonAlpha;
    }
  }
  // Written as a negated comparison so that a NaN alpha, which std::clamp lets through, also ends
  // here.
  if (!(alpha >= 0.004)) return;  // less than one level of 255: nothing shows
  CGRect bounds = animations.presentationBounds(view, time_);
  CGPoint center = animations.presentationCenter(view, time_);
  if (!isFinite(bounds) || !std::isfinite(center.x) || !std::isfinite(center.y)) return;

  cairo_save(cr);
  // Moves the origin to the view's top left corner; the translation after it makes user space
  // equal to the view's bounds coordinates, which everything below relies on.
  if (!isRoot) {
    CGPoint anchor = view.anchorPoint();
    cairo_translate(cr, center.x - anchor.x * bounds.size.width,
                    center.y - anchor.y * bounds.size.height);
  }
  cairo_translate(cr, -bounds.origin.x, -bounds.origin.y);
  bool clips = view.clipsToBounds() || dynamic_cast<const UIScrollView*>(&view) != nullptr;
  // The clip is set before the visibility test, so that the test already takes it into account.
  if (clips) clipToView(cr, bounds, view.cornerRadius());
  // A navigation bar counts as visible even when its bounds miss the clip, because its background
  // may reach above them.
  bool visible = meetsClip(cr, bounds) || dynamic_cast<const UINavigationBar*>(&view);
  // Only a clipping view can be dropped together with its subviews. Without clipping they may lie
  // outside its bounds and still show, so they are visited even when the view itself is not drawn.
  if (clips && !visible) {
    cairo_restore(cr);
    return;
  }
  if (visible) {
    drawBackground(cr, view, bounds, alpha);
    drawContent(cr, view, bounds, alpha);
  }
  for (const auto& subview : view.subviews())
    drawView(cr, *subview, alpha, false);
  // Comes after the subviews so that cell backgrounds do not hide the separators.
  if (visible) drawOverSubviews(cr, view, alpha);
  cairo_restore(cr);
}

void NVXViewTreePainter::drawBackground(cairo_t* cr, const UIView& view, CGRect bounds,
                                        double alpha) {
  std::optional<UIColor> color = view.backgroundColor();
  if (auto cell = dynamic_cast<const UITableViewCell*>(&view)) {
    // The highlight replaces the cell's own background, even where it has none, unless the
    // selection style is none.
    if ((cell->isHighlighted() || cell->isSelected()) &&
        cell->selectionStyle() != UITableViewCellSelectionStyleNone) {
      color = view.resolvedColor(kCellHighlightColor);
    }
  }
  if (dynamic_cast<const UINavigationBar*>(&view)) {
    // The bar's colour runs up under the status bar, as the platform's bars do.
    double top = view.convertPointToView(bounds.origin, nullptr).y;
    double statusBar = UIApplication::sharedApplication()->statusBarHeight();
    CGRect area = bounds;
    // Only a bar that starts within the status bar's height is extended. With a status bar of 20,
    // a bar at y 20 is filled from 0 and 20 points taller, while one at y 60 keeps its bounds. The
    // 0.5 allows for fractional layouts.
    if (top > 0 && top <= statusBar + 0.5) {
      area.origin.y -= top;
      area.size.height += top;
    }
    if (color) fillRect(cr, area, faded(*color, alpha));
    // The shadow line is drawn inside the bar's bottom edge, even when the bar has no background
    // colour.
    fillHairline(cr, bounds.origin.x, bounds.origin.x + bounds.size.width,
                 bounds.origin.y + bounds.size.height,
                 faded(view.resolvedColor(kBarShadowColor), alpha));
    return;
  }
  if (color) fillViewBackground(cr, bounds, view.cornerRadius(), faded(*color, alpha));
}

// At most one branch runs, and the first matching type wins, so the order matters for any class
// that derives from another one tested here.
void NVXViewTreePainter::drawContent(cairo_t* cr, const UIView& view, CGRect bounds, double alpha) {
  if (auto label = dynamic_cast<const UILabel*>(&view)) {
    drawLabel(cr, *label, bounds, alpha);
  } else if (auto image = dynamic_cast<const UIImageView*>(&view)) {
    drawImageView(cr, *image, bounds, alpha);
  } else if (auto spinner = dynamic_cast<const UIActivityIndicatorView*>(&view)) {
    UIColor color = spinner->activityIndicatorViewStyle() == UIActivityIndicatorViewStyleGray
                        ? spinner->resolvedColor(kGraySpinnerColor)
                        : UIColor::whiteColor();
    // A wheel that is not animating is drawn at phase 0, so it stands still from frame to frame.
    double phase = spinner->isAnimating() ? time_ : 0;
    // The wheel keeps its own size in the middle of whatever frame the layout gave it.
    CGSize size = spinner->intrinsicContentSize();
    CGRect wheel = CGRectMake(bounds.origin.x + (bounds.size.width - size.width) / 2,
                              bounds.origin.y + (bounds.size.height - size.height) / 2, size.width,
                              size.height);
    NVXDrawActivitySpinner(cr, wheel, faded(color, alpha), phase);
  } else if (auto textView = dynamic_cast<const UITextView*>(&view)) {
    drawTextView(cr, *textView, bounds, alpha);
  } else if (auto field = dynamic_cast<const UITextField*>(&view)) {
    drawTextField(cr, *field, bounds, alpha);
  } else if (auto map = dynamic_cast<const NVXMapView*>(&view)) {
    maps_.drawMap(cr, *map, alpha);
  } else if (dynamic_cast<const UIButton*>(&view)) {
    auto map = std::dynamic_pointer_cast<NVXMapView>(view.superview());
    // Compares identity, not type: only the button the map itself names as its location button
    // gets the glyph. For other buttons nothing is drawn here.
    if (map && map->myLocationButton().get() == &view) {
      UIColor color = faded(view.resolvedColor(kLocationButtonGlyphColor), alpha);
      // The lambda copies the colour, already faded, so it does not depend on this scope when it
      // is called.
      sprites_.draw(cr, NVXSpriteKindLocationTarget,
                    {color.red, color.green, color.blue, color.alpha}, bounds,
                    [color](cairo_t* sc, CGRect r) { NVXDrawLocationTarget(sc, r, color); });
    }
  }
}

void NVXViewTreePainter::drawOverSubviews(cairo_t* cr, const UIView& view, double alpha) {
  if (auto table = dynamic_cast<const UITableView*>(&view)) {
    drawTableSeparators(cr, *table, alpha);
  }
}

void NVXViewTreePainter::drawLabel(cairo_t* cr, const UILabel& label, CGRect bounds, double alpha) {
  // Attributed text takes precedence over the plain text of the same label.
  if (const auto& attributed = label.attributedText()) {
    text_.drawAttributedTextInRect(cr, *attributed, label.font(), faded(label.textColor(), alpha),
                                   label.textAlignment(), label.numberOfLines(), bounds);
    return;
  }
  text_.drawTextInRect(cr, label.text(), label.font(), faded(label.textColor(), alpha),
                       label.textAlignment(), label.numberOfLines(), bounds);
}

void NVXViewTreePainter::drawImageView(cairo_t* cr, const UIImageView& view, CGRect bounds,
                                       double alpha) {
  auto image = view.image();
  if (!image) return;
  // No clip is set here: a rectangle larger than the bounds shows beyond them unless the view
  // clips.
  CGRect rect = NVXImageRectForContentMode(image->size(), bounds, view.contentMode());
  if (CGRectIsNull(rect)) return;
  NVXDrawImageInRect(cr, images_, *image, rect, alpha);
}

// Takes the line breaks from the view's own layout and cuts each line into segments of one style.
// It measures a whole line before drawing it, because one horizontal factor has to fit all its
// segments.
void NVXViewTreePainter::drawTextView(cairo_t* cr, const UITextView& view, CGRect bounds,
                                      double alpha) {
  auto text = view.attributedText();
  if (!text || text->length() == 0) return;
  UIEdgeInsets inset = view.textContainerInset();
  double padding = view.lineFragmentPadding();
  // The padding applies on both sides: 320 points with insets of 8 and a padding of 5 leave 294.
  double available = bounds.size.width - inset.left - inset.right - 2 * padding;
  UITextLayout layout = view.textLayout();

  struct Segment {
    std::string text;
    UIFont font;
    UIColor color;
    bool link;
  };
  cairo_save(cr);
  NVXClipToAlignedRect(cr, bounds);
  std::vector<Segment> segments;
  for (const auto& line : layout.lines()) {
    segments.clear();
    double width = 0;
    for (const auto& run : text->runs()) {
      // The part of the run that lies on this line, with an exclusive end: a run over 0 to 10 and
      // a line over 5 to 15 give 5 to 10. Runs that miss the line give start >= end.
      std::size_t start = std::max(run.range.location, line.range.location);
      std::size_t end = std::min(run.range.end(), line.range.end());
      if (start >= end) continue;
      std::string piece =
          withoutLineBreak(text->substringWithRange(NSMakeRange(start, end - start)));
      if (piece.empty()) continue;
      const NSTextAttributes& attributes = run.attributes;
      // A link takes the link colour even if the run names a foreground colour of its own.
      bool link = attributes.link.has_value();
      UIColor color = link ? kLinkColor
                           : view.resolvedColor(attributes.foregroundColor.value_or(view.textColor()));
      Segment segment{std::move(piece), attributes.font.value_or(view.font()), faded(color, alpha),
                      link};
      // Sums the natural widths for the factor below: 300 points of text in 294 gives 0.98. The
      // factor does not go under kMinimumHorizontalScale, so a much wider line can still run past
      // the edge.
      width += text_.sizeOfText(segment.text, segment.font).width;
      segments.push_back(std::move(segment));
    }
    // A blank line draws nothing, and the lines below keep their places because each has its own
    // rectangle from the layout.
    if (segments.empty()) continue;
    // Lines were broken by the layout's measure; the real font may run a little wider.
    double factor = width > available && width > 0
                        ? std::max(NVXTextRenderer::kMinimumHorizontalScale, available / width)
                        : 1;
    double x = bounds.origin.x + inset.left + line.rect.origin.x;
    double y = bounds.origin.y + inset.top + line.rect.origin.y;
    for (const auto& segment : segments) {
      // drawRun's result moves x on to the start of the next segment.
      x += text_.drawRun(cr, segment.text, segment.font, segment.color, CGPointMake(x, y),
                         line.rect.size.height, factor, segment.link);
    }
  }
  cairo_restore(cr);
}

void NVXViewTreePainter::drawTextField(cairo_t* cr, const UITextField& field, CGRect bounds,
                                       double alpha) {
  bool empty = field.text().empty();
  const std::string& shown = empty ? field.placeholder() : field.text();
  UIColor color = empty ? field.resolvedColor(kPlaceholderColor) : field.textColor();
  // Between the field's left view and its clear button, which draw themselves.
  CGRect text = field.textRectForBounds(bounds);
  text_.drawTextInRect(cr, shown, field.font(), faded(color, alpha), NSTextAlignmentLeft, 1, text);
  // The caret blinks at the end of the text while editing.
  if (field.isEditing() && std::fmod(std::max(time_, 0.0), 1.0) < 0.5) {
    // The caret is 2 points wide and is held inside the text's rectangle: in a field 100 wide it
    // stops at 98, however long the text. An empty field has it at the start, in front of the
    // placeholder.
    double x =
        empty ? 0
              : std::min(text_.sizeOfText(field.text(), field.font()).width, text.size.width - 2);
    double height = field.font().lineHeight();
    fillRect(
        cr,
        CGRectMake(text.origin.x + x, text.origin.y + (text.size.height - height) / 2, 2, height),
        faded(kCaretColor, alpha));
  }
}

// The context is still in the table's bounds coordinates here, the same ones the cells' frames are
// given in.
void NVXViewTreePainter::drawTableSeparators(cairo_t* cr, const UITableView& table, double alpha) {
  if (table.separatorStyle() != UITableViewCellSeparatorStyleSingleLine) return;
  // One device pixel expressed in points, a third of a point at scale 3.
  double hairline = 1 / scale_;
  for (const auto& subview : table.subviews()) {
    auto cell = dynamic_cast<const UITableViewCell*>(subview.get());
    if (!cell || cell->isHidden()) continue;
    CGRect frame = cell->frame();
    CGRect line =
        CGRectMake(frame.origin.x + kSeparatorInset, frame.origin.y + frame.size.height - hairline,
                   frame.size.width - kSeparatorInset, hairline);
    // Skips rows that are scrolled out of sight. The rectangle serves only this test; fillHairline
    // finds the exact pixel row from the cell's bottom edge.
    if (meetsClip(cr, line)) {
      fillHairline(cr, line.origin.x, line.origin.x + line.size.width,
                   frame.origin.y + frame.size.height,
                   faded(table.resolvedColor(kSeparatorColor), alpha));
    }
  }
}
