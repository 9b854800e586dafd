#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSObject.h"

// A language and region setting, for names that depend on the user's language (ICU's locale
// data, Debian libicu).
class NSLocale final : public NSObject {
 public:
  // The locale of the user's first language (NSBundle::preferredLanguages()).
  static std::shared_ptr<NSLocale> currentLocale();
  // "de", "fr_CH", "pt-BR".
  static std::shared_ptr<NSLocale> localeWithLocaleIdentifier(std::string identifier);

  const std::string& localeIdentifier() const { return identifier_; }
  // The name of a country or region, by its ISO 3166-1 alpha-2 code ("CH" or "ch"), in this
  // locale's language: "Switzerland", "Schweiz", "Suisse", "Suiza", "スイス". None for a code
  // that names no region.
  std::optional<std::string> localizedStringForCountryCode(const std::string& code) const;
  // The name of a language ("de") in this locale's language: "German", "Deutsch", "ドイツ語".
  std::optional<std::string> localizedStringForLanguageCode(const std::string& code) const;

  std::string description() const override { return "NSLocale <" + identifier_ + ">"; }

 private:
  explicit NSLocale(std::string identifier) : identifier_(std::move(identifier)) {}

  std::string identifier_;
};
