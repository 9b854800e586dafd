#pragma once

#include <memory>
#include <string>
#include <vector>

#include "placepicker/outside/Places.h"
#include "render/NVXPlaceDot.h"
#include "sdk/maps/NVXCoordinateBounds.h"

// What the picker's golden images show: Zürich's old town, its landmarks as the base map's
// place dots, and the places a search there answers with.
namespace PickerGoldenScene {

inline std::shared_ptr<NVXPlace> place(const std::string& id, const std::string& name,
                                       const std::string& address, double latitude,
                                       double longitude, std::vector<std::string> types,
                                       std::vector<std::string> attributions = {}) {
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      id, name, address, {latitude, longitude}, std::move(types), std::move(attributions));
}

// Landmarks of Zürich's old town as the base map's place dots.
inline std::vector<NVXPlaceDot> zurichLandmarks(const NVXCoordinateBounds&, double) {
  return {
      {{47.36970, 8.53920}, "Paradeplatz", 1}, {{47.37000, 8.54400}, "Grossmünster", 1},
      {{47.37290, 8.54100}, "Lindenhof", 2},   {{47.36972, 8.54130}, "Fraumünster", 2},
      {{47.37160, 8.54270}, "Rathaus", 3},     {{47.36670, 8.54500}, "Bellevue", 2},
      {{47.37630, 8.54800}, "ETH Zürich", 2},  {{47.37010, 8.54840}, "Kunsthaus", 3},
      {{47.37790, 8.54030}, "Zürich HB", 1},   {{47.36500, 8.54660}, "Opernhaus", 3},
  };
}

// The top row's place: the street address under the pin.
inline std::shared_ptr<NVXPlace> focusedPlace() {
  return place("focus", "Rennweg 35", "Rennweg 35, 8001 Zürich", 47.37240, 8.53960,
               {"street_address"});
}

inline std::vector<std::shared_ptr<NVXPlace>> zurichPlaces() {
  const std::string credit =
      "Listings by <a href=\"https://example.org/zurich-guide\">Zürich City Guide</a>";
  return {
      place("sprungli", "Confiserie Sprüngli", "Bahnhofstrasse 21, 8001 Zürich", 47.36980, 8.53930,
            {"cafe", "food", "establishment"}, {credit}),
      place("waag", "Zunfthaus zur Waag", "Münsterhof 8, 8001 Zürich", 47.36985, 8.54130,
            {"restaurant", "food", "establishment"}),
      place("kunsthaus", "Kunsthaus Zürich", "Heimplatz 1, 8001 Zürich", 47.37020, 8.54840,
            {"museum", "establishment"}),
      place("ubs", "UBS Paradeplatz", "Paradeplatz 6, 8001 Zürich", 47.36960, 8.53860,
            {"bank", "finance", "establishment"}),
      place("lindenhof", "Lindenhof", "Lindenhof, 8001 Zürich", 47.37290, 8.54100, {"park"}),
  };
}

}  // namespace PickerGoldenScene
