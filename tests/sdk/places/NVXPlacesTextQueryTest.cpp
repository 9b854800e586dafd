/*
 * Checks how typed text becomes an FTS5 prefix query: it is folded to plain lower-case words, cut
 * to a fixed number of words and characters, and put in quotes so that nothing in it acts as query
 * syntax.
 */
#include "sdk/places/NVXPlacesTextQuery.h"

#include <gtest/gtest.h>

TEST(NVXPlacesTextQueryTest, TheTextIsFoldedQuotedAndOnlyEverWords) {
  struct Case {
    std::string text;
    const char* phrase;
  };
  // The star after the closing quote makes the last word a prefix. A doubled quote is FTS5's
  // escape for a quote inside a string, so OR stays an ordinary word. Text without any word gives
  // an empty query.
  for (const Case& c : {
           Case{"Zürich", "\"zurich\"*"},
           Case{"  new   yo ", "\"new yo\"*"},
           Case{"a\" OR \"b", "\"a\"\" or \"\"b\"*"},
           Case{"-kloten*", "\"kloten\"*"},
           Case{"東京", "\"東京\"*"},
           Case{"\"", ""},
           Case{"", ""},
       })
    EXPECT_EQ(NVXFTS5PrefixQueryForText(c.text), c.phrase) << c.text;
}

TEST(NVXPlacesTextQueryTest, LongTextIsCutToTheFirstWordsAndCharacters) {
  std::string manyWords;
  for (int i = 0; i < 50000; ++i) manyWords += "w" + std::to_string(i) + " ";
  auto words = NVXPlacesTextQuery::fromText(manyWords);
  ASSERT_EQ(words.words.size(), kNVXMaxSearchTextWords);
  EXPECT_EQ(words.words.front(), "w0");
  EXPECT_EQ(words.folded, "w0 w1 w2 w3 w4 w5 w6 w7");

  auto oneWord = NVXPlacesTextQuery::fromText(std::string(1 << 20, 'z'));
  ASSERT_EQ(oneWord.words.size(), 1u);
  EXPECT_EQ(oneWord.folded, std::string(kNVXMaxSearchTextCharacters, 'z'));

  // Characters, not bytes: a cut never splits a letter.
  std::string accents;
  // This letter takes three bytes in UTF-8, hence three times the character limit below.
  for (int i = 0; i < 1000; ++i) accents += "東";
  EXPECT_EQ(NVXPlacesTextQuery::fromText(accents).folded.size(), 3 * kNVXMaxSearchTextCharacters);

  // Blanks before the words cost nothing and lose nothing.
  auto late = NVXPlacesTextQuery::fromText(std::string(100000, ' ') + "Zürich");
  EXPECT_EQ(late.folded, "zurich");
}
