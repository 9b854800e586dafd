// Draws the place picker's category icon sheets and writes them as PNGs at @2x and @3x:
//
//   generate_category_icons [--places-bundle <folder>] [--system-images <folder>] <folder>
//                           [materialdesignicons-webfont.ttf] [forkawesome-webfont.ttf]
//
// With --places-bundle, the places library gets its own copy of the white glyphs,
// category_glyphs@Nx.png, for its text search rows (it must not depend on the picker's bundle),
// with the cells of placesLibraryExtraCategories() after the picker's.
// With --system-images, the toolkit's bundle gets the search field's magnifier
// (magnifyingglass@Nx.png) and the text fields' clear button (xmark.circle.fill@Nx.png).
//
// white_icons@Nx.png holds one 32 x 32 pt cell per category, a white glyph on transparency;
// red_icons@Nx.png one 32 x 44 pt cell per category, a red map balloon with the white glyph in its
// head and its tip at 84.3 % of the cell's height, where a marker's ground anchor (0.5, 0.843)
// puts the coordinate. Cells run left to right in the order of categories(). Glyphs come from the
// Material Design Icons font, from Fork Awesome where that fits better, and are drawn here where
// neither font has one. Hinting is off and nothing depends on the clock or the environment, so
// the same fonts and libraries give the same bytes on every run.

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGImagePNG.h"

namespace {

constexpr const char* kMaterialFontPath =
    "/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf";
constexpr const char* kForkAwesomeFontPath =
    "/usr/share/fonts/truetype/fork-awesome/forkawesome-webfont.ttf";

constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------------------------------------
// Glyph descriptions. Everything is laid out in a 24 x 24 unit design square (y down), the grid
// the Material icons are drawn on; a font glyph is fitted into its 20-unit live area.

enum class Font { Material, ForkAwesome };

using PathBuilder = void (*)(cairo_t*);

struct Layer {
  std::optional<Font> font;  // a font glyph, else a drawing
  uint32_t codePoint = 0;
  PathBuilder draw = nullptr;
  bool cut = false;  // erases what the layers before it drew
  cairo_fill_rule_t fillRule = CAIRO_FILL_RULE_WINDING;
};

Layer glyph(Font font, uint32_t codePoint) {
  return {font, codePoint, nullptr, false, CAIRO_FILL_RULE_WINDING};
}
Layer drawing(PathBuilder draw, cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING) {
  return {std::nullopt, 0, draw, false, rule};
}
Layer cutout(PathBuilder draw) {
  return {std::nullopt, 0, draw, true, CAIRO_FILL_RULE_WINDING};
}

struct Category {
  const char* name;
  std::vector<Layer> layers;
};

void rect(cairo_t* cr, double left, double top, double right, double bottom) {
  cairo_rectangle(cr, left, top, right - left, bottom - top);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_close_path(cr);
}

// A door or window: a rectangle with a round top, open at the bottom edge.
void arch(cairo_t* cr, double left, double right, double springLine, double bottom) {
  double r = (right - left) / 2;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, left, bottom);
  cairo_line_to(cr, left, springLine);
  cairo_arc(cr, left + r, springLine, r, kPi, 2 * kPi);
  cairo_line_to(cr, right, bottom);
  cairo_close_path(cr);
}

void polygon(cairo_t* cr, double cx, double cy, int corners, double outer, double inner,
             double rotation) {
  cairo_new_sub_path(cr);
  int points = inner > 0 ? corners * 2 : corners;
  for (int i = 0; i < points; ++i) {
    double r = inner > 0 && i % 2 == 1 ? inner : outer;
    double a = rotation + 2 * kPi * i / points;
    cairo_line_to(cr, cx + r * std::sin(a), cy - r * std::cos(a));
  }
  cairo_close_path(cr);
}

// Star of David: two triangular rings, one pointing up and one down. Each ring is its own layer,
// filled even-odd so it keeps its hole without punching one into the other ring.
void drawHexagramUp(cairo_t* cr) {
  polygon(cr, 12, 12, 3, 10.5, 0, 0);
  polygon(cr, 12, 12, 3, 10.5 - 2 * 1.9, 0, 0);
}
void drawHexagramDown(cairo_t* cr) {
  polygon(cr, 12, 12, 3, 10.5, 0, kPi);
  polygon(cr, 12, 12, 3, 10.5 - 2 * 1.9, 0, kPi);
}

// Mosque: an onion dome with a crescent finial on a hall, flanked by two minarets.
void drawMosque(cairo_t* cr) {
  for (double left : {2.6, 19.0}) {
    rect(cr, left, 9.2, left + 2.4, 21.5);
    rect(cr, left - 0.5, 11.8, left + 2.9, 12.9);
    cairo_move_to(cr, left, 9.3);
    cairo_line_to(cr, left + 1.2, 5.6);
    cairo_line_to(cr, left + 2.4, 9.3);
    cairo_close_path(cr);
  }
  rect(cr, 6.2, 14.6, 17.8, 21.5);
  cairo_move_to(cr, 6.6, 14.8);
  cairo_curve_to(cr, 5.6, 10.9, 9.6, 10.0, 12, 7.0);
  cairo_curve_to(cr, 14.4, 10.0, 18.4, 10.9, 17.4, 14.8);
  cairo_close_path(cr);
  rect(cr, 11.55, 5.6, 12.45, 7.6);
  circle(cr, 12, 3.9, 2.1);
}
void cutMosque(cairo_t* cr) {
  circle(cr, 12, 2.75, 1.85);
  arch(cr, 10.3, 13.7, 18.2, 21.6);
}

// Hindu temple: a curved, tiered tower (shikhara) crowned by a cushion stone, a finial and a
// pennant, over the sanctum on a plinth.
void drawTemple(cairo_t* cr) {
  rect(cr, 3, 20.0, 21, 22);
  rect(cr, 5.2, 15.0, 18.8, 19.4);
  cairo_move_to(cr, 6.4, 14.4);
  cairo_curve_to(cr, 6.4, 10.0, 8.6, 7.2, 10.1, 6.0);
  cairo_line_to(cr, 13.9, 6.0);
  cairo_curve_to(cr, 15.4, 7.2, 17.6, 10.0, 17.6, 14.4);
  cairo_close_path(cr);
  cairo_save(cr);
  cairo_translate(cr, 12, 5.2);
  cairo_scale(cr, 2.7, 0.95);
  circle(cr, 0, 0, 1);
  cairo_restore(cr);
  cairo_move_to(cr, 10.9, 4.6);
  cairo_curve_to(cr, 10.9, 3.4, 12, 3.0, 12, 2.2);
  cairo_curve_to(cr, 12, 3.0, 13.1, 3.4, 13.1, 4.6);
  cairo_close_path(cr);
  rect(cr, 11.7, 0.2, 12.3, 2.6);
  cairo_move_to(cr, 12.3, 0.2);
  cairo_line_to(cr, 16.4, 1.1);
  cairo_line_to(cr, 12.3, 2.0);
  cairo_close_path(cr);
}
void cutTemple(cairo_t* cr) {
  rect(cr, 5, 8.6, 19, 9.2);
  rect(cr, 5, 11.3, 19, 11.9);
  arch(cr, 10.6, 13.4, 17.4, 19.5);
}

// Cemetery: a round-topped headstone on its base, a cross cut into it.
void drawHeadstone(cairo_t* cr) {
  cairo_move_to(cr, 6, 20);
  cairo_line_to(cr, 6, 9);
  cairo_arc(cr, 12, 9, 6, kPi, 2 * kPi);
  cairo_line_to(cr, 18, 20);
  cairo_close_path(cr);
  rect(cr, 3, 19.6, 21, 22);
}
void cutHeadstoneCross(cairo_t* cr) {
  rect(cr, 11, 6.5, 13, 16.5);
  rect(cr, 8.2, 9.0, 15.8, 11.0);
}

// Police: a badge star cut into the shield.
void cutBadgeStar(cairo_t* cr) {
  polygon(cr, 12, 11.0, 5, 5.2, 2.1, 0);
}

// The code points come from the fonts' own metadata as Debian ships it:
// /usr/share/fonts-materialdesignicons-webfont/scss/_variables.scss (Material Design Icons
// 1.6.50) and /usr/share/fonts-fork-awesome/icons.yml. Neither font has a mosque, synagogue,
// Hindu temple or headstone, so those are drawn above.
const std::vector<Category>& categories() {
  static const std::vector<Category> table = {
      {"airport", {glyph(Font::Material, 0xF01D)}},      // airplane
      {"atm", {glyph(Font::Material, 0xF114)}},          // cash
      {"bank", {glyph(Font::Material, 0xF070)}},         // bank
      {"bar", {glyph(Font::Material, 0xF356)}},          // martini
      {"bus_station", {glyph(Font::Material, 0xF0E7)}},  // bus
      {"cafe", {glyph(Font::Material, 0xF176)}},         // coffee
      {"campground", {glyph(Font::Material, 0xF508)}},   // tent
      {"cemetery", {drawing(drawHeadstone), cutout(cutHeadstoneCross)}},
      {"church", {glyph(Font::Material, 0xF144)}},                  // church
      {"city_hall", {glyph(Font::Material, 0xF146)}},               // city
      {"establishment", {glyph(Font::Material, 0xF1D7)}},           // domain
      {"gas_station", {glyph(Font::Material, 0xF298)}},             // gas-station
      {"grocery_or_supermarket", {glyph(Font::Material, 0xF110)}},  // cart
      {"hindu_temple", {drawing(drawTemple), cutout(cutTemple)}},
      {"hospital", {glyph(Font::Material, 0xF2E0)}},  // hospital
      {"library", {glyph(Font::Material, 0xF331)}},   // library
      {"lodging", {glyph(Font::Material, 0xF2E3)}},   // hotel
      {"mosque", {drawing(drawMosque), cutout(cutMosque)}},
      {"movie_theater", {glyph(Font::Material, 0xF381)}},                 // movie
      {"museum", {glyph(Font::ForkAwesome, 0xF19C)}},                     // university
      {"park", {glyph(Font::Material, 0xF405)}},                          // pine-tree
      {"parking", {glyph(Font::Material, 0xF3E3)}},                       // parking
      {"place_of_worship", {glyph(Font::Material, 0xF5E2)}},              // candle
      {"police", {glyph(Font::Material, 0xF498), cutout(cutBadgeStar)}},  // shield
      {"post_office", {glyph(Font::Material, 0xF1EE)}},                   // email
      {"restaurant", {glyph(Font::Material, 0xF4A6)}},                    // silverware-variant
      {"school", {glyph(Font::Material, 0xF474)}},                        // school
      {"store", {glyph(Font::Material, 0xF4DC)}},                         // store
      {"subway_station", {glyph(Font::Material, 0xF4DF)}},                // subway
      {"synagogue",
       {drawing(drawHexagramUp, CAIRO_FILL_RULE_EVEN_ODD),
        drawing(drawHexagramDown, CAIRO_FILL_RULE_EVEN_ODD)}},
      {"train_station", {glyph(Font::Material, 0xF52C)}},    // train
      {"transit_station", {glyph(Font::Material, 0xF52D)}},  // tram
  };
  return table;
}

// The places library's sheet has these cells after the picker's 32: the kinds of place that
// are no category of the picker's (towns and districts, addresses, nature, countries).
const std::vector<Category>& placesLibraryExtraCategories() {
  static const std::vector<Category> extra = {
      {"locality", {glyph(Font::Material, 0xF146)}},         // city
      {"street_address", {glyph(Font::Material, 0xF34E)}},   // map-marker
      {"natural_feature", {glyph(Font::Material, 0xF509)}},  // terrain
      {"country", {glyph(Font::Material, 0xF23B)}},          // flag
  };
  return extra;
}

// ---------------------------------------------------------------------------------------------
// Fonts.

struct Box {
  double x = 0, y = 0, width = 0, height = 0;

  Box unite(const Box& other) const {
    if (width <= 0 || height <= 0) return other;
    double left = std::min(x, other.x), top = std::min(y, other.y);
    double right = std::max(x + width, other.x + other.width);
    double bottom = std::max(y + height, other.y + other.height);
    return {left, top, right - left, bottom - top};
  }
};

struct CairoDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
  void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
template <typename T>
using CairoPtr = std::unique_ptr<T, CairoDeleter>;

// A font face opened with FreeType for Cairo. The FreeType face lives until Cairo lets go of the
// font face (its caches may hold it past our last reference), then is closed by the callback.
class IconFont {
 public:
  static std::unique_ptr<IconFont> open(FT_Library library, const std::string& path,
                                        std::string& error) {
    FT_Face face = nullptr;
    if (FT_Error status = FT_New_Face(library, path.c_str(), 0, &face); status != 0) {
      const char* reason = FT_Error_String(status);
      error = path + ": FreeType cannot open the font (" +
              (reason ? std::string(reason) : "error " + std::to_string(status)) + ")";
      return nullptr;
    }
    CairoPtr<cairo_font_face_t> cairoFace(cairo_ft_font_face_create_for_ft_face(face, 0));
    static const cairo_user_data_key_t kFaceKey{};
    if (cairo_font_face_set_user_data(cairoFace.get(), &kFaceKey, face, [](void* ft) {
          FT_Done_Face(static_cast<FT_Face>(ft));
        }) != CAIRO_STATUS_SUCCESS) {
      cairoFace.reset();
      FT_Done_Face(face);
      error = path + ": Cairo cannot use the font";
      return nullptr;
    }
    return std::unique_ptr<IconFont>(new IconFont(path, face, std::move(cairoFace)));
  }

  const std::string& path() const { return path_; }
  cairo_font_face_t* cairoFace() const { return cairoFace_.get(); }
  // 0 when the font has no glyph for the code point.
  unsigned long glyphIndex(uint32_t codePoint) const { return FT_Get_Char_Index(face_, codePoint); }

 private:
  IconFont(std::string path, FT_Face face, CairoPtr<cairo_font_face_t> cairoFace)
      : path_(std::move(path)), face_(face), cairoFace_(std::move(cairoFace)) {}

  std::string path_;
  FT_Face face_;
  CairoPtr<cairo_font_face_t> cairoFace_;
};

// Outlines at any scale must be the same shape, so no hinting and no metric rounding.
CairoPtr<cairo_font_options_t> unhintedOptions() {
  CairoPtr<cairo_font_options_t> options(cairo_font_options_create());
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  return options;
}

// ---------------------------------------------------------------------------------------------
// Glyphs resolved against the fonts, with their extents in design units.

constexpr Box kLiveArea{2, 2, 20, 20};

struct ResolvedLayer {
  const Layer* layer;
  const IconFont* font;  // nullptr for a drawing
  unsigned long glyphIndex;
  Box outline;  // the glyph's outline at font size 1, for a glyph layer
};

struct ResolvedGlyph {
  std::vector<ResolvedLayer> layers;
  Box extents;  // of what the drawing layers add, in design units
};

// Appends the layer's outline, in design units, to the current path.
void appendLayerPath(cairo_t* cr, const ResolvedLayer& resolved,
                     const cairo_font_options_t* options) {
  if (!resolved.font) {
    resolved.layer->draw(cr);
    return;
  }
  const Box& outline = resolved.outline;
  double scale = std::min(kLiveArea.width / outline.width, kLiveArea.height / outline.height);
  cairo_save(cr);
  cairo_translate(
      cr, kLiveArea.x + (kLiveArea.width - outline.width * scale) / 2 - outline.x * scale,
      kLiveArea.y + (kLiveArea.height - outline.height * scale) / 2 - outline.y * scale);
  cairo_scale(cr, scale, scale);
  cairo_set_font_face(cr, resolved.font->cairoFace());
  cairo_set_font_size(cr, 1);
  cairo_set_font_options(cr, options);
  cairo_glyph_t g{resolved.glyphIndex, 0, 0};
  cairo_glyph_path(cr, &g, 1);
  cairo_restore(cr);  // the path stays: Cairo keeps it in device space
}

Box pathExtents(cairo_t* cr) {
  double x1, y1, x2, y2;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  return {x1, y1, x2 - x1, y2 - y1};
}

std::optional<ResolvedGlyph> resolve(const Category& category, const IconFont& material,
                                     const IconFont& forkAwesome,
                                     const cairo_font_options_t* options, std::string& error) {
  CairoPtr<cairo_surface_t> scratch(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  CairoPtr<cairo_t> cr(cairo_create(scratch.get()));
  ResolvedGlyph result;
  for (const Layer& layer : category.layers) {
    ResolvedLayer resolved{&layer, nullptr, 0, {}};
    if (layer.font) {
      resolved.font = *layer.font == Font::Material ? &material : &forkAwesome;
      resolved.glyphIndex = resolved.font->glyphIndex(layer.codePoint);
      char codePoint[16];
      std::snprintf(codePoint, sizeof codePoint, "U+%04X", static_cast<unsigned>(layer.codePoint));
      if (resolved.glyphIndex == 0) {
        error = resolved.font->path() + ": no glyph for " + codePoint + " (" + category.name + ")";
        return std::nullopt;
      }
      cairo_new_path(cr.get());
      cairo_set_font_face(cr.get(), resolved.font->cairoFace());
      cairo_set_font_size(cr.get(), 1);
      cairo_set_font_options(cr.get(), options);
      cairo_glyph_t g{resolved.glyphIndex, 0, 0};
      cairo_glyph_path(cr.get(), &g, 1);
      resolved.outline = pathExtents(cr.get());
      if (resolved.outline.width <= 0 || resolved.outline.height <= 0) {
        error = resolved.font->path() + ": the glyph for " + codePoint + " (" + category.name +
                ") is empty";
        return std::nullopt;
      }
    }
    if (!layer.cut) {
      cairo_new_path(cr.get());
      appendLayerPath(cr.get(), resolved, options);
      result.extents = result.extents.unite(pathExtents(cr.get()));
    }
    result.layers.push_back(resolved);
  }
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
    error = std::string(category.name) + ": " + cairo_status_to_string(cairo_status(cr.get()));
    return std::nullopt;
  }
  return result;
}

// Paints the glyph in white, scaled to fit a box of the given size (in the current user space)
// centred on (cx, cy). Cut layers erase only the glyph: they work on a group of its own.
void paintGlyph(cairo_t* cr, const ResolvedGlyph& glyph, double cx, double cy, double maxWidth,
                double maxHeight, const cairo_font_options_t* options, double red = 1,
                double green = 1, double blue = 1) {
  const Box& e = glyph.extents;
  double scale = std::min(maxWidth / e.width, maxHeight / e.height);
  cairo_save(cr);
  cairo_translate(cr, cx - (e.x + e.width / 2) * scale, cy - (e.y + e.height / 2) * scale);
  cairo_scale(cr, scale, scale);
  cairo_push_group(cr);
  cairo_set_source_rgb(cr, red, green, blue);
  for (const ResolvedLayer& layer : glyph.layers) {
    cairo_new_path(cr);
    appendLayerPath(cr, layer, options);
    cairo_set_fill_rule(cr, layer.layer->fillRule);
    cairo_set_operator(cr, layer.layer->cut ? CAIRO_OPERATOR_DEST_OUT : CAIRO_OPERATOR_OVER);
    cairo_fill(cr);
  }
  cairo_pop_group_to_source(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_paint(cr);
  cairo_restore(cr);
}

// ---------------------------------------------------------------------------------------------
// Sheets, in points.

constexpr double kCellWidth = 32;
constexpr double kWhiteCellHeight = 32;
constexpr double kWhiteGlyphHeight = 20;
constexpr double kWhiteGlyphWidth = 24;

constexpr double kRedCellHeight = 44;
constexpr double kAnchorY = 0.843;  // the tip, as a fraction of the cell height from the top
constexpr double kBalloonRadius = 13.5;
constexpr double kBalloonTop = 1.0;
constexpr double kOutlineWidth = 0.75;
constexpr double kHeadGlyphHeight = 14.5;
constexpr double kHeadGlyphWidth = 16.5;
constexpr double kHeadGlyphDiagonal = 21;  // keeps wide glyphs' corners inside the head

struct Colour {
  double r, g, b;
};
constexpr Colour kBalloonRed{0xDB / 255.0, 0x44 / 255.0, 0x37 / 255.0};
constexpr Colour kBalloonOutline{0xA5 / 255.0, 0x2A / 255.0, 0x1F / 255.0};

// A circle of the given radius with two tangents meeting at (cx, tipY): a map pin.
void balloonPath(cairo_t* cr, double cx, double cy, double radius, double tipY) {
  double reach = std::acos(radius / (tipY - cy));  // from straight down to a tangent point
  double right = kPi / 2 - reach, left = kPi / 2 + reach;
  cairo_new_path(cr);
  cairo_move_to(cr, cx, tipY);
  cairo_line_to(cr, cx + radius * std::cos(right), cy + radius * std::sin(right));
  cairo_arc_negative(cr, cx, cy, radius, right, left);
  cairo_close_path(cr);
}

void paintBalloon(cairo_t* cr) {
  double cx = kCellWidth / 2, cy = kBalloonTop + kBalloonRadius;
  double tipY = kAnchorY * kRedCellHeight;

  // A soft contact shadow centred on the tip.
  cairo_save(cr);
  cairo_translate(cr, cx, tipY);
  cairo_scale(cr, 5.5, 1.7);
  CairoPtr<cairo_pattern_t> shadow(cairo_pattern_create_radial(0, 0, 0, 0, 0, 1));
  cairo_pattern_add_color_stop_rgba(shadow.get(), 0, 0, 0, 0, 0.35);
  cairo_pattern_add_color_stop_rgba(shadow.get(), 1, 0, 0, 0, 0);
  cairo_set_source(cr, shadow.get());
  circle(cr, 0, 0, 1);
  cairo_fill(cr);
  cairo_restore(cr);

  // The outline is the gap between the balloon and one inset by the outline width; insetting
  // (rather than stroking) keeps the outer tip exactly on the anchor. The tangents keep their
  // angle when the tip moves up by width / sin(half the tip's angle).
  balloonPath(cr, cx, cy, kBalloonRadius, tipY);
  cairo_set_source_rgb(cr, kBalloonOutline.r, kBalloonOutline.g, kBalloonOutline.b);
  cairo_fill(cr);
  double sinHalfTip = kBalloonRadius / (tipY - cy);
  balloonPath(cr, cx, cy, kBalloonRadius - kOutlineWidth, tipY - kOutlineWidth / sinHalfTip);
  cairo_set_source_rgb(cr, kBalloonRed.r, kBalloonRed.g, kBalloonRed.b);
  cairo_fill(cr);
}

struct Sheet {
  const char* name;
  double cellHeight;
  bool balloons;
};
constexpr Sheet kSheets[] = {{"white_icons", kWhiteCellHeight, false},
                             {"red_icons", kRedCellHeight, true}};
// The places library's copy of the white glyphs.
constexpr Sheet kPlacesSheet = {"category_glyphs", kWhiteCellHeight, false};

// The toolkit's system images: one glyph each, in the platform's grey, on transparency.
struct SystemImage {
  const char* name;
  uint32_t codePoint;  // in Material Design Icons
  double size;         // points, square
  Colour colour;
};
constexpr SystemImage kSystemImages[] = {
    {"magnifyingglass", 0xF349, 18, {0x8E / 255.0, 0x8E / 255.0, 0x93 / 255.0}},    // magnify
    {"xmark.circle.fill", 0xF159, 18, {0xA8 / 255.0, 0xA8 / 255.0, 0xAD / 255.0}},  // close-circle
};
constexpr int kScales[] = {2, 3};

// Cairo's premultiplied native-endian ARGB to straight RGBA. Fully transparent pixels take the
// matte colour, so that filtering a white sheet without premultiplying brings in no dark fringe.
std::shared_ptr<CGImage> toImage(cairo_surface_t* surface, uint8_t matte) {
  cairo_surface_flush(surface);
  int width = cairo_image_surface_get_width(surface);
  int height = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  auto unpremultiply = [](uint32_t c, uint32_t a) {
    return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
  };
  for (int y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      uint32_t p = row[x], a = p >> 24;
      uint8_t* out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      if (a == 0) {
        out[0] = out[1] = out[2] = matte;
      } else {
        out[0] = unpremultiply(p >> 16 & 0xFF, a);
        out[1] = unpremultiply(p >> 8 & 0xFF, a);
        out[2] = unpremultiply(p & 0xFF, a);
      }
      out[3] = static_cast<uint8_t>(a);
    }
  }
  return CGImage::createWithRGBA(width, height, std::move(rgba));
}

std::shared_ptr<CGImage> drawSheet(const Sheet& sheet, int scale,
                                   const std::vector<ResolvedGlyph>& glyphs,
                                   const cairo_font_options_t* options, std::string& error) {
  int width = static_cast<int>(std::lround(kCellWidth * scale)) * static_cast<int>(glyphs.size());
  int height = static_cast<int>(std::lround(sheet.cellHeight * scale));
  CairoPtr<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  CairoPtr<cairo_t> cr(cairo_create(surface.get()));
  cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GRAY);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    cairo_save(cr.get());
    cairo_scale(cr.get(), scale, scale);
    cairo_translate(cr.get(), kCellWidth * static_cast<double>(i), 0);
    cairo_rectangle(cr.get(), 0, 0, kCellWidth, sheet.cellHeight);
    cairo_clip(cr.get());
    if (sheet.balloons) {
      paintBalloon(cr.get());
      double diagonal = std::hypot(glyphs[i].extents.width, glyphs[i].extents.height);
      double fit =
          std::min({kHeadGlyphWidth / glyphs[i].extents.width,
                    kHeadGlyphHeight / glyphs[i].extents.height, kHeadGlyphDiagonal / diagonal});
      paintGlyph(cr.get(), glyphs[i], kCellWidth / 2, kBalloonTop + kBalloonRadius,
                 glyphs[i].extents.width * fit, glyphs[i].extents.height * fit, options);
    } else {
      paintGlyph(cr.get(), glyphs[i], kCellWidth / 2, sheet.cellHeight / 2, kWhiteGlyphWidth,
                 kWhiteGlyphHeight, options);
    }
    cairo_restore(cr.get());
  }
  if (cairo_status_t status = cairo_status(cr.get()); status != CAIRO_STATUS_SUCCESS) {
    error = std::string(sheet.name) + ": " + cairo_status_to_string(status);
    return nullptr;
  }
  return toImage(surface.get(), sheet.balloons ? 0 : 255);
}

std::shared_ptr<CGImage> drawSystemImage(const SystemImage& systemImage, int scale,
                                         const ResolvedGlyph& glyph,
                                         const cairo_font_options_t* options, std::string& error) {
  int side = static_cast<int>(std::lround(systemImage.size * scale));
  CairoPtr<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
  CairoPtr<cairo_t> cr(cairo_create(surface.get()));
  cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GRAY);
  cairo_scale(cr.get(), scale, scale);
  paintGlyph(cr.get(), glyph, systemImage.size / 2, systemImage.size / 2, systemImage.size, systemImage.size, options,
             systemImage.colour.r, systemImage.colour.g, systemImage.colour.b);
  if (cairo_status_t status = cairo_status(cr.get()); status != CAIRO_STATUS_SUCCESS) {
    error = std::string(systemImage.name) + ": " + cairo_status_to_string(status);
    return nullptr;
  }
  return toImage(surface.get(), 255);
}

// Writes the image at the path; false (and the error set) when it cannot.
bool writeImage(const std::shared_ptr<CGImage>& image, const std::string& path,
                std::string& error) {
  if (!image) return false;
  error = CGImageWritePNGFile(image, path);
  if (!error.empty()) return false;
  std::printf("wrote %s (%zu x %zu)\n", path.c_str(), image->width(), image->height());
  return true;
}

struct Outputs {
  std::string pickerBundle;
  std::string placesBundle;  // empty: not written
  std::string systemImages;  // empty: not written
};

int run(const Outputs& outputs, const std::string& materialPath,
        const std::string& forkAwesomePath) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    std::fprintf(stderr, "generate_category_icons: FreeType cannot start\n");
    return 1;
  }
  int status = 0;
  {
    std::string error;
    std::unique_ptr<IconFont> material = IconFont::open(library, materialPath, error);
    std::unique_ptr<IconFont> forkAwesome =
        material ? IconFont::open(library, forkAwesomePath, error) : nullptr;
    CairoPtr<cairo_font_options_t> options = unhintedOptions();
    std::vector<ResolvedGlyph> glyphs;
    for (std::size_t i = 0; forkAwesome && i < categories().size(); ++i) {
      std::optional<ResolvedGlyph> glyph =
          resolve(categories()[i], *material, *forkAwesome, options.get(), error);
      if (!glyph) break;
      glyphs.push_back(std::move(*glyph));
    }
    std::vector<ResolvedGlyph> placesGlyphs = glyphs;
    for (std::size_t i = 0; forkAwesome && glyphs.size() == categories().size() &&
                            i < placesLibraryExtraCategories().size();
         ++i) {
      std::optional<ResolvedGlyph> glyph =
          resolve(placesLibraryExtraCategories()[i], *material, *forkAwesome, options.get(), error);
      if (!glyph) break;
      placesGlyphs.push_back(std::move(*glyph));
    }
    if (error.empty() && glyphs.size() == categories().size()) {
      std::vector<std::tuple<Sheet, std::string, const std::vector<ResolvedGlyph>*>> sheets;
      for (const Sheet& sheet : kSheets)
        sheets.emplace_back(sheet, outputs.pickerBundle, &glyphs);
      if (!outputs.placesBundle.empty())
        sheets.emplace_back(kPlacesSheet, outputs.placesBundle, &placesGlyphs);
      for (const auto& [sheet, folder, cells] : sheets) {
        for (int scale : kScales) {
          std::shared_ptr<CGImage> image = drawSheet(sheet, scale, *cells, options.get(), error);
          std::string path = folder + "/" + sheet.name + "@" + std::to_string(scale) + "x.png";
          if (!writeImage(image, path, error)) break;
        }
        if (!error.empty()) break;
      }
    }
    for (const SystemImage& systemImage : kSystemImages) {
      if (outputs.systemImages.empty() || !error.empty()) break;
      Category category{systemImage.name, {glyph(Font::Material, systemImage.codePoint)}};
      std::optional<ResolvedGlyph> glyph =
          resolve(category, *material, *forkAwesome, options.get(), error);
      if (!glyph) break;
      for (int scale : kScales) {
        std::shared_ptr<CGImage> image = drawSystemImage(systemImage, scale, *glyph, options.get(), error);
        std::string path =
            outputs.systemImages + "/" + systemImage.name + "@" + std::to_string(scale) + "x.png";
        if (!writeImage(image, path, error)) break;
      }
    }
    if (!error.empty()) {
      std::fprintf(stderr, "generate_category_icons: %s\n", error.c_str());
      status = 1;
    }
  }
  // Cairo's caches hold the font faces, and through them the FreeType faces, until reset.
  cairo_debug_reset_static_data();
  FT_Done_FreeType(library);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Outputs outputs;
  std::vector<std::string> positional;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "-h" || argument == "--help") {
      usage = true;
    } else if ((argument == "--places-bundle" || argument == "--system-images") && i + 1 < argc) {
      (argument == "--places-bundle" ? outputs.placesBundle : outputs.systemImages) = argv[++i];
    } else if (argument.starts_with("--")) {
      usage = true;
    } else {
      positional.push_back(argument);
    }
  }
  if (usage || positional.empty() || positional.size() > 3) {
    std::fprintf(stderr,
                 "usage: %s [--places-bundle <folder>] [--system-images <folder>] "
                 "<output folder> [materialdesignicons-webfont.ttf] [forkawesome-webfont.ttf]\n"
                 "  the fonts default to the Debian packages' paths:\n  %s\n  %s\n",
                 argv[0], kMaterialFontPath, kForkAwesomeFontPath);
    return usage && !positional.empty() ? 0 : 2;
  }
  outputs.pickerBundle = positional[0];
  return run(outputs, positional.size() > 1 ? positional[1] : kMaterialFontPath,
             positional.size() > 2 ? positional[2] : kForkAwesomeFontPath);
}
