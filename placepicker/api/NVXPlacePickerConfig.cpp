/*
 * Builds the picker's configuration and settles its defaults. Settings are checked and moved in
 * once, at creation, while a location source or places client that was not set is looked up in the
 * shared ones at each call, so a later change of those is seen.
 */
#include "placepicker/api/NVXPlacePickerConfig.h"

#include <cctype>

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"

namespace {

// A language tag: letters first, then subtags of letters and digits after '-' or '_' ("de",
// "pt-BR", "zh_Hant_TW"), at most 35 characters. The texts are looked up in folders named after
// it, so nothing else (no '/', no '.') may pass.
bool isLanguageTag(const std::string& tag) {
  if (tag.empty() || tag.size() > 35) return false;
  // Counts the characters of the current subtag: for "pt-BR" it goes 1, 2, back to 0 at the '-',
  // then 1, 2.
  std::size_t subtag = 0;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(tag[i]);
    if (c == '-' || c == '_') {
      // Refuses an empty subtag: a separator at the start, at the end or after another one.
      if (subtag == 0 || i + 1 == tag.size()) return false;
      subtag = 0;
      continue;
    }
    bool first = i == subtag && i == 0;
    // Only the very first character must be a letter. The ASCII test comes first because the
    // character functions depend on the locale and may accept higher bytes.
    if (!(c < 0x80 && (first ? std::isalpha(c) : std::isalnum(c)))) return false;
    // A subtag has at most 8 characters; the ninth ends the check.
    if (++subtag > 8) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<NVXPlacePickerConfig> NVXPlacePickerConfig::initWithViewportSearchType(
    std::shared_ptr<NVXCoordinateBounds> viewport, int64_t searchType) {
  return std::shared_ptr<NVXPlacePickerConfig>(
      new NVXPlacePickerConfig(std::move(viewport), searchType));
}

std::shared_ptr<NVXPlacePickerConfig> NVXPlacePickerConfig::initWithViewport(
    std::shared_ptr<NVXCoordinateBounds> viewport) {
  return initWithViewportSearchType(std::move(viewport), 1);
}

std::shared_ptr<NVXPlacePickerConfig> NVXPlacePickerConfig::initWithViewportSearchTypeSettings(
    std::shared_ptr<NVXCoordinateBounds> viewport, int64_t searchType,
    NVXPlacePickerSettings settings) {
  // Checked before anything is built; it also means that the backend made from a path below never
  // replaces one that was given.
  if (settings.placesBackend && !settings.placesDatabasePath.empty()) {
    throw NSException("NSInvalidArgumentException",
                      "NVXPlacePickerSettings: give a places backend or a database path, not both");
  }
  auto config = initWithViewportSearchType(std::move(viewport), searchType);
  if (isLanguageTag(settings.language)) {
    config->language_ = std::move(settings.language);
  } else if (!settings.language.empty()) {
    NSLog("NVXPlacePickerConfig: '" + settings.language +
          "' is not a language tag; the device's languages are used");
  }
  config->locationSource_ = std::move(settings.locationSource);
  config->placesBackend_ = std::move(settings.placesBackend);
  if (!settings.placesDatabasePath.empty())
    config->placesBackend_ = NVXEmbeddedPlacesBackend::initWithDatabasePath(settings.placesDatabasePath);
  // Without a backend the client stays null, which makes placesClient() answer the shared one.
  if (config->placesBackend_)
    config->placesClient_ = NVXPlacesClient::initWithBackend(config->placesBackend_);
  return config;
}

std::shared_ptr<NVXLocationSource> NVXPlacePickerConfig::locationSource() const {
  return locationSource_ ? locationSource_ : NVXLocationSource::sharedSource();
}

std::shared_ptr<NVXPlacesClient> NVXPlacePickerConfig::placesClient() const {
  return placesClient_ ? placesClient_ : NVXPlacesClient::sharedClient();
}
