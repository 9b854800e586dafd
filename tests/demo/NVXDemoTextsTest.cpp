/*
 * Checks the demo's texts in several languages and the platform's choice of language beneath them.
 * A language with texts gives an empty problem string, any other a sentence naming the fallback
 * and the choices.
 */
#include "demo/NVXDemoTexts.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSBundle.h"

namespace {

TEST(DemoTexts, AnUnknownLanguageIsReportedWithTheOnesThereAre) {
  // A region after '-' or '_' does no harm: de-CH and fr_CA pass on the strength of de and fr.
  for (const char* known : {"en", "de", "de-CH", "fr_CA", "ja"}) {
    SCOPED_TRACE(known);
    EXPECT_EQ(NVXDemoLanguageProblem(known), "");
  }
  EXPECT_EQ(NVXDemoLanguageProblem("pt-BR"),
            "--language pt-BR: the picker has no texts in that language, so they show in en "
            "(it has de, en, es, fr, ja)");
}

TEST(DemoTexts, TheWindowTitleIsInTheUsersLanguage) {
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"de"});
  EXPECT_EQ(NVXDemoLocalizedString("Place Picker Demo"), "Ortsauswahl – Demo");
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"ja"});
  EXPECT_EQ(NVXDemoLocalizedString("Place Picker Demo"), "場所の選択 – デモ");
  // The override is static and would outlast this test, so it is cleared for those that follow.
  NSBundle::setPreferredLanguagesOverride(std::nullopt);
}

// The platform's choice among a bundle's languages, which the report rests on.
TEST(DemoTexts, ThePreferredLocalizationFollowsThePreferences) {
  const std::vector<std::string> bundle = {"de", "en", "fr"};
  struct Case {
    std::vector<std::string> preferences;
    const char* chosen;
  };
  const Case cases[] = {{{"fr"}, "fr"}, {{"de-AT"}, "de"}, {{"it", "fr"}, "fr"},
                        {{"it"}, "en"}, {{}, "en"},        {{"fr-CA", "de"}, "fr"}};
  for (const Case& c : cases) {
    EXPECT_EQ(NSBundle::preferredLocalizationFromArrayForPreferences(bundle, c.preferences),
              c.chosen);
  }
  // Without a match and without en to fall back on, the first entry wins.
  EXPECT_EQ(NSBundle::preferredLocalizationFromArrayForPreferences({"ja", "ko"}, {"it"}), "ja");
  EXPECT_EQ(NSBundle::preferredLocalizationFromArrayForPreferences({}, {"it"}), std::nullopt);
}

}  // namespace
