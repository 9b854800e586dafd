/*
 * Cuts sheets of category icons into slices and checks which pixel columns each slice got, then
 * checks which icon a place is given. The made-up sheets write the column number and a tag into
 * the pixels, so reading the corner pixel of a cut icon tells its sheet and its starting column.
 * Two tests build a helper from such sheets; the last one uses the shared helper with the bundle's
 * sheets and compares the icons chosen for places with the entries of its dictionaries.
 */
#include "placepicker/resources/NVXPlaceIconHelper.h"

#include <gtest/gtest.h>

#include "platform/graphics/CGImage.h"

namespace {

// A sheet whose every pixel column holds its own index in the red channel (and the sheet's tag
// in green), so a cut icon tells which columns it came from.
std::shared_ptr<UIImage> columnSheet(std::size_t width, std::size_t height, uint8_t tag,
                                     double scale) {
  // Four bytes a pixel, rows stored one after another without padding, which is what the index
  // below relies on.
  std::vector<uint8_t> rgba(width * height * 4);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(y * width + x) * 4];
      // One byte ends at 255 but a sheet here is up to 1920 wide, so blue carries the number of
      // full 256s. Column 1860 is 7 * 256 + 68: red 68, blue 7.
      p[0] = static_cast<uint8_t>(x % 256);
      p[1] = tag;
      p[2] = static_cast<uint8_t>(x / 256);
      p[3] = 255;
    }
  }
  return UIImage::imageWithCGImageScaleOrientation(CGImage::createWithRGBA(width, height, rgba),
                                                   scale, UIImageOrientationUp);
}

// Red is the top byte of the packed pixel and blue the third, so this undoes the split made in
// columnSheet. Rows are alike, so the corner pixel is enough.
std::size_t firstColumn(const std::shared_ptr<UIImage>& icon) {
  uint32_t p = icon->CGImage()->pixelAt(0, 0);
  return ((p >> 24) & 0xFF) + 256 * ((p >> 8) & 0xFF);
}

uint8_t tag(const std::shared_ptr<UIImage>& icon) {
  return (icon->CGImage()->pixelAt(0, 0) >> 16) & 0xFF;
}

// Only the types vary between these places, so a different icon can come from nothing else.
std::shared_ptr<NVXPlace> placeWithTypes(std::vector<std::string> types) {
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      "id", "name", std::nullopt, {0, 0}, std::move(types), {});
}

TEST(NVXPlaceIconHelper, ASheetOf32TimesNPixelsGivesSlicesNPixelsWide) {
  // The two sheets differ in width, height, tag and scale, so a slice measured with the other
  // sheet's numbers would fail below: 1920 / 32 gives 60 pixels for red, 960 / 32 gives 30 for
  // white.
  auto helper = NVXPlaceIconHelper::initWithRedIconSheetWhiteIconSheet(
      columnSheet(32 * 60, 88, 1, 2), columnSheet(32 * 30, 30, 2, 1));
  const auto& red = *helper->categoryToRedIcon();
  const auto& white = *helper->categoryToWhiteIcon();
  ASSERT_EQ(red.size(), 32u);
  ASSERT_EQ(white.size(), 32u);
  // The position in categoryNames is the position in the sheet: the name at index 3 starts at
  // column 180 in red and at 90 in white.
  for (std::size_t i = 0; i < categoryNames.size(); ++i) {
    const auto& icon = red.at(categoryNames[i]);
    EXPECT_EQ(icon->CGImage()->width(), 60u) << categoryNames[i];
    EXPECT_EQ(firstColumn(icon), 60 * i);
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size(), CGSizeMake(30, 44)) << "points are pixels over the sheet's scale";
    // The white icon of the same category comes from the same position of its own sheet.
    EXPECT_EQ(firstColumn(white.at(categoryNames[i])), 30 * i);
    EXPECT_EQ(tag(white.at(categoryNames[i])), 2);
  }
  EXPECT_EQ(tag(red.at("airport")), 1);
  // The last icon ends at the sheet's right edge.
  const auto& last = red.at("transit_station");
  EXPECT_EQ(firstColumn(last) + last->CGImage()->width(), 32u * 60);
}

TEST(NVXPlaceIconHelper, AWidthThatIsNotAMultipleOf32RoundsEachSliceOutward) {
  // 100 / 32 = 3.125 pixels a slice: slice 1 covers 3.125 to 6.25, so pixels 3 to 6.
  auto helper =
      NVXPlaceIconHelper::initWithRedIconSheetWhiteIconSheet(columnSheet(100, 10, 1, 1), nullptr);
  const auto& red = *helper->categoryToRedIcon();
  EXPECT_EQ(firstColumn(red.at("atm")), 3u);
  EXPECT_EQ(red.at("atm")->CGImage()->width(), 4u);
  // Slice 2 runs from 6.25 to 9.375 and its start is rounded down to 6, the column where slice 1
  // also ends.
  EXPECT_EQ(firstColumn(red.at("bank")), 6u) << "neighbours share a column";
  EXPECT_EQ(firstColumn(red.at("airport")), 0u);
  // Slice 0 ends at 3.125, rounded up to 4, so it takes columns 0 to 3.
  EXPECT_EQ(red.at("airport")->CGImage()->width(), 4u);
  const auto& last = red.at("transit_station");
  // Slice 31 starts at 96.875, so at column 96, and must stop at 100: rounding outward may not run
  // past the sheet.
  EXPECT_EQ(firstColumn(last) + last->CGImage()->width(), 100u);
  EXPECT_TRUE(helper->categoryToWhiteIcon()->empty()) << "a missing sheet gives no icons";
}

TEST(NVXPlaceIconHelper, ThePlacesOwnOrderDecidesThenEstablishment) {
  auto helper = NVXPlaceIconHelper::sharedInstance();
  ASSERT_EQ(helper, NVXPlaceIconHelper::sharedInstance());
  const auto& white = *helper->categoryToWhiteIcon();
  ASSERT_EQ(white.size(), 32u) << "the bundle's sheets were found and cut";
  struct Case {
    std::vector<std::string> types;
    const char* expected;
  };
  // The first type with an icon of its own wins, and types without one are passed over. Names are
  // matched by exact case, so "Cafe" finds nothing and falls through to the establishment icon.
  const Case cases[] = {
      {{"cafe", "restaurant"}, "cafe"},
      {{"restaurant", "cafe"}, "restaurant"},
      {{"point_of_interest", "restaurant"}, "restaurant"},
      {{}, "establishment"},
      {{"Cafe", "RESTAURANT"}, "establishment"},
      {{"food", "point_of_interest"}, "establishment"},
  };
  for (const auto& c : cases) {
    auto place = placeWithTypes(c.types);
    // These are pointer comparisons: the function has to hand out the very icon held in the
    // dictionary, not an equal copy.
    EXPECT_EQ(NVXWhiteIconForPlace(place), white.at(c.expected)) << c.expected;
    EXPECT_EQ(NVXRedIconForPlace(place), helper->categoryToRedIcon()->at(c.expected));
  }
  EXPECT_EQ(NVXWhiteIconForPlace(nullptr), white.at("establishment"));
}

}  // namespace
