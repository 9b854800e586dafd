// The base map's TopoJSON files: any text must give a topology or an error, never a crash, and
// every object of a topology read must give its polygons, shared arcs and map layer.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "render/NVXBaseMapData.h"
#include "render/NVXTopoJSONTopology.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<const NSError> error;
  auto topology = NVXTopoJSONTopology::topologyWithJSONStringError(text, &error);
  if (!topology) return 0;
  auto document = nlohmann::json::parse(text, nullptr, false);
  for (const auto& [name, object] : document["objects"].items()) {
    topology->polygonsOfObject(name);
    topology->sharedArcsOfObject(name);
  }
  NVXBaseMapLayer::layerWithTopology(*topology);
  return 0;
}
