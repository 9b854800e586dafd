#pragma once

#include <cstdint>
#include <memory>

#include "placepicker/outside/Maps.h"
#include "platform/foundation/NSObject.h"

// What an application asks of the picker: the map area to start on (empty: the user's
// location) and whether to offer a text search (searchType 0: no search button; any other
// value: a search button). Immutable; the viewport is kept as given, neither copied nor
// checked (each front end checks it). There is no construction without arguments.
class NVXPlacePickerConfig final : public NSObject {
 public:
  static std::shared_ptr<NVXPlacePickerConfig> initWithViewportSearchType(
      std::shared_ptr<NVXCoordinateBounds> viewport, int64_t searchType);
  // The same with search type 1.
  static std::shared_ptr<NVXPlacePickerConfig> initWithViewport(
      std::shared_ptr<NVXCoordinateBounds> viewport);

  const std::shared_ptr<NVXCoordinateBounds>& viewport() const { return viewport_; }
  int64_t searchType() const { return searchType_; }

 private:
  NVXPlacePickerConfig(std::shared_ptr<NVXCoordinateBounds> viewport, int64_t searchType)
      : viewport_(std::move(viewport)), searchType_(searchType) {}

  const std::shared_ptr<NVXCoordinateBounds> viewport_;
  const int64_t searchType_;
};
