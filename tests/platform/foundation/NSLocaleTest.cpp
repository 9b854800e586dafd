/*
 * Looks up country and language names by code and expects them in the language of the locale
 * asked, or an empty optional when a code has no name. The current locale follows the preferred
 * languages, which the test overrides for a moment.
 */
#include "platform/foundation/NSLocale.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSBundle.h"

namespace {

TEST(NSLocale, CountryAndLanguageNamesInTheLocalesLanguage) {
  struct Case {
    const char* locale;
    const char* switzerland;
    const char* german;
  };
  const Case cases[] = {{"en", "Switzerland", "German"}, {"de", "Schweiz", "Deutsch"},
                        {"fr", "Suisse", "allemand"},    {"es", "Suiza", "alemán"},
                        {"ja", "スイス", "ドイツ語"},    {"de-CH", "Schweiz", "Deutsch"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    auto locale = NSLocale::localeWithLocaleIdentifier(c.locale);
    EXPECT_EQ(locale->localizedStringForCountryCode("CH"), c.switzerland);
    EXPECT_EQ(locale->localizedStringForCountryCode("ch"), c.switzerland);
    EXPECT_EQ(locale->localizedStringForLanguageCode("de"), c.german);
  }
  auto english = NSLocale::localeWithLocaleIdentifier("en");
  EXPECT_EQ(english->localizedStringForCountryCode("XK"), "Kosovo");
  // QQ has the right shape but no name; the others are malformed. None may be echoed back as a
  // name.
  for (const char* bad : {"", "C", "QQ", "CHE", "../", "12"})
    EXPECT_EQ(english->localizedStringForCountryCode(bad), std::nullopt) << bad;
  EXPECT_EQ(english->localizedStringForLanguageCode("zz"), std::nullopt);

  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"ja"});
  EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), "ja");
  // Set through a static call, the override would outlast this test if not cleared.
  NSBundle::setPreferredLanguagesOverride(std::nullopt);
}

}  // namespace
