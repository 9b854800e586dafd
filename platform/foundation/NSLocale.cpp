/*
 * Looks up country and language names in ICU's locale data, in the language of a given locale.
 * Each lookup checks the form of the code, asks ICU for the display name and turns an answer that
 * merely repeats the code into nullopt.
 */
#include "platform/foundation/NSLocale.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>

#include "platform/foundation/NSBundle.h"

namespace {

bool isRegionCode(const std::string& code) {
  return code.size() == 2 &&
         std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalpha(c); });
}

bool isLanguageCode(const std::string& code) {
  return (code.size() == 2 || code.size() == 3) &&
         std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalpha(c); });
}

std::string upper(std::string text) {
  for (auto& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string lower(std::string text) {
  for (auto& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// ICU gives the code back when it has no name for it.
std::optional<std::string> named(const icu::UnicodeString& name, const std::string& code) {
  std::string text;
  name.toUTF8String(text);
  // The comparison ignores case because the callers change it before asking: "xx" goes to ICU as
  // "XX" and could come back so.
  if (text.empty() || upper(text) == upper(code)) return std::nullopt;
  return text;
}

icu::Locale icuLocale(const std::string& identifier) {
  std::string name = identifier;
  // ICU's own form joins the parts with underscores: "pt-BR" becomes "pt_BR".
  std::replace(name.begin(), name.end(), '-', '_');
  return icu::Locale(name.c_str());
}

}  // namespace

std::shared_ptr<NSLocale> NSLocale::currentLocale() {
  // front() needs a non-empty list; preferredLanguages() holds at least "en" even when the user
  // has set nothing.
  return localeWithLocaleIdentifier(NSBundle::preferredLanguages().front());
}

std::shared_ptr<NSLocale> NSLocale::localeWithLocaleIdentifier(std::string identifier) {
  return std::shared_ptr<NSLocale>(new NSLocale(std::move(identifier)));
}

std::optional<std::string> NSLocale::localizedStringForCountryCode(const std::string& code) const {
  if (!isRegionCode(code)) return std::nullopt;
  // An empty language makes a locale of the region alone.
  icu::Locale region("", upper(code).c_str());
  icu::UnicodeString name;
  region.getDisplayCountry(icuLocale(identifier_), name);
  return named(name, code);
}

std::optional<std::string> NSLocale::localizedStringForLanguageCode(const std::string& code) const {
  if (!isLanguageCode(code)) return std::nullopt;
  icu::Locale language(lower(code).c_str());
  icu::UnicodeString name;
  language.getDisplayLanguage(icuLocale(identifier_), name);
  return named(name, code);
}
