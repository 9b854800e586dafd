#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSAttributedString.h"

// The most bytes of one fragment that are converted; the rest is dropped with one log line.
inline constexpr std::size_t kNVXHTMLAttributionMaxBytes = 256 * 1024;

// Turns the HTML fragments of places' attributions into one text, fragments separated by ", "
// (fragments with no text are left out). Parsed by libxml2's HTML parser, so any input is
// taken: unclosed tags, stray '<', invalid UTF-8 (shown as U+FFFD).
//
// - Text and character entities become text; white space runs become one space, as a browser
//   shows them, and the ends of each fragment are trimmed.
// - <b>/<strong> and <i>/<em> set the font attribute's bold and italic (system font, default
//   size); other runs carry no font, so the caller's font applies.
// - <br> is a line break. <script> and <style> are dropped with their content; any other tag is
//   dropped and its text kept.
// - <a href> keeps its address as the link attribute only when it is a safe absolute link:
//   the decoded address, with ASCII control characters removed and the ends trimmed, must start
//   with "http:", "https:" or "mailto:" in any case. Anything else (javascript:, data:,
//   vbscript:, file:, a scheme hidden by entities, tabs or NULs, a relative address) leaves the
//   text plain.
// - Text nested deeper than the parser's limit (256 elements) is dropped.
std::shared_ptr<NSAttributedString> NVXConvertHTMLArrayToAttributedString(
    const std::vector<std::string>& fragments);

// The link attribute an <a href> with this decoded address gets, or empty when it is unsafe.
std::string NVXSafeLinkForHref(const std::string& href);
