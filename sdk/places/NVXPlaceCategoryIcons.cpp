/*
 * Chooses the glyph and badge colour for a place's row. NVXPlaceIconCategoryForPlace reduces the
 * place to one name, which then serves as the key for both the glyph map and the colour groups.
 * Glyphs are found by position in the sheet, category names first and extraKinds() after them, so
 * a change to either list's order needs a matching sheet. The tables are built on first use and
 * only read afterwards.
 */
#include "sdk/places/NVXPlaceCategoryIcons.h"

#include <map>
#include <mutex>

#include "platform/graphics/CGImage.h"
#include "sdk/places/NVXPlace.h"
#include "sdk/places/NVXPlaceCategories.h"
#include "sdk/places/NVXPlacesResources.h"

namespace {

constexpr const char* kSheetName = "category_glyphs";
constexpr const char* kFallbackCategory = "establishment";

// The sheet's cells after the categories, and the place types each stands for.
struct ExtraKind {
  const char* name;
  std::vector<const char*> types;
};
// The order is that of the sheet: after the 32 categories, counted from 0, locality is cell 32 and
// country cell 35.
const std::vector<ExtraKind>& extraKinds() {
  static const std::vector<ExtraKind> kinds = {
      {"locality",
       {"locality", "sublocality", "neighborhood", "postal_town", "colloquial_area",
        "administrative_area_level_1", "administrative_area_level_2", "administrative_area_level_3",
        "political"}},
      {"street_address",
       {"street_address", "route", "premise", "subpremise", "intersection", "postal_code",
        "plus_code", "geocode"}},
      {"natural_feature", {"natural_feature"}},
      {"country", {"country"}},
  };
  return kinds;
}

// The extra cell that shows a place type, or nullptr.
const char* extraKindForType(const std::string& type) {
  for (const auto& kind : extraKinds()) {
    for (const char* member : kind.types) {
      if (type == member) return kind.name;
    }
  }
  return nullptr;
}

// The sheet cut into its cells once: the cells are square, as tall as the sheet.
const std::map<std::string, std::shared_ptr<UIImage>>& glyphs() {
  static std::once_flag once;
  static std::map<std::string, std::shared_ptr<UIImage>> cut;
  // One thread cuts while others wait. The attempt is not repeated, so a missing or unusable sheet
  // leaves the map empty, and every glyph nullptr, until the process ends.
  std::call_once(once, [] {
    auto sheet = NVXPlacesResources::sharedResources()->imageNamed(kSheetName);
    auto bitmap = sheet ? sheet->CGImage() : nullptr;
    if (!bitmap) return;
    std::vector<std::string> names = NVXPlaceCategoryNames();
    for (const auto& kind : extraKinds())
      names.emplace_back(kind.name);
    std::size_t side = bitmap->height();
    // With 36 names, a sheet 48 pixels tall must be at least 1728 wide. A narrower one is refused
    // whole, so that no name gets a cell beyond its edge.
    if (side == 0 || bitmap->width() < side * names.size()) return;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Cell i starts at x = i * side: bank, at index 2, starts at 96 when the side is 48. The
      // sheet's scale is passed on so that glyphs keep their intended size in points.
      auto cell = CGImageCreateWithImageInRect(
          bitmap, CGRectMake(static_cast<double>(i * side), 0, static_cast<double>(side),
                             static_cast<double>(side)));
      if (auto glyph =
              UIImage::imageWithCGImageScaleOrientation(cell, sheet->scale(), UIImageOrientationUp))
        cut.emplace(names[i], std::move(glyph));
    }
  });
  return cut;
}

struct BadgeGroup {
  uint32_t rgb;
  std::vector<const char*> categories;
};

// Of the 32 categories only establishment is in no group; it takes the grey at the end of
// NVXPlaceCategoryBadgeColor, as would a new category not added here.
const std::vector<BadgeGroup>& badgeGroups() {
  static const std::vector<BadgeGroup> groups = {
      {0xE8710A, {"bar", "cafe", "restaurant"}},
      {0x8E44AD, {"atm", "bank", "grocery_or_supermarket", "store"}},
      {0x2F6FDE,
       {"airport", "bus_station", "gas_station", "parking", "subway_station", "train_station",
        "transit_station"}},
      {0xD6336C, {"lodging"}},
      {0x2E9D57, {"campground", "cemetery", "park"}},
      {0xD93025, {"hospital"}},
      {0x7A5C3E, {"church", "hindu_temple", "mosque", "place_of_worship", "synagogue"}},
      {0x12899B, {"library", "movie_theater", "museum", "school"}},
      {0x4E5D6C, {"city_hall", "police", "post_office"}},
      {0x5B6F86, {"locality", "country"}},
      {0xC5483B, {"street_address"}},
      {0x5E8C3A, {"natural_feature"}},
  };
  return groups;
}

// The badge colour as given in the light appearance; a little lighter in the dark one, where a
// badge sits on black, as the platform's own colours are.
UIColor badgeColorWithRGB(uint32_t rgb) {
  constexpr double kDarkLift = 0.12;
  // The mask keeps the low byte, so the caller shifts the wanted channel down. The lift moves it
  // that share of the way to white: 0xE8 is 0.910 and becomes about 0.921 at 0.12.
  auto component = [](uint32_t value, double lift) {
    double c = (value & 0xFF) / 255.0;
    return c + (1 - c) * lift;
  };
  auto color = [&](double lift) {
    return UIColor::colorWithRedGreenBlueAlpha(component(rgb >> 16, lift),
                                               component(rgb >> 8, lift), component(rgb, lift), 1);
  };
  return UIColor::colorWithLightDark(color(0), color(kDarkLift));
}

}  // namespace

std::string NVXPlaceIconCategoryForPlace(const std::shared_ptr<NVXPlace>& place) {
  if (place) {
    for (const auto& type : place->types()) {
      // The first type that matches wins, so the result relies on types running from specific to
      // broad: establishment is itself a category name and would end the search if it came early.
      // {"sublocality", "political"} gives locality.
      if (NVXIsPlaceCategoryName(type)) return type;
      if (const char* kind = extraKindForType(type)) return kind;
    }
  }
  return kFallbackCategory;
}

std::shared_ptr<UIImage> NVXPlaceCategoryGlyph(const std::string& category) {
  const auto& cut = glyphs();
  auto found = cut.find(category);
  return found == cut.end() ? nullptr : found->second;
}

UIColor NVXPlaceCategoryBadgeColor(const std::string& category) {
  for (const auto& group : badgeGroups()) {
    for (const char* member : group.categories) {
      if (category == member) return badgeColorWithRGB(group.rgb);
    }
  }
  // Unknown names end here too, so a badge has a colour even where NVXPlaceCategoryGlyph returns
  // nullptr.
  return badgeColorWithRGB(0x80868B);
}
