#include "sdk/places/NVXSearchHighlight.h"

#include <gtest/gtest.h>

namespace {

// The name with its highlighted stretches in brackets.
std::string marked(const std::string& name, const std::string& query) {
  auto text = NVXHighlightedName(name, query, UIFont::systemFontOfSize(16));
  std::string out;
  for (const auto& run : text->runs()) {
    std::string piece = text->substringWithRange(run.range);
    out += run.attributes.font && run.attributes.font->bold ? "[" + piece + "]" : piece;
  }
  return out;
}

TEST(NVXSearchHighlight, MarksEachQueryWordWhereANameOrWordStartsWithIt) {
  struct Case {
    const char* name;
    const char* query;
    const char* expected;
  };
  const Case cases[] = {
      {"Winterthur", "Winterthur", "[Winterthur]"},
      {"Stadt Winterthur (Kreis 1)", "wint", "Stadt [Wint]erthur (Kreis 1)"},
      {"Zürich HB", "zur hb", "[Zür]ich [HB]"},  // accents and case aside
      {"ZÜRICH", "zü", "[ZÜ]RICH"},
      {"Straße 1", "strass", "[Straß]e 1"},         // ß folds to ss, marked whole
      {"Grossmünster", "münster", "Grossmünster"},  // not at a word's start
      {"Genève", "Genf", "Genève"},                 // found by another name
      {"Café Sprüngli", "   ", "Café Sprüngli"},
      {"東京駅", "東京", "[東京]駅"},
      {"Hotel Hof", "ho", "[Ho]tel [Ho]f"},
      {"St. Gallen", "st gal", "[St]. [Gal]len"},
      {"Hauptbahnhof", "hauptbahnhof zürich", "[Hauptbahnhof]"},
      {"Ab", "abc", "Ab"},  // longer than the name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.query);
    EXPECT_EQ(marked(c.name, c.query), c.expected);
  }
}

TEST(NVXSearchHighlight, RangesAreUTF16AndMerged) {
  // An emoji is two UTF-16 units; overlapping words make one range.
  EXPECT_EQ(NVXSearchHighlightRanges("🍕 Pizza", "pi"), (std::vector<NSRange>{NSMakeRange(3, 2)}));
  EXPECT_EQ(NVXSearchHighlightRanges("Bahnhof", "bahn bahnhof"),
            (std::vector<NSRange>{NSMakeRange(0, 7)}));
  EXPECT_TRUE(NVXSearchHighlightRanges("", "a").empty());
  EXPECT_TRUE(NVXSearchHighlightRanges("bad \xff bytes", "\xfe").empty());
}

}  // namespace
