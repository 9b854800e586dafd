#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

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

  // One run of a line, unwrapped, its line box's top left at the point and its glyphs centred
  // in the line's height, narrowed by the horizontal scale. Returns the advance in points.
  double drawRun(cairo_t* cr, const std::string& text, const UIFont& font, UIColor color,
                 CGPoint origin, double lineHeight, double horizontalScale, bool underline);

  // A map label: the text filled over a halo of its outline, its top left at the point (moved
  // to the nearest device pixel). Stroking outlines is slow, so each label is drawn once into
  // a small image that later frames copy.
  void drawHaloedText(cairo_t* cr, const std::string& text, const UIFont& font, UIColor color,
                      UIColor halo, CGPoint origin);

  // The unwrapped size of the text in the real font.
  CGSize sizeOfText(const std::string& text, const UIFont& font);

  // Drops the layouts no frame used for a while.
  void endFrame();
  std::size_t cachedLayoutCount() const { return layouts_.size(); }

 private:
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
                                NSTextAlignment alignment = NSTextAlignmentLeft);
  void createContext();

  double scale_;
  PangoContext* context_ = nullptr;
  bool hasFonts_ = false;
  std::unordered_map<std::string, CachedLayout> layouts_;
  std::unordered_map<std::string, CachedLabel> labels_;
  uint64_t frame_ = 0;
};
