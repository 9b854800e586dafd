#pragma once

#include <map>
#include <string>
#include <vector>

// Country names by ISO 3166-1 alpha-2 code in many languages, from the npm package
// i18n-iso-countries (langs/<language>.json: {"locale": "de", "countries": {"CH": "Schweiz",
// "US": ["Vereinigte Staaten von Amerika", "Vereinigte Staaten", "USA"], ...}}). Where a
// language gives several names, the one shown is the first without a comma, or a later one
// it starts with ("Vereinigte Staaten" before "Vereinigte Staaten von Amerika"); English names
// missing from the package come from ICU's locale data.
class NVXCountryNames {
 public:
  // Reads every langs/*.json of the package folder; false with the reason when none is
  // readable.
  bool readPackageFolderError(const std::string& folder, std::string* error);

  // The English name, or the code itself when nothing knows it.
  const std::string& englishNameForCode(const std::string& code);
  // The code of a country by any of its English names as the package spells them (OpenFlights
  // writes "United States", "South Korea"), case ignored; empty when none matches.
  std::string codeForEnglishName(const std::string& name) const;
  // language -> code -> name.
  const std::map<std::string, std::map<std::string, std::string>>& namesByLanguage() const {
    return names_;
  }

  // The name to show of a language's list of names for one country.
  static std::string displayNameOf(const std::vector<std::string>& names);

 private:
  std::map<std::string, std::map<std::string, std::string>> names_;
  std::map<std::string, std::string> codesByEnglishName_;
  std::map<std::string, std::string> icuNames_;
};
