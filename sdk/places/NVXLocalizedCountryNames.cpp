/*
 * Swaps the English country name at the end of a stored address for its name in another language.
 * Loading reads both sets of names, then records the places with a known country in two parallel
 * vectors ordered by row ID; a lookup binary-searches the first and takes the country's index from
 * the second. Loading returns null both when there is nothing to translate and when a read fails,
 * and only the status tells these apart.
 */
#include "sdk/places/NVXLocalizedCountryNames.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/foundation/NSBundle.h"
#include "sdk/places/NVXPlacesResources.h"
#include "sdk/places/NVXSQLiteDatabase.h"
#include "sdk/places/NVXSQLiteStatement.h"

namespace {

// Codes are two capital letters (the writer refuses others): "AA" is slot 0, "ZZ" slot 675.
constexpr std::size_t kCodeSlots = 26 * 26;

std::optional<std::size_t> slotOfCode(std::string_view code) {
  if (code.size() != 2 || code[0] < 'A' || code[0] > 'Z' || code[1] < 'A' || code[1] > 'Z')
    return std::nullopt;
  // "CH" gives 2 * 26 + 7 = 59.
  return std::size_t(code[0] - 'A') * 26 + std::size_t(code[1] - 'A');
}

// The database's spellings to try for a localisation: "pt_BR" gives "pt-br", then "pt".
std::vector<std::string> languageCandidates(const std::string& localization) {
  std::string language;
  for (char c : localization)
    language += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::string> candidates{language};
  std::size_t separator = language.find('-');
  // Only the part before the first separator is kept, so "zh-Hans_CN" gives "zh-hans-cn" and "zh".
  // A leading separator adds no empty candidate.
  if (separator != std::string::npos && separator > 0)
    candidates.push_back(language.substr(0, separator));
  return candidates;
}

// code -> name of one language; empty when the database has none in it.
NVXSQLiteStatus readNames(NVXSQLiteDatabase& database, const std::string& language,
                          std::vector<std::pair<std::string, std::string>>& names) {
  NVXSQLiteStatus status;
  auto statement =
      database.prepareStatement("SELECT code, name FROM country_names WHERE language = ?1", &status);
  if (!statement) return status;
  statement->bindText(1, language);
  while (statement->step())
    names.emplace_back(statement->textAt(0), statement->textAt(1));
  return statement->status();
}

}  // namespace

std::string NVXLocalizedCountryNames::languageOfBundle(const NSBundle& bundle) {
  std::vector<std::string> localizations = bundle.preferredLocalizations();
  // The fallback "en" makes loading return null, which leaves addresses in English.
  return localizations.empty() ? std::string("en") : localizations.front();
}

std::string NVXLocalizedCountryNames::placesLanguage() {
  return languageOfBundle(*NVXPlacesResources::sharedResources()->bundle());
}

std::shared_ptr<const NVXLocalizedCountryNames>
NVXLocalizedCountryNames::loadFromDatabaseLanguageStatus(NVXSQLiteDatabase& database,
                                                         const std::string& language,
                                                         NVXSQLiteStatus* status) {
  *status = NVXSQLiteStatus::success();
  std::vector<std::pair<std::string, std::string>> localized;
  std::string chosen;
  for (const auto& candidate : languageCandidates(language)) {
    // The stored addresses are English already.
    if (candidate == "en") return nullptr;
    *status = readNames(database, candidate, localized);
    if (!status->ok()) return nullptr;
    if (!localized.empty()) {
      chosen = candidate;
      break;
    }
  }
  if (localized.empty()) return nullptr;
  std::vector<std::pair<std::string, std::string>> english;
  *status = readNames(database, "en", english);
  if (!status->ok()) return nullptr;

  std::shared_ptr<NVXLocalizedCountryNames> names(new NVXLocalizedCountryNames());
  names->language_ = chosen;
  // Position in countries_ + 1 by code slot; 0 for a code the language does not name.
  std::array<uint16_t, kCodeSlots> countryOfSlot{};
  for (auto& [code, name] : localized) {
    auto slot = slotOfCode(code);
    // The first row for a code wins; later duplicates and malformed codes are skipped.
    if (!slot || countryOfSlot[*slot] != 0) continue;
    names->countries_.push_back({std::string(), std::move(name)});
    // Taken after the push, so the size is the position plus one: the first country stores 1. At
    // most 676 slots exist, so 16 bits are enough.
    countryOfSlot[*slot] = static_cast<uint16_t>(names->countries_.size());
  }
  for (auto& [code, name] : english) {
    auto slot = slotOfCode(code);
    // A country with no English row keeps an empty english, and addressWithCountry then leaves its
    // addresses alone.
    if (slot && countryOfSlot[*slot] != 0)
      names->countries_[countryOfSlot[*slot] - 1].english = std::move(name);
  }

  // The order by id is required: addressForRowID runs a binary search over rowIDs_.
  auto places = database.prepareStatement(
      "SELECT id, country_code FROM places WHERE country_code IS NOT NULL ORDER BY id", status);
  while (places && places->step()) {
    auto slot = slotOfCode(places->textAt(1));
    if (!slot || countryOfSlot[*slot] == 0) continue;
    // Both vectors grow together, so one position describes the same place in each.
    names->rowIDs_.push_back(places->int64At(0));
    names->countryOfRow_.push_back(static_cast<uint16_t>(countryOfSlot[*slot] - 1));
  }
  // When preparing failed, the status already holds that error.
  if (places) *status = places->status();
  if (!status->ok()) return nullptr;
  names->rowIDs_.shrink_to_fit();
  names->countryOfRow_.shrink_to_fit();
  return names;
}

std::optional<std::string> NVXLocalizedCountryNames::addressForRowID(
    int64_t rowID, std::optional<std::string> address) const {
  if (!address) return address;
  auto found = std::lower_bound(rowIDs_.begin(), rowIDs_.end(), rowID);
  if (found == rowIDs_.end() || *found != rowID) return address;
  const Country& country = countries_[countryOfRow_[found - rowIDs_.begin()]];
  return addressWithCountry(std::move(*address), country.english, country.localized);
}

std::string NVXLocalizedCountryNames::addressWithCountry(std::string address,
                                                         std::string_view english,
                                                         std::string_view localized) {
  // Every string ends with an empty one, so without the first test the localised name would be
  // appended to the address.
  if (english.empty() || !std::string_view(address).ends_with(english)) return address;
  std::size_t start = address.size() - english.size();
  // The name must be the whole address or follow ", ". With "Guinea" as the English name, "Port
  // Moresby, Papua New Guinea" stays as it is.
  if (start != 0 && !std::string_view(address).substr(0, start).ends_with(", ")) return address;
  address.replace(start, english.size(), localized);
  return address;
}
