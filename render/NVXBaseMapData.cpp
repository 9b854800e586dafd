#include "render/NVXBaseMapData.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/foundation/NSLog.h"
#include "render/NVXTopoJSONTopology.h"
#include "sdk/maps/NVXMercator.h"

#ifndef NVX_DEFAULT_WORLD_ATLAS
#define NVX_DEFAULT_WORLD_ATLAS ".data/node_modules/world-atlas"
#endif

namespace {

// Per level of detail, the files to try in order: with borders, then land alone.
constexpr const char* kLevelFiles[3][2] = {
    {"countries-110m.json", "land-110m.json"},
    {"countries-50m.json", "land-50m.json"},
    {"countries-10m.json", "land-10m.json"},
};

bool readFile(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  contents = buffer.str();
  return !in.bad();
}

std::vector<CGPoint> unitPoints(const NVXTopoJSONLine& line) {
  std::vector<CGPoint> points;
  points.reserve(line.size());
  for (const auto& coordinate : line)
    points.push_back(NVXMercator::unitPointForCoordinate(coordinate));
  return points;
}

}  // namespace

std::shared_ptr<const NVXBaseMapLayer> NVXBaseMapLayer::layerWithTopology(
    const NVXTopoJSONTopology& topology) {
  auto layer = std::make_shared<NVXBaseMapLayer>();
  auto polygons = topology.polygonsOfObject(topology.hasObject("land") ? "land" : "countries");
  for (const auto& polygon : polygons) {
    for (const auto& ring : polygon.rings)
      layer->landRings.emplace_back(unitPoints(ring));
  }
  for (const auto& line : topology.sharedArcsOfObject("countries")) {
    layer->borders.emplace_back(unitPoints(line));
  }
  return layer;
}

std::string NVXBaseMapData::defaultAtlasPath() {
  const char* fromEnvironment = std::getenv("NVX_WORLD_ATLAS");
  if (fromEnvironment && *fromEnvironment) return fromEnvironment;
  return NVX_DEFAULT_WORLD_ATLAS;
}

std::shared_ptr<NVXBaseMapData> NVXBaseMapData::dataWithAtlasPath(const std::string& path) {
  // Parsing the atlas takes a while and its layers are immutable: one instance per folder.
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<NVXBaseMapData>> shared;
  std::lock_guard<std::mutex> lock(mutex);
  auto& data = shared[path];
  if (!data) data.reset(new NVXBaseMapData(path));
  return data;
}

std::shared_ptr<NVXBaseMapData> NVXBaseMapData::dataWithLayer(
    std::shared_ptr<const NVXBaseMapLayer> layer) {
  std::shared_ptr<NVXBaseMapData> data(new NVXBaseMapData(""));
  for (auto& level : data->levels_) {
    level.tried = true;
    level.layer = layer;
  }
  return data;
}

int NVXBaseMapData::levelForZoom(int zoom) {
  int level = 0;
  for (int i = 0; i < static_cast<int>(kLevelMinimumZoom.size()); ++i) {
    if (zoom >= kLevelMinimumZoom[i]) level = i;
  }
  return level;
}

const NVXBaseMapLayer* NVXBaseMapData::loadLevel(int level) {
  Level& entry = levels_[level];
  if (entry.tried) return entry.layer.get();
  entry.tried = true;
  for (const char* name : kLevelFiles[level]) {
    std::string file = path_ + "/" + name;
    std::string contents;
    if (!readFile(file, contents)) continue;
    std::shared_ptr<const NSError> error;
    auto topology = NVXTopoJSONTopology::topologyWithJSONStringError(contents, &error);
    if (!topology) {
      NSLog("NVXBaseMapData: cannot read " + file + ": " + error->localizedFailureReason());
      continue;
    }
    entry.layer = NVXBaseMapLayer::layerWithTopology(*topology);
    return entry.layer.get();
  }
  return nullptr;
}

const NVXBaseMapLayer* NVXBaseMapData::layerForZoom(int zoom) {
  std::lock_guard<std::mutex> lock(mutex_);
  int preferred = levelForZoom(zoom);
  int count = static_cast<int>(levels_.size());
  for (int distance = 0; distance < count; ++distance) {
    for (int level : {preferred - distance, preferred + distance}) {
      if (level < 0 || level >= count) continue;
      if (const NVXBaseMapLayer* layer = loadLevel(level)) return layer;
      if (distance == 0) break;
    }
  }
  if (!reportedMissing_) {
    reportedMissing_ = true;
    NSLog("NVXBaseMapData: no map data in " + path_ +
          " (tools/setup-render-data.sh installs it); the map is drawn without land and "
          "borders.");
  }
  return nullptr;
}

bool NVXBaseMapData::isAvailable() {
  return layerForZoom(kLevelMinimumZoom[1]) != nullptr;
}
