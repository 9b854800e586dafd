#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/places/NVXSQLiteStatus.h"

class NSBundle;
class NVXSQLiteDatabase;

// The country at the end of a places database's addresses, in the user's language.
//
// The open-data import writes each address with the English name of its country last
// ("Zürich, Switzerland") and the country's ISO code beside it (places.country_code), and the
// names of every country in many languages (country_names). When a place's address is
// assembled, that last part is swapped for the chosen language's name ("Zürich, Schweiz",
// "Zürich, スイス"). An address that does not end in its country's English name (the importer
// left the country out because the part before it already says it, "Western Australia") and a
// place without a code (a user's own) keep their address as stored.
//
// Loaded once when a database's places are loaded: the names of one language and each place's
// country, about 10 bytes a place. Immutable, so any thread may read it.
class NVXLocalizedCountryNames final {
 public:
  // The language the places library's texts are shown in: the first localisation of its
  // resource bundle (NVXPlaces.bundle) in the user's order of languages, as the bundle looks up
  // its strings tables; "en" when the bundle localises none.
  static std::string placesLanguage();
  // The same for any bundle.
  static std::string languageOfBundle(const NSBundle& bundle);

  // The names in `language` (a localisation: "de", "fr-CH", "pt_BR"; the database's names for
  // it if it has them, else those of its base language "fr", "pt") and each place's country,
  // read in the connection's current transaction. Null without error when there is nothing to
  // swap: the language is English, or the database has no names in it (the addresses stay
  // English). Null with *status set when a query fails.
  static std::shared_ptr<const NVXLocalizedCountryNames> loadFromDatabaseLanguageStatus(
      NVXSQLiteDatabase& database, const std::string& language, NVXSQLiteStatus* status);

  // The database's language the names are in ("de").
  const std::string& language() const { return language_; }

  // The address of the place with the row ID, its country in the language.
  std::optional<std::string> addressForRowID(int64_t rowID,
                                             std::optional<std::string> address) const;

  // `address` with a last part `english` (the whole address, or after ", ") written as
  // `localized`; unchanged when it does not end so.
  static std::string addressWithCountry(std::string address, std::string_view english,
                                        std::string_view localized);

 private:
  struct Country {
    std::string english;
    std::string localized;
  };

  NVXLocalizedCountryNames() = default;

  std::string language_;
  std::vector<Country> countries_;
  // Rising row IDs of the places with a known country, and each one's position in countries_.
  std::vector<int64_t> rowIDs_;
  std::vector<uint16_t> countryOfRow_;
};
