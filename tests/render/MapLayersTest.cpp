/*
 * Checks what is laid over the base map: lakes and region borders from a detail layer, a user's
 * ways, place names and markers. The drawing tests render a window and sample pixels at points
 * taken from the current camera, so points are computed anew after a camera move. Beside them,
 * plain tests cover the rules that feed the drawing: how tags choose a way's class, how ways are
 * written to a file and read back, and how a district's name is shortened. Where pixels alone
 * would not tell enough, the painters' own results are checked as well.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "render/NVXMapContentPainter.h"
#include "render/NVXMapTilePainter.h"
#include "render/NVXMapWays.h"
#include "render/NVXPlaceDotLayer.h"
#include "tests/render/MapRenderTestCase.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// A square lake on the island (latitudes and longitudes -5 to 5) with a canton border through
// it, as a country's own detail.
std::shared_ptr<const NVXBaseMapLayer> lakeLayer() {
  auto layer = std::make_shared<NVXBaseMapLayer>();
  // Layers hold points on the unit Mercator square, not degrees, so every corner goes through this
  // conversion.
  auto unit = [](double lat, double lon) { return NVXMercator::unitPointForCoordinate({lat, lon}); };
  // The ring repeats its first corner at the end to close itself.
  layer->waterRings.emplace_back(std::vector<CGPoint>{unit(-5, -5), unit(-5, 5), unit(5, 5),
                                                      unit(5, -5), unit(-5, -5)});
  // The border follows longitude 10, which is 5 degrees east of the lake's shore, so it is drawn
  // over land.
  layer->regionBorders.emplace_back(std::vector<CGPoint>{unit(-15, 10), unit(15, 10)});
  return layer;
}

class MapLayers : public MapRenderTestCase {
 protected:
  // Shows the island with the lake layer as its one detail layer. The data is set after showMap,
  // on the renderer that the test then draws with.
  void showLakeIsland(float zoom) {
    showMap(400, 400, {0, 0}, zoom);
    auto topology = NVXTopoJSONTopology::topologyWithJSONStringError(kIslandTopology, nullptr);
    renderer.setBaseMapData(
        NVXBaseMapData::dataWithLayer(NVXBaseMapLayer::layerWithTopology(*topology), {lakeLayer()}));
  }
};

TEST_F(MapLayers, LakesAreWaterOverTheLandAndRegionBordersAreDrawn) {
  showLakeIsland(4);
  auto image = render(*window);
  // The lake spans -5 to 5 degrees both ways, so (2, 2) is inside it and longitude -12 is on the
  // land west of it. The border is sampled at latitude 12, clear of the water.
  CGPoint lake = pointOf({2, 2}), land = pointOf({0, -12}), border = pointOf({12, 10});
  EXPECT_TRUE(near(pixel(image, lake.x, lake.y), kWater));
  EXPECT_TRUE(near(pixel(image, land.x, land.y), kLand));
  EXPECT_FALSE(near(pixel(image, border.x, border.y), kLand, 6)) << "the canton border";
}

// A user's ways: each class from its zoom on, wider as the zoom grows.
TEST_F(MapLayers, AUsersWaysAreDrawnByClassFromTheirZoom) {
  // Two level lines two degrees of latitude apart, running from longitude -1 to 1, so that
  // longitude 0.5 lies on both.
  std::vector<NVXMapWay> list = {
      {NVXMapWayClass::Road, {{1, -1}, {1, 1}}},
      {NVXMapWayClass::River, {{-1, -1}, {-1, 1}}},
  };
  auto ways = NVXMapWays::waysWithList(list);
  ASSERT_EQ(ways->count(), 2u);
  showMap(400, 400, {0, 0}, 8);
  renderer.setMapWays(ways);
  CGPoint road = pointOf({1, 0.5}), river = pointOf({-1, 0.5});
  auto image = render(*window);
  EXPECT_TRUE(near(pixel(image, road.x, road.y), kLand)) << "no streets at zoom 8";
  EXPECT_TRUE(near(pixel(image, river.x, river.y), kLand)) << "nor small rivers";

  map->moveCamera(NVXCameraUpdate::setTargetZoom({0, 0}, 14));
  runTurns();
  // At zoom 14 the two lines are far apart: look at each.
  map->moveCamera(NVXCameraUpdate::setTarget({1, 0.5}));
  runTurns();
  image = render(*window);
  // The camera has moved, so the point computed at zoom 8 no longer fits.
  road = pointOf({1, 0.5});
  EXPECT_TRUE(near(pixel(image, road.x, road.y), rgba(255, 255, 255))) << "a white street";
  map->moveCamera(NVXCameraUpdate::setTarget({-1, 0.5}));
  runTurns();
  image = render(*window);
  river = pointOf({-1, 0.5});
  EXPECT_TRUE(near(pixel(image, river.x, river.y), kWater));

  // A width of 0 means that the class is not drawn at this zoom; from its first zoom on the width
  // grows, and at the same zoom a motorway is wider than a road.
  EXPECT_EQ(NVXMapTilePainter::lineWidthForWayClass(NVXMapWayClass::Road, 12), 0);
  EXPECT_LT(NVXMapTilePainter::lineWidthForWayClass(NVXMapWayClass::Road, 14),
            NVXMapTilePainter::lineWidthForWayClass(NVXMapWayClass::Road, 17));
  EXPECT_LT(NVXMapTilePainter::lineWidthForWayClass(NVXMapWayClass::Road, 16),
            NVXMapTilePainter::lineWidthForWayClass(NVXMapWayClass::Motorway, 16));
}

// A lake with an island, from a multipolygon, and a second lake over its north shore: the
// island stays land and the overlap stays water, whichever way the file turned the rings.
TEST_F(MapLayers, WaterAreasAddUpAndTheirHolesAreLand) {
  using Ring = std::vector<CLLocationCoordinate2D>;
  // East of the island's border along the meridian.
  auto square = [](double south, double west, double north, double east) {
    // Moves the square one degree east, so the test can write its coordinates around (0, 0). The
    // camera target and the sampled spots are moved by the same degree.
    west += 1;
    east += 1;
    // Outer rings and holes come out turning the same way, so the direction of a ring cannot be
    // what marks a hole.
    return Ring{{south, west}, {north, west}, {north, east}, {south, east}, {south, west}};
  };
  auto area = NVXMapWays::waysForArea({{"natural", "water"}}, {square(-0.1, -0.1, 0.1, 0.1)},
                                      {square(-0.03, -0.03, 0.03, 0.03)});
  // One way for the outer ring and one for the hole.
  ASSERT_EQ(area.size(), 2u);
  // An area whose tags are not water gives no ways at all.
  EXPECT_TRUE(NVXMapWays::waysForArea({{"landuse", "forest"}}, {square(0, 0, 1, 1)}, {}).empty());
  std::vector<NVXMapWay> list = area;
  // This lake covers latitudes 0.05 to 0.15 and the first one ends at 0.1, so they overlap from
  // 0.05 to 0.1. Filling all rings together by the even-odd rule would count that strip twice and
  // turn it into land; the spot at 0.08 catches this.
  list.push_back({NVXMapWayClass::WaterArea, square(0.05, -0.02, 0.15, 0.02)});
  TemporaryFolder folder;
  std::string path = folder.string() + "/lakes.nvxways";
  // The ways go through a file before they are drawn, so the hole must still be known as a hole
  // after reading. An empty string means that the writing worked.
  ASSERT_EQ(NVXMapWays::writeWaysToFile(list, path), "");
  std::string error;
  auto ways = NVXMapWays::waysWithContentsOfFileError(path, &error);
  ASSERT_NE(ways, nullptr) << error;
  showMap(400, 400, {0, 1}, 10);
  renderer.setMapWays(ways);
  auto image = render(*window);
  struct Spot {
    CLLocationCoordinate2D where;
    uint32_t expected;
    const char* what;
  } spots[] = {
      {{0, 0}, kLand, "the island"},
      {{-0.06, 0.06}, kWater, "the lake"},
      {{0.08, 0}, kWater, "where the lakes overlap"},
      {{0.13, 0}, kWater, "the second lake alone"},
      {{0, -0.13}, kLand, "the shore"},
  };
  // The island reaches 0.03 and the first lake 0.1 from the centre: (-0.06, 0.06) is between the
  // two, 0.13 north is in the second lake only, and 0.13 west is past the shore.
  for (const Spot& spot : spots) {
    CGPoint p = pointOf({spot.where.latitude, spot.where.longitude + 1});
    EXPECT_TRUE(near(pixel(image, p.x, p.y), spot.expected)) << spot.what;
  }
}

TEST(MapWays, TagsGiveTheClassOrNothing) {
  // The class depends on the tags and on whether the way is closed; an empty optional means that
  // the way is not drawn.
  struct Case {
    std::map<std::string, std::string> tags;
    // Tells a line from an area: natural=water is a water area when closed and nothing when open.
    bool closed;
    std::optional<NVXMapWayClass> expected;
  } cases[] = {
      {{{"highway", "motorway_link"}}, false, NVXMapWayClass::Motorway},
      {{{"highway", "secondary"}}, false, NVXMapWayClass::MainRoad},
      {{{"highway", "residential"}}, false, NVXMapWayClass::Road},
      {{{"highway", "pedestrian"}}, false, NVXMapWayClass::MinorRoad},
      {{{"highway", "footway"}}, false, NVXMapWayClass::Path},
      {{{"highway", "pedestrian"}, {"area", "yes"}}, true, std::nullopt},
      {{{"highway", "primary"}, {"tunnel", "yes"}}, false, std::nullopt},
      {{{"highway", "primary"}, {"tunnel", "no"}}, false, NVXMapWayClass::MainRoad},
      {{{"highway", "proposed"}}, false, std::nullopt},
      {{{"railway", "rail"}}, false, NVXMapWayClass::Railway},
      {{{"railway", "tram"}}, false, NVXMapWayClass::Tram},
      {{{"railway", "subway"}}, false, std::nullopt},
      {{{"railway", "abandoned"}}, false, std::nullopt},
      {{{"waterway", "river"}}, false, NVXMapWayClass::River},
      {{{"waterway", "canal"}}, false, NVXMapWayClass::Stream},
      {{{"waterway", "riverbank"}}, true, NVXMapWayClass::WaterArea},
      {{{"natural", "water"}}, true, NVXMapWayClass::WaterArea},
      {{{"natural", "water"}}, false, std::nullopt},
      {{{"waterway", "stream"}, {"tunnel", "culvert"}}, false, std::nullopt},
      {{{"building", "yes"}}, true, std::nullopt},
  };
  // The message names the first tag in key order, as std::map sorts them, so the pedestrian area
  // would be reported as area=yes.
  for (const Case& c : cases) {
    EXPECT_EQ(NVXMapWays::classForTags(c.tags, c.closed), c.expected)
        << c.tags.begin()->first << "=" << c.tags.begin()->second;
  }
}

TEST(MapWays, TheFileKeepsTheWaysAndRefusesWhatIsNotOne) {
  TemporaryFolder folder;
  std::string path = folder.string() + "/ways.nvxways";
  std::vector<NVXMapWay> list = {
      {NVXMapWayClass::Railway, {{47.3781, 8.5360}, {47.3779, 8.5395}}},
      {NVXMapWayClass::WaterArea, {{47.36, 8.54}, {47.37, 8.55}, {47.36, 8.55}, {47.36, 8.54}}},
  };
  ASSERT_EQ(NVXMapWays::writeWaysToFile(list, path), "");
  std::string error;
  auto ways = NVXMapWays::waysWithContentsOfFileError(path, &error);
  ASSERT_NE(ways, nullptr) << error;
  EXPECT_EQ(ways->count(), 2u);
  ASSERT_EQ(ways->waysOfClass(NVXMapWayClass::Railway).size(), 1u);
  CGPoint first = ways->waysOfClass(NVXMapWayClass::Railway)[0].points()[0];
  CGPoint expected = NVXMercator::unitPointForCoordinate({47.3781, 8.5360});
  // Coordinates run from 0 to 1 around the world, so 1e-9 is about 4 cm at the equator.
  EXPECT_NEAR(first.x, expected.x, 1e-9);
  EXPECT_NEAR(first.y, expected.y, 1e-9);

  std::string bytes;
  {
    // Read in binary so that no byte is translated; the damaged files below are made from this
    // valid one.
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Each case but the second damages the valid file in one way: it drops the last 3 bytes, adds
  // one, or replaces the byte at offset 12 with a value that is no class while the length stays
  // the same. The reason has to appear somewhere in the error message.
  struct Broken {
    std::string contents;
    const char* reason;
  } broken[] = {
      {bytes.substr(0, bytes.size() - 3), "cut short"},
      {"<osm></osm>", "not a map ways file"},
      {bytes + "x", "bytes after"},
      {bytes.substr(0, 12) + std::string(1, '\x7f') + bytes.substr(13), "unknown class"},
      {bytes.substr(0, 12) + std::string(1, '\x89') + bytes.substr(13), "unknown class"},
  };
  for (const Broken& b : broken) {
    std::string file = folder.write("broken.nvxways", b.contents);
    EXPECT_EQ(NVXMapWays::waysWithContentsOfFileError(file, &error), nullptr) << b.reason;
    EXPECT_NE(error.find(b.reason), std::string::npos) << error;
  }
}

TEST(PlaceDotLayer, ADistrictIsNamedByItsOwnPart) {
  // An empty part means that the name is not a district of the parent and is kept whole. Sharing
  // the beginning is not enough: Zürichberg and Zürich HB are places of their own. Where a name
  // has both brackets and a slash, the part after the slash counts.
  struct Case {
    const char* name;
    const char* parent;
    const char* part;
  } cases[] = {
      {"Zürich (Kreis 1)", "Zürich", "Kreis 1"},
      {"Zürich (Kreis 1) / Rathaus", "Zürich", "Rathaus"},
      {"Küsnacht / Heslibach", "Küsnacht", "Heslibach"},
      {"Zürichberg", "Zürich", ""},
      {"Zürich HB", "Zürich", ""},
      {"Zürich", "Zürich", ""},
      {"Bern", "Zürich", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NVXPlaceDotLayer::districtPartOfName(c.name, c.parent), c.part) << c.name;
}

// Districts wait for a high zoom and then show their own part of the name, also when their city
// lies outside the area the map asks for (east of it, at the edge of the city).
TEST_F(MapLayers, DistrictsShowFromTheirZoomUnderTheirOwnName) {
  const CLLocationCoordinate2D kDistrict{47.368, 8.545};
  // The first city is at the map's centre, the second a tenth of a degree further east, outside
  // the area that the map asks for at zoom 13.
  for (CLLocationCoordinate2D city : {CLLocationCoordinate2D{47.37, 8.54}, {47.37, 8.64}}) {
    SCOPED_TRACE(city.longitude);
    showMap(400, 400, {47.37, 8.54}, 13);
    std::vector<NVXPlaceDot> places = {{city, "Zürich", 1}, {kDistrict, "Zürich (Kreis 7)", 2}};
    std::vector<std::shared_ptr<NVXCoordinateBounds>> asked;
    renderer.setPlaceDotProvider([&](const NVXCoordinateBounds& bounds, double) {
      asked.push_back(NVXCoordinateBounds::initWithCoordinateCoordinate(bounds.southWest(),
                                                                        bounds.northEast()));
      std::vector<NVXPlaceDot> inside;
      // Answers only with places inside the bounds, so the far city can be found only by a query
      // that reaches it.
      for (const NVXPlaceDot& dot : places) {
        if (bounds.containsCoordinate(dot.coordinate)) inside.push_back(dot);
      }
      return inside;
    });
    CGPoint district = pointOf(kDistrict);
    // Starts 6 points east of the position to look for the name beside the dot.
    CGRect nameArea = CGRectMake(district.x + 6, district.y - 8, 60, 16);
    // Off the island: the names stand on the sea.
    EXPECT_TRUE(CGRectIsNull(inkBox(render(*window), nameArea, kWater))) << "not at zoom 13";
    ASSERT_FALSE(asked.empty());
    bool cityOutside = !asked[0]->containsCoordinate(city);
    EXPECT_EQ(cityOutside, city.longitude > 8.6) << "the second city lies outside the area";
    EXPECT_EQ(asked.size(), cityOutside ? 2u : 1u) << "one more query only for a missing city";
    map->moveCamera(NVXCameraUpdate::setTargetZoom({47.37, 8.54}, 15));
    runTurns();
    // The zoom has changed, so the district's point and the area beside it are computed again.
    district = pointOf(kDistrict);
    // At 80 points the area is wider than the 50 allowed for the name, so a name that was not
    // shortened has room to show and fail the check.
    nameArea = CGRectMake(district.x + 6, district.y - 8, 80, 16);
    auto image = render(*window);
    CGRect ink = inkBox(image, nameArea, kWater);
    ASSERT_FALSE(CGRectIsNull(ink));
    EXPECT_LT(ink.size.width, 50) << "\"Kreis 7\", not the whole name";
  }
}

// Twenty markers on one spot are one marker with a count; apart, each is drawn.
TEST_F(MapLayers, MarkersPiledOnOneSpotAreDrawnOnceWithTheirCount) {
  showMap(300, 300, {0, 0}, 5);
  std::vector<std::shared_ptr<NVXMarker>> markers;
  for (int i = 0; i < 20; ++i) {
    // A grid of 4 latitudes by 5 longitudes in steps of 0.01 degrees: marker 19 is at (0.03,
    // 0.04).
    auto marker = NVXMarker::markerWithPosition({0.01 * (i % 4), 0.01 * (i / 4)});
    marker->setMap(map);
    markers.push_back(marker);
  }
  auto shown = NVXMapContentPainter::thinnedMarkers(map->markers(), map->projection());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].count, 20);
  EXPECT_EQ(shown[0].marker, map->markers().back().get()) << "the one on top stands for all";
  // The badge: dark pixels above the icon's top right corner.
  auto image = render(*window);
  // The area ends 3 points above the icon's top edge, so ink in it comes from the badge and not
  // from the icon.
  CGRect corner = CGRectMake(shown[0].rect.origin.x + shown[0].rect.size.width - 4,
                             shown[0].rect.origin.y - 9, 12, 6);
  EXPECT_FALSE(CGRectIsNull(inkBox(image, corner, kLand)));

  // Nine zoom levels further in, the markers are 2^9 = 512 times as far apart. The list depends on
  // the projection, so it is computed again.
  map->moveCamera(NVXCameraUpdate::setTargetZoom({0.02, 0.015}, 14));
  runTurns();
  shown = NVXMapContentPainter::thinnedMarkers(map->markers(), map->projection());
  EXPECT_EQ(shown.size(), 20u) << "zoomed in, nothing overlaps";
}

}  // namespace
