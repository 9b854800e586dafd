/*
 * Checks which of a country's names is picked for display: the expected one may stand first, in
 * the middle or last, a lone name is taken as it is, and an empty list gives an empty string.
 */
#include "tools/places/NVXCountryNames.h"

#include <gtest/gtest.h>

TEST(NVXCountryNamesTest, TheShownNameIsTheCommonShortForm) {
  struct Case {
    std::vector<std::string> names;
    const char* shown;
  };
  for (const Case& c : {
           Case{{"United States of America", "United States", "USA"}, "United States"},
           Case{{"Vereinigte Staaten von Amerika", "Vereinigte Staaten", "USA"},
                "Vereinigte Staaten"},
           Case{{"United Kingdom", "UK", "Great Britain"}, "United Kingdom"},
           Case{{"Taiwan, Province of China", "Taiwan"}, "Taiwan"},
           Case{{"Schweiz"}, "Schweiz"},
           Case{{}, ""},
       })
    EXPECT_EQ(NVXCountryNames::displayNameOf(c.names), c.shown);
}
