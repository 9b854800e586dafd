// The places library's row: its category glyphs and colours, and its address lines.
#include <gtest/gtest.h>

#include <set>

#include "sdk/places/NVXPlace.h"
#include "sdk/places/NVXPlaceCategories.h"
#include "sdk/places/NVXPlaceCategoryIcons.h"
#include "sdk/places/NVXPlaceTableViewCell.h"
#include "tests/support/PlatformTestCase.h"

namespace {

std::shared_ptr<NVXPlace> withTypes(std::vector<std::string> types) {
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      "id", "Name", std::nullopt, {1, 2}, std::move(types), {});
}

TEST(NVXPlaceCategoryIcons, ThePlacesFirstTypeWithAGlyphDecides) {
  struct Case {
    std::vector<std::string> types;
    const char* category;
  };
  const Case cases[] = {
      {{"cafe", "restaurant"}, "cafe"},
      {{"food", "restaurant", "establishment"}, "restaurant"},
      {{"locality", "political"}, "locality"},
      {{"political", "cafe"}, "locality"},
      {{"route"}, "street_address"},
      {{"natural_feature"}, "natural_feature"},
      {{"country", "political"}, "country"},
      {{"Cafe"}, "establishment"},
      {{}, "establishment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    EXPECT_EQ(NVXPlaceIconCategoryForPlace(withTypes(c.types)), c.category);
  }
  EXPECT_EQ(NVXPlaceIconCategoryForPlace(nullptr), "establishment");
}

// Every category and kind has its own cell of the sheet, cut square at the sheet's scale.
TEST(NVXPlaceCategoryIcons, EveryCategoryHasAGlyphOfItsOwn) {
  std::vector<std::string> names = NVXPlaceCategoryNames();
  for (const char* kind : {"locality", "street_address", "natural_feature", "country"})
    names.emplace_back(kind);
  std::set<const CGImage*> bitmaps;
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    auto glyph = NVXPlaceCategoryGlyph(name);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->size(), CGSizeMake(32, 32));
    bitmaps.insert(glyph->CGImage().get());
    // The glyph's own pixels are white, somewhere in the cell.
    const auto& image = *glyph->CGImage();
    bool inked = false;
    for (std::size_t i = 0; i < image.width() * image.height() && !inked; ++i)
      inked = image.data()[i * 4 + 3] > 200 && image.data()[i * 4] > 200;
    EXPECT_TRUE(inked);
  }
  EXPECT_EQ(bitmaps.size(), names.size());
  EXPECT_EQ(NVXPlaceCategoryGlyph("point_of_interest"), nullptr);

  // Kinds of place share a colour; other establishments are grey.
  EXPECT_EQ(NVXPlaceCategoryBadgeColor("cafe"), NVXPlaceCategoryBadgeColor("bar"));
  EXPECT_NE(NVXPlaceCategoryBadgeColor("cafe"), NVXPlaceCategoryBadgeColor("train_station"));
  EXPECT_EQ(NVXPlaceCategoryBadgeColor("establishment"), NVXPlaceCategoryBadgeColor("unknown"));
  // On black a badge is a little lighter, the same hue.
  auto light = UITraitCollection::traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyleLight);
  auto dark = UITraitCollection::traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyleDark);
  for (const char* category : {"cafe", "train_station", "park", "establishment"}) {
    SCOPED_TRACE(category);
    UIColor onWhite = NVXPlaceCategoryBadgeColor(category).resolvedColorWithTraitCollection(light);
    UIColor onBlack = NVXPlaceCategoryBadgeColor(category).resolvedColorWithTraitCollection(dark);
    EXPECT_GT(onBlack.red, onWhite.red);
    EXPECT_GT(onBlack.green, onWhite.green);
    EXPECT_GT(onBlack.blue, onWhite.blue);
    EXPECT_LT(onBlack.red + onBlack.green + onBlack.blue,
              onWhite.red + onWhite.green + onWhite.blue + 0.5);
  }
}

class PlaceRows : public PlatformTestCase {};

// An address too long for its line takes a second one; a short one, or none, keeps the row's
// texts in one block in the middle.
TEST_F(PlaceRows, ALongAddressTakesASecondLineInsteadOfBeingCut) {
  auto cell = NVXPlaceTableViewCell::initWithReuseIdentifier("row");
  cell->setFrame(CGRectMake(0, 0, 390, NVXPlaceTableViewCell::kRowHeight));
  cell->primaryTextLabel()->setText("Zürich HB");
  struct Case {
    const char* address;
    int lines;
  };
  const Case cases[] = {
      {"Bahnhofplatz, 8001 Zürich", 1},
      {"Stadt Winterthur (Kreis 1) / Neuwiesen, Zurich, Switzerland", 2},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    cell->secondaryTextLabel()->setText(c.address);
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    auto secondary = cell->secondaryTextLabel();
    CGRect name = cell->primaryTextLabel()->frame();
    CGRect address = secondary->frame();
    EXPECT_EQ(secondary->isHidden(), c.lines == 0);
    double line = secondary->font().lineHeight();
    if (c.lines > 0) {
      EXPECT_EQ(secondary->numberOfLines(), c.lines);
      EXPECT_DOUBLE_EQ(address.size.height, c.lines * line);
    }
    double top = name.origin.y;
    double bottom = c.lines == 0 ? CGRectGetMaxY(name) : CGRectGetMaxY(address);
    EXPECT_NEAR(top, NVXPlaceTableViewCell::kRowHeight - bottom, 1) << "centred in the row";
  }
}

}  // namespace
