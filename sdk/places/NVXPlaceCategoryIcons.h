#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"

class NVXPlace;

// The category glyphs the places library draws in its own rows (the text search's results and
// recent places), from its bundle's sheet "category_glyphs": one strip of square cells, a white
// glyph on transparency each, in the order of NVXPlaceCategoryNames(), then "locality" (towns,
// districts, areas), "street_address" (addresses, streets, postcodes), "natural_feature" and
// "country".

// What a place's row shows: the first of its types that names a category or one of those
// kinds, else "establishment" (also for no place).
std::string NVXPlaceIconCategoryForPlace(const std::shared_ptr<NVXPlace>& place);

// The category's white glyph; nullptr for a name that is no category, or without the sheet.
std::shared_ptr<UIImage> NVXPlaceCategoryGlyph(const std::string& category);

// The colour of the round badge the glyph sits on, by the kind of place: food and drink,
// shops and money, transport, stays, nature, health, worship, culture and public services, and
// the grey of any other establishment. A little lighter in the dark appearance.
UIColor NVXPlaceCategoryBadgeColor(const std::string& category);
