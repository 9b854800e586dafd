#include "sdk/places/NVXSearchText.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSUnicode.h"

// The quick fold gives what the full rules give, for every Latin character in every position
// and for text it hands to the full rules.
TEST(NVXSearchTextTest, TheQuickFoldEqualsTheFullRules) {
  for (char32_t c = 1; c < 0x370; ++c) {
    std::string letter;
    NSUnicodeAppendUTF8(letter, c);
    for (const std::string& text :
         {letter, "a" + letter + "B", "  " + letter + " \t x ", letter + letter + "\xC3\x9C"})
      ASSERT_EQ(NVXSearchTextFolded(text), NVXSearchText::fromText(text).folded)
          << "U+" << std::hex << uint32_t(c);
  }
  for (const char* text : {"Zürich (Kreis 1) / Rathaus", "Ærøskøbing", "Łódź", "İstanbul",
                           "Straße", "e\xCC\x81" "cole", "東京", "Ｔｏｋｙｏ", "a\xFF" "b", "",
                           "  ", "São\u00A0Paulo", "Genève\u2003Airport"})
    EXPECT_EQ(NVXSearchTextFolded(text), NVXSearchText::fromText(text).folded) << text;
}
