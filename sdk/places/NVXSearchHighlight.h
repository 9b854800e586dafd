#pragma once

#include <string_view>
#include <vector>

#include "platform/foundation/NSAttributedString.h"

// Where a search's text shows in a result's name, to draw it highlighted: each word of the
// query found at the start of the name or of one of its words, matched as the search matches
// (letter case and accents aside: "zur" shows in "Zürich"), as ranges of the name in UTF-16
// units, sorted, without overlaps. Empty when the query shows nowhere (a place found by an
// alternate name or a code).
std::vector<NSRange> NVXSearchHighlightRanges(std::string_view name, std::string_view query);

// The name with those ranges in the bold face of the font.
std::shared_ptr<NSAttributedString> NVXHighlightedName(const std::string& name,
                                                       std::string_view query, const UIFont& font);
