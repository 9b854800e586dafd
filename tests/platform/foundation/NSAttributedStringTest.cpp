/*
 * Checks how attributed strings count and divide their text: ranges are in UTF-16 units, adding
 * attributes splits runs at the ends of the range, and appending joins neighbours with equal
 * attributes.
 */
#include "platform/foundation/NSAttributedString.h"

#include <gtest/gtest.h>

TEST(NSAttributedString, LengthCountsUTF16UnitsAndRangesFollowThem) {
  // "Zü" is 3 bytes, 2 units; the emoji is 4 bytes, 2 units.
  auto text = NSMutableAttributedString::initWithString("Z\u00fcrich \U0001F600!");
  // Six units for the name, one for the space, two for the emoji's surrogate pair and one for the
  // mark make 10, so the emoji starts at 7.
  EXPECT_EQ(text->length(), 10u);
  EXPECT_EQ(text->substringWithRange(NSMakeRange(0, 6)), "Z\u00fcrich");
  EXPECT_EQ(text->substringWithRange(NSMakeRange(7, 2)), "\U0001F600");
}

TEST(NSAttributedString, AddAttributesKeepsOthersAndSplitsRuns) {
  NSTextAttributes link;
  link.link = "https://example.org";
  auto text = NSMutableAttributedString::initWithString("see the map data");
  text->addAttributesRange(link, NSMakeRange(8, 3));
  NSTextAttributes font;
  font.font = UIFont::systemFontOfSize(12);
  text->addAttributesRange(font, NSMakeRange(0, text->length()));

  // The font covers all 16 units and the link only 8 to 10, which leaves runs at 0 to 7, 8 to 10
  // and 11 to 15.
  ASSERT_EQ(text->runs().size(), 3u);
  NSRange range;
  auto middle = text->attributesAtIndexEffectiveRange(9, &range);
  EXPECT_EQ(range, NSMakeRange(8, 3));
  EXPECT_EQ(middle.link, "https://example.org");
  EXPECT_EQ(middle.font, UIFont::systemFontOfSize(12));
  auto start = text->attributesAtIndexEffectiveRange(0, &range);
  EXPECT_FALSE(start.link.has_value());
  EXPECT_EQ(start.font, UIFont::systemFontOfSize(12));
  EXPECT_EQ(range, NSMakeRange(0, 8));

  // Out of range and oversized ranges are clamped, not trusted.
  text->addAttributesRange(font, NSMakeRange(100, 5));
  EXPECT_TRUE(text->attributesAtIndexEffectiveRange(100).empty());
  auto copy = text->mutableCopy();
  EXPECT_TRUE(copy->isEqualToAttributedString(*text));
}

TEST(NSAttributedString, AppendingMergesOnlyEqualNeighbours) {
  NSTextAttributes bold;
  bold.font = UIFont::boldSystemFontOfSize(12);
  auto text = NSMutableAttributedString::initWithString("a");
  text->appendStringAttributes("b", {});
  text->appendStringAttributes("c", bold);
  text->appendAttributedString(*NSAttributedString::initWithStringAttributes("d", bold));
  text->appendAttributedString(*NSAttributedString::initWithString(""));
  EXPECT_EQ(text->string(), "abcd");
  // "a" and "b" have no attributes and share a run, "c" and "d" share the bold one, and the empty
  // string adds none.
  ASSERT_EQ(text->runs().size(), 2u);
  EXPECT_EQ(text->runs()[0].range, NSMakeRange(0, 2));
  EXPECT_EQ(text->runs()[1].range, NSMakeRange(2, 2));
  EXPECT_EQ(text->runs()[1].attributes.font, UIFont::boldSystemFontOfSize(12));
}
