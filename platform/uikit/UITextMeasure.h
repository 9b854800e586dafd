#pragma once

#include <functional>
#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIFont.h"

// The size of a text set in a font, lines split at '\n', rounded up to whole points.
//
// The default measure is deterministic, so layouts are the same on every machine: each
// character advances 0.55 of the font size (1.0 for wide East Asian characters, 0.3 for a
// space), and each line is the font's line height tall. A renderer with real fonts can install
// its own measure.
CGSize UITextMeasure(const std::string& text, const UIFont& font);

using UITextMeasurer = std::function<CGSize(const std::string& text, const UIFont& font)>;
// Installs a measure; an empty one restores the default. Returns the previous one.
UITextMeasurer UITextMeasureSetMeasurer(UITextMeasurer measurer);

CGSize UITextMeasureDefault(const std::string& text, const UIFont& font);
