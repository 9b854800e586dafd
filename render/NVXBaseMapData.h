#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "render/NVXChunkedPolyline.h"

class NVXTopoJSONTopology;

// The land and the country borders of one level of detail, in unit world coordinates (see
// NVXMercator.h): land as closed rings (holes included, to be filled even-odd), borders as
// lines. Immutable once made.
struct NVXBaseMapLayer {
  std::vector<NVXChunkedPolyline> landRings;
  std::vector<NVXChunkedPolyline> borders;

  // The "land" object's polygons (or, without one, the "countries" polygons) and the arcs the
  // "countries" share.
  static std::shared_ptr<const NVXBaseMapLayer> layerWithTopology(
      const NVXTopoJSONTopology& topology);
};

// The base map: Natural Earth land and country borders from the world-atlas package (TopoJSON
// files countries-110m.json, countries-50m.json and countries-10m.json, or the land-*.json
// files without borders) in one folder. A level of detail is read when a zoom first needs it.
// Missing or unreadable data is never an error: the map is then drawn without land and
// borders, and one log line says why. Thread-safe.
class NVXBaseMapData final : public NSObject {
 public:
  // The folder in the environment variable NVX_WORLD_ATLAS when it is set and not empty,
  // else where tools/setup-render-data.sh installs the package.
  static std::string defaultAtlasPath();
  // The data of the folder, one shared instance per folder.
  static std::shared_ptr<NVXBaseMapData> dataWithAtlasPath(const std::string& path);
  // One layer for every zoom, for tests and for data made in memory.
  static std::shared_ptr<NVXBaseMapData> dataWithLayer(
      std::shared_ptr<const NVXBaseMapLayer> layer);

  // Empty for data made in memory.
  const std::string& atlasPath() const { return path_; }
  // The layer to draw at the zoom level: the level meant for it, else the nearest one that can
  // be read; nullptr when there is none.
  const NVXBaseMapLayer* layerForZoom(int zoom);
  // Whether some level can be read (reads one when none is yet).
  bool isAvailable();

  // The zoom levels from which each level of detail is used: coarse, medium, fine.
  static constexpr std::array<int, 3> kLevelMinimumZoom = {0, 3, 6};

 private:
  struct Level {
    bool tried = false;
    std::shared_ptr<const NVXBaseMapLayer> layer;
  };

  explicit NVXBaseMapData(std::string path) : path_(std::move(path)) {}
  static int levelForZoom(int zoom);
  // Reads the level once; reports failures in the log. Called with the mutex held.
  const NVXBaseMapLayer* loadLevel(int level);

  std::string path_;
  std::mutex mutex_;
  std::array<Level, 3> levels_;
  bool reportedMissing_ = false;
};
