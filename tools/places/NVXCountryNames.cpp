/*
 * Loads country names from JSON files into one map per language, then looks them up in both
 * directions. Loading comes first, since the lookups read the maps it fills. Code to English name
 * tries those maps, then a cache of ICU's answers; English name to code compares folded spellings,
 * so both sides must be folded alike.
 */
#include "tools/places/NVXCountryNames.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "sdk/places/NVXSearchText.h"

namespace fs = std::filesystem;

std::string NVXCountryNames::displayNameOf(const std::vector<std::string>& names) {
  const std::string* chosen = nullptr;
  for (const auto& name : names) {
    if (name.find(',') == std::string::npos) {
      chosen = &name;
      break;
    }
  }
  if (!chosen) return names.empty() ? std::string() : names.front();
  for (const auto& name : names) {
    // The space keeps the match to whole words: "Niger" is not taken for "Nigeria".
    bool leadingPart = name.size() < chosen->size() && chosen->starts_with(name) &&
                       (*chosen)[name.size()] == ' ';
    if (leadingPart) return name;
  }
  return *chosen;
}

bool NVXCountryNames::readPackageFolderError(const std::string& folder, std::string* error) {
  std::error_code failure;
  fs::path langs = fs::path(folder) / "langs";
  for (const auto& entry : fs::directory_iterator(langs, failure)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    // With exceptions off, broken JSON gives a value that is no object, so the next check skips
    // the file.
    nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
    if (!document.is_object() || !document.contains("locale") || !document["locale"].is_string() ||
        !document.contains("countries") || !document["countries"].is_object())
      continue;
    std::string language = document["locale"].get<std::string>();
    auto& names = names_[language];
    for (const auto& [code, value] : document["countries"].items()) {
      std::vector<std::string> list;
      if (value.is_string()) list.push_back(value.get<std::string>());
      if (value.is_array())
        for (const auto& name : value)
          if (name.is_string()) list.push_back(name.get<std::string>());
      std::string shown = displayNameOf(list);
      if (shown.empty()) continue;
      names[code] = shown;
      // Every English spelling is indexed, not just the shown one. emplace keeps the first code
      // when two countries share a spelling.
      if (language == "en")
        for (const auto& name : list)
          codesByEnglishName_.emplace(NVXSearchText::fromText(name).folded, code);
    }
  }
  if (failure || names_.empty()) {
    *error = "no country names in " + langs.string();
    return false;
  }
  return true;
}

const std::string& NVXCountryNames::englishNameForCode(const std::string& code) {
  auto& english = names_["en"];
  if (auto found = english.find(code); found != english.end()) return found->second;
  auto known = icuNames_.find(code);
  if (known != icuNames_.end()) return known->second;
  icu::UnicodeString display;
  icu::Locale("", code.c_str()).getDisplayCountry(icu::Locale::getEnglish(), display);
  std::string name;
  display.toUTF8String(name);
  // ICU answers an unknown region with its code.
  if (name.empty()) name = code;
  // The returned reference stays valid because later insertions don't move a std::map's elements.
  return icuNames_.emplace(code, std::move(name)).first->second;
}

std::string NVXCountryNames::codeForEnglishName(const std::string& name) const {
  auto found = codesByEnglishName_.find(NVXSearchText::fromText(name).folded);
  return found == codesByEnglishName_.end() ? std::string() : found->second;
}
