/*
 * Lays out text with Pango and paints it with Cairo, keeping the costly results between frames.
 * Drawing and measuring both go through layoutFor, which finds or builds a layout in a cache keyed
 * by text, font, box and runs; map labels add a second cache of finished images. fitTextInRect
 * decides position and narrowing, and the drawing methods apply them to the context. The caches
 * share one frame counter: a lookup stamps its entry, and endFrame drops old entries and then
 * advances the counter, so it belongs after the frame's drawing. Without fonts there is no Pango
 * context, layoutFor gives nullptr and its callers draw nothing.
 */
#include "render/NVXTextRenderer.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSUnicode.h"
#include "render/NVXCairoSurface.h"

namespace {

// Debian's fonts-dejavu-core: the upright and the bold face. Only these, so that italics are
// slanted the same way on every machine, whatever else is installed.
constexpr const char* kFontFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};

// Faces for the characters DejaVu lacks (Japanese, Chinese, Korean), first one found.
constexpr const char* kFallbackFontFiles[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};

void setSource(cairo_t* cr, const UIColor& c) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

// Layouts are drawn from the current point, which Cairo keeps across save and restore: start
// each one at the origin of the current user space, and leave no point behind.
void showLayout(cairo_t* cr, PangoLayout* layout) {
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 0);
  pango_cairo_show_layout(cr, layout);
  cairo_new_path(cr);
}

// std::to_string writes six decimals, so a bold 17 point font gives "17.000000b".
std::string fontKey(const UIFont& font) {
  return std::to_string(font.pointSize) + (font.bold ? "b" : "") + (font.italic ? "i" : "");
}

std::string colourKey(const UIColor& c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) +
         "," + std::to_string(c.alpha);
}

// What the runs set, for the layout cache: a run's range, font and colour.
std::string runsKey(const NSAttributedString& runs) {
  // The prefix keeps an attributed text without runs apart from a plain text, whose runs key is
  // empty. A run over the first five units in bold 17 gives "|runs:0+5f17.000000b".
  std::string key = "|runs";
  for (const auto& run : runs.runs()) {
    key += ":" + std::to_string(run.range.location) + "+" + std::to_string(run.range.length);
    if (run.attributes.font) key += "f" + fontKey(*run.attributes.font);
    if (run.attributes.foregroundColor) key += "c" + colourKey(*run.attributes.foregroundColor);
  }
  return key;
}

// Maps 0...1 to Pango's 16-bit channels, clamping first so that the cast cannot wrap: 0.5 gives
// 32768, 1.5 gives 65535.
guint16 colourChannel(double value) {
  return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535));
}

// Pango attributes for the runs' fonts and colours, over their UTF-8 byte ranges. The label's
// own font and colour apply where a run sets none.
PangoAttrList* attributesForRuns(const NSAttributedString& runs) {
  PangoAttrList* list = pango_attr_list_new();
  const std::string& text = runs.string();
  auto add = [&](PangoAttribute* attribute, const NSRange& range) {
    // Runs count UTF-16 units and Pango counts bytes: after a leading "é", unit 1 is byte 2.
    attribute->start_index =
        static_cast<guint>(NSUnicodeUTF8OffsetForUTF16Offset(text, range.location));
    attribute->end_index = static_cast<guint>(NSUnicodeUTF8OffsetForUTF16Offset(text, range.end()));
    // The list takes ownership of the attribute, so it is not freed here.
    pango_attr_list_insert(list, attribute);
  };
  for (const auto& run : runs.runs()) {
    if (const auto& font = run.attributes.font) {
      // The same limits as for the label's own font in layoutFor.
      double size = std::isfinite(font->pointSize) ? std::clamp(font->pointSize, 1.0, 400.0) : 17;
      add(pango_attr_size_new_absolute(static_cast<int>(size * PANGO_SCALE)), run.range);
      add(pango_attr_weight_new(font->bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL), run.range);
      add(pango_attr_style_new(font->italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL), run.range);
    }
    if (const auto& colour = run.attributes.foregroundColor) {
      add(pango_attr_foreground_new(colourChannel(colour->red), colourChannel(colour->green),
                                    colourChannel(colour->blue)),
          run.range);
      // Pango takes an alpha of 0 as "not set", which would draw an invisible run in full; 1 is
      // the least that counts as set.
      add(pango_attr_foreground_alpha_new(std::max<guint16>(1, colourChannel(colour->alpha))),
          run.range);
    }
  }
  return list;
}

// Returns valid text unchanged, which layoutFor relies on to tell whether the bytes were altered.
// Otherwise the bad bytes become replacement characters; a NUL byte inside the text counts as bad
// too.
std::string validUTF8(const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

// The fonts are the same for every renderer and reading them takes a while: one font map for
// the process, made on first use and kept (nullptr when the fonts are missing, logged once).
PangoFontMap* sharedFontMap() {
  // The lambda runs once, at the first call. A failure is kept as well: the fonts are not looked
  // for again until the process restarts.
  static PangoFontMap* fontMap = []() -> PangoFontMap* {
    // The system's rules (they slant upright faces for italics) without the system's fonts.
    FcConfig* config = FcInitLoadConfig();
    if (!config) {
      NSLog("NVXTextRenderer: fontconfig could not start; text is not drawn.");
      return nullptr;
    }
    bool found = false;
    for (const char* name : kFontFiles) {
      std::string path = std::string(NVXTextRenderer::kFontFolder) + "/" + name;
      if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
        // One of the two faces is enough to go on.
        found = true;
      }
    }
    if (!found) {
      NSLog(std::string("NVXTextRenderer: no DejaVu Sans in ") + NVXTextRenderer::kFontFolder +
            " (Debian package fonts-dejavu-core); text is not drawn.");
      FcConfigDestroy(config);
      return nullptr;
    }
    for (const char* path : kFallbackFontFiles) {
      std::error_code ignored;
      // The overload with an error code does not throw on an unreadable path. A file that exists
      // but cannot be loaded lets the loop try the next one.
      if (std::filesystem::exists(path, ignored) &&
          FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path))) {
        break;
      }
    }
    // The FreeType kind is asked for by name because the cast to a fontconfig font map below needs
    // it.
    PangoFontMap* made = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!made) {
      NSLog("NVXTextRenderer: Pango has no FreeType font map; text is not drawn.");
      FcConfigDestroy(config);
      return nullptr;
    }
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(made), config);
    FcConfigDestroy(config);  // the font map holds its own reference
    return made;
  }();
  return fontMap;
}

}  // namespace

// Stored keys are hashed through a view as well, so a lookup by view lands in the same bucket as
// the entry. The shift keeps equal text and runs from cancelling out, and the numbers go in by
// their bits, as sameValues compares them. The last step folds high bits into the low ones.
std::size_t NVXTextRenderer::TextKeyHash::operator()(const TextKeyView& key) const {
  uint64_t h = std::hash<std::string_view>{}(key.text) ^ (std::hash<std::string_view>{}(key.runs) << 1);
  for (double v : key.values)
    h = (h ^ std::bit_cast<uint64_t>(v)) * 1099511628211ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

// 0.0 and -0.0 count as different here, in step with the hash; comparing with == would call them
// equal while their hashes differ.
bool NVXTextRenderer::TextKeyEqual::sameValues(const KeyValues& a, const KeyValues& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<uint64_t>(a[i]) != std::bit_cast<uint64_t>(b[i])) return false;
  }
  return true;
}

// Fills slots 0 to 2 of the key and leaves the rest zero. layoutFor goes on with slots 3 to 6,
// haloedTextImage with 3 to 10.
NVXTextRenderer::KeyValues NVXTextRenderer::fontValues(const UIFont& font) {
  return {font.pointSize, font.bold ? 1.0 : 0.0, font.italic ? 1.0 : 0.0};
}

NVXTextRenderer::NVXTextRenderer(double scale) : scale_(scale) {
  createContext();
}

// The layout cache holds plain references, which must be given back by hand. Label images are
// shared pointers and free themselves, or live on with whoever still holds one.
NVXTextRenderer::~NVXTextRenderer() {
  for (auto& [key, cached] : layouts_)
    g_object_unref(cached.layout);
  if (context_) g_object_unref(context_);
}

// Returning early leaves context_ null and hasFonts_ false, the state layoutFor checks before it
// touches Pango.
void NVXTextRenderer::createContext() {
  PangoFontMap* fontMap = sharedFontMap();
  if (!fontMap) return;
  context_ = pango_font_map_create_context(fontMap);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  // Sizes are in points, as the context draws in points.
  pango_cairo_context_set_resolution(context_, 72);
  pango_context_set_round_glyph_positions(context_, FALSE);
  // The frames are drawn at the screen's scale: shape for it, so the fonts Cairo makes for the
  // layouts are the ones it draws with.
  PangoMatrix matrix = PANGO_MATRIX_INIT;
  pango_matrix_scale(&matrix, scale_, scale_);
  pango_context_set_matrix(context_, &matrix);
  hasFonts_ = true;
}

// The pointer returned points into the map. Inserting other layouts does not move entries of an
// unordered_map, so callers may hold one result while asking for another, but not past an endFrame
// that drops it.
const NVXTextRenderer::CachedLayout* NVXTextRenderer::layoutFor(const std::string& text,
                                                                const UIFont& font, double width,
                                                                int lines, double height,
                                                                NSTextAlignment alignment,
                                                                const NSAttributedString* runs) {
  if (!hasFonts_) return nullptr;
  std::string runsText = runs ? runsKey(*runs) : std::string();
  // The key only views text and runsText, so both must outlive the lookup; runsText is moved into
  // the stored key at the very end.
  TextKeyView key{text, fontValues(font), runsText};
  key.values[3] = width;
  key.values[4] = lines;
  key.values[5] = height;
  key.values[6] = static_cast<int>(alignment);
  auto it = layouts_.find(key);
  if (it != layouts_.end()) {
    it->second.lastUsedFrame = frame_;
    return &it->second;
  }

  PangoLayout* layout = pango_layout_new(context_);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, kFontFamily);
  // The key keeps the size as given while the font gets a usable one: 0 becomes 1 point, NaN
  // becomes 17.
  double size = std::isfinite(font.pointSize) ? std::clamp(font.pointSize, 1.0, 400.0) : 17.0;
  // Pango counts in 1/1024 units: 17 points are 17408.
  pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
  pango_font_description_set_weight(description,
                                    font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description,
                                   font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  std::string valid = validUTF8(text);
  pango_layout_set_text(layout, valid.data(), static_cast<int>(valid.size()));
  // The runs' ranges belong to the original text. If bytes had to be replaced, their offsets no
  // longer fit, and the whole text takes the label's font and colour.
  if (runs && valid == text) {
    PangoAttrList* attributes = attributesForRuns(*runs);
    pango_layout_set_attributes(layout, attributes);
    // The layout holds its own reference to the list.
    pango_attr_list_unref(attributes);
  }
  // Line breaks in the text are then shown as a glyph instead of starting a new line.
  if (lines == 1) pango_layout_set_single_paragraph_mode(layout, TRUE);
  if (width > 0) {
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    // Breaks between words, and inside a word only when it is too long for a line.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    // Pango reads a negative height as a number of lines and a positive one as a length: 3 lines
    // give -3, while 0 lines in a height of 40 give 40960.
    pango_layout_set_height(layout, lines > 0 ? -lines : static_cast<int>(height * PANGO_SCALE));
    pango_layout_set_alignment(layout, alignment == NSTextAlignmentCenter  ? PANGO_ALIGN_CENTER
                                       : alignment == NSTextAlignmentRight ? PANGO_ALIGN_RIGHT
                                                                           : PANGO_ALIGN_LEFT);
  }
  PangoRectangle logical;
  // The logical box, which includes the font's line height, and not the ink, so texts of one font
  // line up whatever letters they hold.
  pango_layout_get_extents(layout, nullptr, &logical);
  CachedLayout cached{layout, static_cast<double>(logical.width) / PANGO_SCALE,
                      static_cast<double>(logical.height) / PANGO_SCALE, frame_};
  // The map now owns the layout's reference; endFrame or the destructor releases it.
  return &layouts_.emplace(TextKey{text, key.values, std::move(runsText)}, cached).first->second;
}

// A single line is measured unwrapped, narrowed if too wide, and cut off only if the narrowest
// form is still too wide. With 100 points available, a text of 105 is drawn at a factor of about
// 0.952. One of 125 would need 0.8, is held at 0.88 and would still take 110, so it is laid out
// again with an ellipsis.
std::optional<NVXTextRenderer::FittedText> NVXTextRenderer::fitTextInRect(
    const std::string& text, const UIFont& font, NSTextAlignment alignment, int numberOfLines,
    CGRect rect, const NSAttributedString* runs) {
  if (text.empty() || rect.size.width <= 0 || rect.size.height <= 0) return std::nullopt;
  double available = rect.size.width;
  if (numberOfLines == 1) {
    // Asked for left-aligned whatever the label wants: x is worked out below, so all alignments
    // share one cached layout.
    const CachedLayout* natural = layoutFor(text, font, 0, 1, 0, NSTextAlignmentLeft, runs);
    if (!natural) return std::nullopt;
    double factor = 1;
    if (natural->width > available) {
      factor = std::max(kMinimumHorizontalScale, available / natural->width);
    }
    const CachedLayout* shown = natural;
    // The small allowance keeps rounding in the division from cutting off a text that just fits.
    if (natural->width * factor > available + 1e-6) {
      // The width is divided by the factor because drawing multiplies it again: 100 / 0.88 is
      // about 113.6, which narrows back to 100.
      shown = layoutFor(text, font, available / factor, 1, 0, NSTextAlignmentLeft, runs);
    }
    double drawnWidth = std::min(shown->width * factor, available);
    double x = rect.origin.x;
    if (alignment == NSTextAlignmentCenter) x += (available - drawnWidth) / 2;
    if (alignment == NSTextAlignmentRight) x += available - drawnWidth;
    // A text taller than the rectangle gets a negative offset and sticks out equally above and
    // below.
    double y = rect.origin.y + (rect.size.height - shown->height) / 2;
    return FittedText{shown->layout, CGPointMake(x, y), factor};
  }
  // Pango aligns wrapped lines within the width itself, so x stays at the rectangle's left edge
  // and nothing is narrowed.
  const CachedLayout* wrapped =
      layoutFor(text, font, available, numberOfLines, rect.size.height, alignment, runs);
  if (!wrapped) return std::nullopt;
  return FittedText{wrapped->layout,
                    CGPointMake(rect.origin.x, rect.origin.y + (rect.size.height - wrapped->height) / 2),
                    1};
}

void NVXTextRenderer::drawTextInRect(cairo_t* cr, const std::string& text, const UIFont& font,
                                     UIColor color, NSTextAlignment alignment, int numberOfLines,
                                     CGRect rect) {
  drawLayoutInRect(cr, text, nullptr, font, color, alignment, numberOfLines, rect);
}

void NVXTextRenderer::drawAttributedTextInRect(cairo_t* cr, const NSAttributedString& text,
                                               const UIFont& font, UIColor color,
                                               NSTextAlignment alignment, int numberOfLines,
                                               CGRect rect) {
  drawLayoutInRect(cr, text.string(), &text, font, color, alignment, numberOfLines, rect);
}

void NVXTextRenderer::drawLayoutInRect(cairo_t* cr, const std::string& text,
                                       const NSAttributedString* runs, const UIFont& font,
                                       UIColor color, NSTextAlignment alignment, int numberOfLines,
                                       CGRect rect) {
  // Checked first, so that an invisible text makes no layout.
  if (color.alpha <= 0) return;
  auto fitted = fitTextInRect(text, font, alignment, numberOfLines, rect, runs);
  if (!fitted) return;
  cairo_save(cr);
  // Moving comes before scaling; the other way round the factor would shrink the x offset too.
  cairo_translate(cr, fitted->origin.x, fitted->origin.y);
  if (fitted->horizontalScale != 1) cairo_scale(cr, fitted->horizontalScale, 1);
  setSource(cr, color);
  showLayout(cr, fitted->layout);
  cairo_restore(cr);
}

// Draws with the unwrapped single-line layout that sizeOfText measures. The advance is returned
// for an invisible colour as well, so the runs after it keep their place; without fonts it is 0.
double NVXTextRenderer::drawRun(cairo_t* cr, const std::string& text, const UIFont& font,
                                UIColor color, CGPoint origin, double lineHeight,
                                double horizontalScale, bool underline) {
  const CachedLayout* run = layoutFor(text, font, 0, 1, 0);
  if (!run) return 0;
  double advance = run->width * horizontalScale;
  if (color.alpha <= 0) return advance;
  cairo_save(cr);
  cairo_translate(cr, origin.x, origin.y + (lineHeight - run->height) / 2);
  cairo_scale(cr, horizontalScale, 1);
  setSource(cr, color);
  showLayout(cr, run->layout);
  if (underline) {
    int baseline = pango_layout_get_baseline(run->layout);
    // The baseline comes in Pango units from the layout's top. The line's top lies 12% of the font
    // size below it, about 2 points at size 17.
    double y = static_cast<double>(baseline) / PANGO_SCALE + font.pointSize * 0.12;
    // The unscaled width is right here, as the context's horizontal scale narrows the line along
    // with the glyphs. The thickness is at least one pixel at the renderer's scale: 0.5 points at
    // scale 2.
    cairo_rectangle(cr, 0, y, run->width, std::max(font.pointSize / 16, 1 / scale_));
    cairo_fill(cr);
  }
  cairo_restore(cr);
  return advance;
}

NVXTextRenderer::HaloedTextImage NVXTextRenderer::haloedTextImage(const std::string& text,
                                                                  const UIFont& font,
                                                                  UIColor color, UIColor halo) {
  const CachedLayout* label = layoutFor(text, font, 0, 1, 0);
  if (!label) return {};
  // One image per text, font and colours; the alpha of the whole is applied when copying.
  double alpha = std::max(color.alpha, halo.alpha);
  if (!(alpha > 0)) return {};
  UIColor opaqueColor = color.colorWithAlphaComponent(color.alpha / alpha);
  UIColor opaqueHalo = halo.colorWithAlphaComponent(halo.alpha / alpha);
  TextKeyView key{text, fontValues(font), {}};
  // Two colours of four channels fill slots 3 to 10, the last of the key's eleven; another value
  // would need a larger KeyValues.
  std::size_t next = 3;
  for (const UIColor& c : {opaqueColor, opaqueHalo}) {
    for (double v : {c.red, c.green, c.blue, c.alpha})
      key.values[next++] = v;
  }
  auto it = labels_.find(key);
  if (it == labels_.end()) {
    // Half the stroke falls outside the outline, and a point is added to spare. At size 17 the
    // stroke is 4.25 wide and the margin 3.125; below size 10 the minimum of 2.5 applies and the
    // margin is 2.25.
    double width = std::max(2.5, font.pointSize * 0.25);
    double margin = width / 2 + 1;
    // Rounded up so that the last partial pixel is kept: a 40 point wide label with a margin of
    // 3.125 at scale 2 needs 92.5 pixels and gets 93.
    int pixelWidth = static_cast<int>(std::ceil((label->width + 2 * margin) * scale_));
    int pixelHeight = static_cast<int>(std::ceil((label->height + 2 * margin) * scale_));
    auto image = NVXCairoSurfaceAdopt(cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, std::max(pixelWidth, 1), std::max(pixelHeight, 1)));
    if (!image) return {};
    cairo_t* ic = cairo_create(image.get());
    cairo_scale(ic, scale_, scale_);
    cairo_translate(ic, margin, margin);
    // The halo goes down first; the text drawn after it covers the inner half of the stroke.
    if (opaqueHalo.alpha > 0) {
      cairo_new_path(ic);
      cairo_move_to(ic, 0, 0);
      pango_cairo_layout_path(ic, label->layout);
      setSource(ic, opaqueHalo);
      cairo_set_line_width(ic, width);
      // Round joins avoid the spikes that mitred ones make at sharp corners of letters.
      cairo_set_line_join(ic, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(ic);
    }
    setSource(ic, opaqueColor);
    showLayout(ic, label->layout);
    cairo_destroy(ic);
    // Finishes pending drawing before the pixels are read as a source.
    cairo_surface_flush(image.get());
    it = labels_.emplace(TextKey{text, key.values, {}}, CachedLabel{std::move(image), margin, frame_})
             .first;
  }
  it->second.lastUsedFrame = frame_;
  // The caller shares ownership, so the image stays valid even after endFrame drops the cache
  // entry.
  return {it->second.image, it->second.margin, alpha};
}

void NVXTextRenderer::drawHaloedText(cairo_t* cr, const std::string& text, const UIFont& font,
                                     UIColor color, UIColor halo, CGPoint origin) {
  HaloedTextImage label = haloedTextImage(text, font, color, halo);
  if (!label.image) return;
  // Copied one to one on whole device pixels.
  double x = origin.x - label.margin, y = origin.y - label.margin;
  // Must come before the matrix is reset, as it uses the caller's transform to find the label's
  // place on the device.
  cairo_user_to_device(cr, &x, &y);
  cairo_save(cr);
  // With the identity matrix an image pixel covers exactly one device pixel, and rounding the
  // position then avoids blur.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, label.image.get(), std::round(x), std::round(y));
  if (label.alpha >= 1) {
    cairo_paint(cr);
  } else {
    cairo_paint_with_alpha(cr, label.alpha);
  }
  cairo_restore(cr);
}

// Uses the same cache key as drawRun and haloedTextImage, so measuring a text and then drawing it
// builds one layout. The size is zero without fonts.
CGSize NVXTextRenderer::sizeOfText(const std::string& text, const UIFont& font) {
  const CachedLayout* layout = layoutFor(text, font, 0, 1, 0);
  return layout ? CGSizeMake(layout->width, layout->height) : CGSizeZero;
}

// Label images are checked at each call, layouts only once there are more than 500. An entry last
// used in frame 10 is stale at the end of frame 100. Entries used in the current frame are kept,
// whatever the counts.
void NVXTextRenderer::endFrame() {
  // A screen shows a few hundred texts at most; keep what the last frames showed.
  constexpr uint64_t kKeptFrames = 90;
  constexpr std::size_t kSoftLimit = 2000;
  for (auto it = labels_.begin(); it != labels_.end();) {
    bool stale = frame_ - it->second.lastUsedFrame >= kKeptFrames;
    it = stale ? labels_.erase(it) : std::next(it);
  }
  if (layouts_.size() > kSoftLimit / 4) {
    for (auto it = layouts_.begin(); it != layouts_.end();) {
      // The size is read again at each step, so above 2000 layouts those not used in this frame go
      // only until 2000 are left.
      bool stale = frame_ - it->second.lastUsedFrame >= kKeptFrames ||
                   (layouts_.size() > kSoftLimit && it->second.lastUsedFrame != frame_);
      if (stale) {
        // Erasing the entry alone would leak the layout, since the struct holds a plain pointer.
        g_object_unref(it->second.layout);
        it = layouts_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Comes last, so that the ages above are measured against the frame just drawn.
  ++frame_;
}
