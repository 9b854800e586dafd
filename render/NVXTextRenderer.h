#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/NSAttributedString.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

// Sets text with Pango in DejaVu Sans (Debian's fonts-dejavu-core; italics slanted from the
// upright face) inside the frames the platform's own deterministic text measure laid out.
//
// The fonts come from a private fontconfig set holding only those files (and, when installed,
// a CJK face for the characters DejaVu lacks), so that the pixels do not depend on what else
// the machine has installed. Hinting is off and glyph positions are not rounded, so a text
// covers the same points at every scale. Layouts are cached by text and font across frames.
// Main thread only.
class NVXTextRenderer {
 public:
  // Text a little wider than its frame is narrowed down to this factor before it is cut off
  // with an ellipsis: the real font runs up to a tenth wider than the layout's measure.
  static constexpr double kMinimumHorizontalScale = 0.88;
  static constexpr const char* kFontFamily = "DejaVu Sans";
  static constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";

  explicit NVXTextRenderer(double scale);
  ~NVXTextRenderer();
  NVXTextRenderer(const NVXTextRenderer&) = delete;
  NVXTextRenderer& operator=(const NVXTextRenderer&) = delete;

  // False when the fonts could not be found: text is then left out (logged once).
  bool hasFonts() const { return hasFonts_; }

  // A label's text in its bounds: one line (numberOfLines 1) narrowed or ellipsized to fit,
  // else wrapped at words into at most numberOfLines lines (0: as many as the height holds);
  // aligned horizontally, centred vertically, as the platform's labels are.
  void drawTextInRect(cairo_t* cr, const std::string& text, const UIFont& font, UIColor color,
                      NSTextAlignment alignment, int numberOfLines, CGRect rect);
  // The same for an attributed text: each run in its own font and colour where it sets them,
  // else in the label's.
  void drawAttributedTextInRect(cairo_t* cr, const NSAttributedString& text, const UIFont& font,
                                UIColor color, NSTextAlignment alignment, int numberOfLines,
                                CGRect rect);

  // Where drawTextInRect (or, with its runs, drawAttributedTextInRect) puts the text: the
  // layout (owned by this renderer's cache, kept while frames use it), its top left in the
  // rect's space and the narrowing applied to it.
  struct FittedText {
    PangoLayout* layout = nullptr;
    CGPoint origin;
    double horizontalScale = 1;
  };
  // Empty for text that draws nothing (empty, no room, no fonts).
  std::optional<FittedText> fitTextInRect(const std::string& text, const UIFont& font,
                                          NSTextAlignment alignment, int numberOfLines,
                                          CGRect rect, const NSAttributedString* runs = nullptr);

  // One run of a line, unwrapped, its line box's top left at the point and its glyphs centred
  // in the line's height, narrowed by the horizontal scale. Returns the advance in points.
  double drawRun(cairo_t* cr, const std::string& text, const UIFont& font, UIColor color,
                 CGPoint origin, double lineHeight, double horizontalScale, bool underline);

  // A map label: the text filled over a halo of its outline, its top left at the point (moved
  // to the nearest device pixel). Stroking outlines is slow, so each label is drawn once into
  // a small image that later frames copy.
  void drawHaloedText(cairo_t* cr, const std::string& text, const UIFont& font, UIColor color,
                      UIColor halo, CGPoint origin);

  // The image drawHaloedText copies (at this renderer's scale, colours made opaque), and the
  // points of halo round the text's box, by which its top left lies above and left of the
  // text's; no image for no fonts or invisible colours.
  struct HaloedTextImage {
    std::shared_ptr<cairo_surface_t> image;
    double margin = 0;
    double alpha = 1;  // applied when copying
  };
  HaloedTextImage haloedTextImage(const std::string& text, const UIFont& font, UIColor color,
                                  UIColor halo);

  // The unwrapped size of the text in the real font.
  CGSize sizeOfText(const std::string& text, const UIFont& font);

  // Drops the layouts no frame used for a while.
  void endFrame();
  std::size_t cachedLayoutCount() const { return layouts_.size(); }

 private:
  // What a cached layout or label image is made from: the text and numbers (the font's size
  // and traits, then the layout's width, lines, height and alignment, or the label's colours),
  // and for an attributed text what its runs set. Looked up by views, so a frame that finds its
  // plain texts makes no strings.
  using KeyValues = std::array<double, 11>;
  struct TextKey {
    std::string text;
    KeyValues values{};
    std::string runs;
  };
  struct TextKeyView {
    std::string_view text;
    KeyValues values{};
    std::string_view runs;
  };
  struct TextKeyHash {
    using is_transparent = void;
    std::size_t operator()(const TextKeyView& key) const;
    std::size_t operator()(const TextKey& key) const {
      return (*this)(TextKeyView{key.text, key.values, key.runs});
    }
  };
  struct TextKeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return std::string_view(a.text) == std::string_view(b.text) &&
             std::string_view(a.runs) == std::string_view(b.runs) && sameValues(a.values, b.values);
    }
    // Bit for bit, so that a NaN size finds its entry too.
    static bool sameValues(const KeyValues& a, const KeyValues& b);
  };
  static KeyValues fontValues(const UIFont& font);

  struct CachedLabel {
    std::shared_ptr<cairo_surface_t> image;
    double margin = 0;  // points of halo around the text's box
    uint64_t lastUsedFrame = 0;
  };
  struct CachedLayout {
    PangoLayout* layout = nullptr;
    double width = 0;
    double height = 0;
    uint64_t lastUsedFrame = 0;
  };

  // The layout of the text in the font; width <= 0 means unwrapped, lines as in UILabel. The
  // alignment applies to wrapped text.
  const CachedLayout* layoutFor(const std::string& text, const UIFont& font, double width,
                                int lines, double height,
                                NSTextAlignment alignment = NSTextAlignmentLeft,
                                const NSAttributedString* runs = nullptr);
  void drawLayoutInRect(cairo_t* cr, const std::string& text, const NSAttributedString* runs,
                        const UIFont& font, UIColor color, NSTextAlignment alignment,
                        int numberOfLines, CGRect rect);
  void createContext();

  double scale_;
  PangoContext* context_ = nullptr;
  bool hasFonts_ = false;
  std::unordered_map<TextKey, CachedLayout, TextKeyHash, TextKeyEqual> layouts_;
  std::unordered_map<TextKey, CachedLabel, TextKeyHash, TextKeyEqual> labels_;
  uint64_t frame_ = 0;
};
