#pragma once

#include <memory>

#include "render/NVXBaseMapData.h"
#include "render/NVXTopoJSONTopology.h"
#include "sdk/maps/NVXMapView.h"
#include "sdk/maps/NVXMercator.h"
#include "tests/render/RenderTestCase.h"

// One square island (longitudes and latitudes -20 to 20) made of two countries that share the
// meridian as their border.
inline constexpr const char* kIslandTopology = R"({
    "type": "Topology",
    "objects": {"countries": {"type": "GeometryCollection", "geometries": [
      {"type": "Polygon", "arcs": [[0, 1]]},
      {"type": "Polygon", "arcs": [[-1, 2]]}]}},
    "arcs": [
      [[0, -20], [0, 20]],
      [[0, 20], [-20, 20], [-20, -20], [0, -20]],
      [[0, -20], [20, -20], [20, 20], [0, 20]]]
  })";

// A window filled by a map, drawn over the island.
class MapRenderTestCase : public RenderTestCase {
 protected:
  static std::shared_ptr<NVXBaseMapData> islandData() {
    auto topology = NVXTopoJSONTopology::topologyWithJSONStringError(kIslandTopology, nullptr);
    return NVXBaseMapData::dataWithLayer(NVXBaseMapLayer::layerWithTopology(*topology));
  }

  void showMap(double width, double height, CLLocationCoordinate2D target, float zoom) {
    window = makeWindow(width, height);
    map = NVXMapView::initWithFrame(CGRectMake(0, 0, width, height));
    window->addSubview(map);
    map->moveCamera(NVXCameraUpdate::setTargetZoom(target, zoom));
    renderer.setBaseMapData(islandData());
    runTurns();
  }
  // Moves the camera target by points of the screen at the current zoom.
  void panBy(double dx, double dy) {
    auto camera = map->camera();
    CGPoint unit = NVXMercator::unitPointForCoordinate(camera->target());
    double world = NVXMercator::worldSize(camera->zoom());
    map->moveCamera(NVXCameraUpdate::setTarget(NVXMercator::coordinateForUnitPoint(
        CGPointMake(unit.x + dx / world, unit.y + dy / world))));
    runTurns();
  }
  CGPoint pointOf(CLLocationCoordinate2D coordinate) const {
    return map->projection().pointForCoordinate(coordinate);
  }
  uint64_t tilesDrawn() const { return renderer.tileCacheStatistics().tilesDrawn; }

  static const uint32_t kLand = 0xf2efe9ff;
  static const uint32_t kWater = 0xaadaffff;

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<NVXMapView> map;
};
