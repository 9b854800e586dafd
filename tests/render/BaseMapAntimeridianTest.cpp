// Land that lies across the antimeridian: its rings have points at both edges of the world, and
// must be drawn as the land they are, at both edges, with nothing in between.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/render/MapRenderTestCase.h"

namespace {

// An island four degrees wide on the antimeridian (longitudes 178 to -178, latitudes -14 to
// -18), its ring written as the world atlas writes such rings: east half, a step from 180 to
// -180, west half, the step back.
constexpr const char* kIslandOnTheAntimeridian = R"({
    "type": "Topology",
    "objects": {"land": {"type": "GeometryCollection", "geometries": [
      {"type": "Polygon", "arcs": [[0]]}]}},
    "arcs": [[[178, -14], [180, -14], [-180, -14], [-178, -14], [-178, -18], [-180, -18],
              [180, -18], [178, -18], [178, -14]]]
  })";

class BaseMapAntimeridian : public MapRenderTestCase {
 protected:
  // The map at the coordinate over the island's data, or over the real world atlas.
  std::shared_ptr<CGImage> showAt(CLLocationCoordinate2D target, float zoom,
                                  std::shared_ptr<NVXBaseMapData> data) {
    showMap(400, 400, target, zoom);
    renderer.setBaseMapData(std::move(data));
    return render(*window);
  }
  static std::shared_ptr<NVXBaseMapData> islandOnTheAntimeridian() {
    auto topology =
        NVXTopoJSONTopology::topologyWithJSONStringError(kIslandOnTheAntimeridian, nullptr);
    return NVXBaseMapData::dataWithLayer(NVXBaseMapLayer::layerWithTopology(*topology));
  }
  ::testing::AssertionResult shows(const std::shared_ptr<CGImage>& image,
                                   CLLocationCoordinate2D where, uint32_t colour) {
    CGPoint p = pointOf(where);
    return near(pixel(image, p.x, p.y), colour);
  }
};

TEST_F(BaseMapAntimeridian, AnIslandOnItIsLandAtBothEdgesAndNowhereElse) {
  auto data = islandOnTheAntimeridian();
  auto east = showAt({-16, 175}, 3, data);
  EXPECT_TRUE(shows(east, {-16, 179}, kLand)) << "its east half";
  EXPECT_TRUE(shows(east, {-16, 170}, kWater));
  auto west = showAt({-16, -175}, 3, data);
  EXPECT_TRUE(shows(west, {-16, -179}, kLand)) << "its west half";
  EXPECT_TRUE(shows(west, {-16, -170}, kWater));
  // Its steps across the meridian made a band of land round the world at its latitudes.
  auto far = showAt({-16, 0}, 3, data);
  EXPECT_TRUE(shows(far, {-16, 0}, kWater));
  EXPECT_TRUE(shows(far, {-16, 30}, kWater));
}

// With the real atlas installed (tools/setup-render-data.sh): the ring of Eurasia reaches past
// the antimeridian in Chukotka, between 65 and 69 degrees north.
TEST_F(BaseMapAntimeridian, TheNorthOfEuropeIsNotSwappedByChukotka) {
  auto atlas = NVXBaseMapData::dataWithAtlasPath(NVXBaseMapData::defaultAtlasPath());
  if (!std::filesystem::exists(atlas->atlasPath() + "/countries-50m.json")) {
    GTEST_SKIP() << "no world atlas in " << atlas->atlasPath();
  }
  auto image = showAt({67, 5}, 4, atlas);
  EXPECT_TRUE(shows(image, {67, 0}, kWater)) << "the Norwegian Sea";
  EXPECT_TRUE(shows(image, {67, 20}, kLand)) << "Lapland";
  EXPECT_TRUE(shows(image, {67, -10}, kWater));
}

}  // namespace
