#include "tools/places/NVXCountryNames.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

const std::string& NVXCountryNames::englishNameForCode(const std::string& code) {
  auto found = names_.find(code);
  if (found != names_.end()) return found->second;
  icu::UnicodeString display;
  icu::Locale("", code.c_str()).getDisplayCountry(icu::Locale::getEnglish(), display);
  std::string name;
  display.toUTF8String(name);
  // ICU answers an unknown region with its code.
  if (name.empty()) name = code;
  return names_.emplace(code, std::move(name)).first->second;
}
