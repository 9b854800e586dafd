#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "render/NVXPlaceDot.h"

class NVXPlacesAreaQuery;
class NVXPlacesBackend;

// The base map's place dots in the demo: the places of the database the picker answers from,
// the most prominent of each area the map asks about (NVXPlacesAreaQuery: cities by
// population, then airports, then a user's places).
//
// With another backend there are no dots: the sample places of central Zurich are few, and
// the picker already shows each of them as a marker.
class NVXDemoPlaceDots {
 public:
  using Sink = std::function<void(const std::string& line)>;

  // The most places asked for one area. The map asks for about four screens at once (half a
  // screen more on every side), so about a quarter of them fall on the screen: enough to
  // fill a city's map at the picker's zooms, few enough that a region's stays legible.
  static constexpr std::size_t kPlacesPerArea = 160;

  // An area query on the backend's database file when the backend is the embedded database;
  // null for any other backend, or (after telling `log` why) a file that cannot be opened.
  static std::shared_ptr<NVXPlacesAreaQuery> areaQueryForBackend(
      const std::shared_ptr<NVXPlacesBackend>& backend, const Sink& log);

  // The renderer's provider over the query; an empty provider for none.
  static NVXPlaceDotProvider providerForAreaQuery(std::shared_ptr<NVXPlacesAreaQuery> query);

  NVXDemoPlaceDots() = delete;
};
