#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "placepicker/outside/Maps.h"
#include "placepicker/outside/Places.h"
#include "platform/foundation/NSObject.h"

// What an application may set beside the viewport and the search type. Every field left empty
// keeps the device's own choice.
struct NVXPlacePickerSettings {
  // The language of the picker's texts and of the places' localized texts (country names in
  // addresses), as a language tag ("de", "pt-BR"); empty: the device's languages. A language
  // the picker has no texts for shows them in English; one that is no language tag (a '/' or
  // '.' in it, say) is logged and left out.
  std::string language{};
  // What supplies the device location the map follows; null: NVXLocationSource::sharedSource().
  std::shared_ptr<NVXLocationSource> locationSource{};
  // What answers the picker's searches (the embedded database at a path, an in-memory set, a
  // network service, a test's script); null: the backend of NVXPlacesClient::sharedClient().
  std::shared_ptr<NVXPlacesBackend> placesBackend{};
  // Shorthand for placesBackend: the embedded places database at this path. A missing or
  // broken file makes the searches fail with the database's error, never fall back to
  // another. Giving both this and placesBackend is refused.
  std::string placesDatabasePath{};
};

// What an application asks of the picker: the map area to start on (empty: the user's
// location), whether to offer a text search (searchType 0: no search button; any other
// value: a search button), and the settings above. Immutable; the viewport is kept as given,
// neither copied nor checked (each front end checks it). There is no construction without
// arguments.
class NVXPlacePickerConfig final : public NSObject {
 public:
  static std::shared_ptr<NVXPlacePickerConfig> initWithViewportSearchType(
      std::shared_ptr<NVXCoordinateBounds> viewport, int64_t searchType);
  // The same with search type 1.
  static std::shared_ptr<NVXPlacePickerConfig> initWithViewport(
      std::shared_ptr<NVXCoordinateBounds> viewport);
  // With settings. Raises NSException "NSInvalidArgumentException" when both a places backend
  // and a database path are given.
  static std::shared_ptr<NVXPlacePickerConfig> initWithViewportSearchTypeSettings(
      std::shared_ptr<NVXCoordinateBounds> viewport, int64_t searchType,
      NVXPlacePickerSettings settings);

  const std::shared_ptr<NVXCoordinateBounds>& viewport() const { return viewport_; }
  int64_t searchType() const { return searchType_; }
  // Empty for the device's languages.
  const std::string& language() const { return language_; }
  // Never null: the shared source unless one was set.
  std::shared_ptr<NVXLocationSource> locationSource() const;
  // The backend set (or made for the database path); null when none was.
  const std::shared_ptr<NVXPlacesBackend>& placesBackend() const { return placesBackend_; }
  // The client the picker asks: one of its own for a backend that was set, else the shared
  // client (as it is at the time of the call).
  std::shared_ptr<NVXPlacesClient> placesClient() const;

 private:
  NVXPlacePickerConfig(std::shared_ptr<NVXCoordinateBounds> viewport, int64_t searchType)
      : viewport_(std::move(viewport)), searchType_(searchType) {}

  const std::shared_ptr<NVXCoordinateBounds> viewport_;
  const int64_t searchType_;
  std::string language_;
  std::shared_ptr<NVXLocationSource> locationSource_;
  std::shared_ptr<NVXPlacesBackend> placesBackend_;
  std::shared_ptr<NVXPlacesClient> placesClient_;
};
