/*
 * Renders a map window and checks single pixels, or the box around drawn ink, against the colours
 * that the base map, style, markers, location dot and place dots should leave there. The drawing
 * tests share one pattern: show the map at a camera, turn coordinates into view points with
 * pointOf, render, then sample. Points hold only for the camera they were computed with. Further
 * tests call the palette and the base map data directly, without a window, and the last drawing
 * test runs only when a real atlas is installed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "render/NVXMapPalette.h"
#include "sdk/maps/NVXLocationSource.h"
#include "sdk/maps/NVXMapStyle.h"
#include "tests/render/MapRenderTestCase.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace {

const UIColor kRed{1, 0, 0, 1};
const UIColor kBlue{0, 0, 1, 1};

// Makes an opaque or translucent square of size x size pixels, four bytes each in RGBA order. The
// scale is 1, so a size of 10 is also 10 points on the map, which the marker test relies on when
// it picks its sample points.
std::shared_ptr<UIImage> solidIcon(UIColor color, std::size_t size) {
  std::vector<uint8_t> rgba;
  for (std::size_t i = 0; i < size * size; ++i) {
    for (double v : {color.red, color.green, color.blue, color.alpha})
      rgba.push_back(uint8_t(v * 255));
  }
  return UIImage::imageWithCGImageScaleOrientation(
      CGImage::createWithRGBA(size, size, std::move(rgba)), 1, UIImageOrientationUp);
}

// A style that does not parse fails the test here with the parser's description, but the test goes
// on and the caller gets null.
std::shared_ptr<NVXMapStyle> style(const std::string& json) {
  std::shared_ptr<const NSError> error;
  auto made = NVXMapStyle::styleWithJSONStringError(json, &error);
  EXPECT_NE(made, nullptr) << (error ? error->description() : "");
  return made;
}

class MapDrawing : public MapRenderTestCase {};

TEST_F(MapDrawing, LandWaterAndBordersComeFromTheBaseMap) {
  showMap(400, 400, {0, 0}, 3);
  auto image = render(*window);
  CGPoint west = pointOf({0, -10}), east = pointOf({5, 10}), sea = pointOf({0, 30});
  EXPECT_TRUE(near(pixel(image, west.x, west.y), kLand));
  EXPECT_TRUE(near(pixel(image, east.x, east.y), kLand));
  EXPECT_TRUE(near(pixel(image, sea.x, sea.y), kWater));
  // The shared meridian is a border, drawn darker; the coasts are not.
  CGPoint border = pointOf({10, 0}), coast = pointOf({10, -20});
  // Only an upper bound: a thin line is blended with the land beside it, so its exact colour
  // cannot be expected in one pixel.
  EXPECT_LT(red(pixel(image, border.x, border.y)), 225);
  // The samples sit 2 points to either side of the coast, off the blended edge itself but close to
  // it.
  EXPECT_TRUE(near(pixel(image, coast.x + 2, coast.y), kLand, 6));
  EXPECT_TRUE(near(pixel(image, coast.x - 2, coast.y), kWater, 6));
  // Far north, past the Mercator limit: water.
  map->moveCamera(NVXCameraUpdate::setTargetZoom({84, 0}, 3));
  runTurns();
  EXPECT_TRUE(near(pixel(render(*window), 200, 5), kWater));
}

TEST_F(MapDrawing, WithoutDataTheMapIsPlainLandAndSaysSoOnce) {
  showMap(400, 400, {0, 0}, 3);
  // Capturing starts after showMap, so the counts below cover only what setting the data and
  // rendering write.
  LogCapture log;
  renderer.setBaseMapData(NVXBaseMapData::dataWithAtlasPath("/nonexistent/world-atlas"));
  auto image = render(*window);
  // The second render is there for the log alone: its result is dropped, and the counts of 1 below
  // show that the message was not repeated.
  render(*window);
  ASSERT_NE(image, nullptr);
  CGPoint sea = pointOf({0, 30});
  EXPECT_TRUE(near(pixel(image, sea.x, sea.y), kLand));
  EXPECT_EQ(log.countContaining("no map data in /nonexistent/world-atlas"), 1u);
  EXPECT_EQ(log.count(), 1u);
}

TEST_F(MapDrawing, TheMapStyleRecoloursAndHidesWhatItDraws) {
  showMap(400, 400, {0, 0}, 3);
  CGPoint land = pointOf({0, -10}), sea = pointOf({0, 30});
  map->setMapStyle(style(
      R"([{"featureType":"landscape","elementType":"geometry.fill","stylers":[{"color":"#00aa00"}]}])"));
  auto image = render(*window);
  // The style's aa is 170 in decimal.
  EXPECT_TRUE(near(pixel(image, land.x, land.y), rgba(0, 170, 0)));
  EXPECT_TRUE(near(pixel(image, sea.x, sea.y), kWater));

  // This replaces the green style instead of adding to it, so where the water is hidden the
  // default land colour shows, not green.
  map->setMapStyle(style(R"([{"featureType":"water","stylers":[{"visibility":"off"}]}])"));
  image = render(*window);
  EXPECT_TRUE(near(pixel(image, sea.x, sea.y), kLand)) << "no water: only the land's colour";

  // Null brings back the default look. The same renderer has now drawn this area in three styles,
  // so a tile reused from the style before would show up here as missing water.
  map->setMapStyle(nullptr);
  image = render(*window);
  EXPECT_TRUE(near(pixel(image, sea.x, sea.y), kWater)) << "each style has its own tiles";
}

TEST_F(MapDrawing, MarkersStandOnTheirGroundAnchorsInDrawingOrder) {
  showMap(200, 200, {0, 0}, 3);
  CLLocationCoordinate2D where{5, -10};
  auto below = NVXMarker::markerWithPosition(where);
  below->setIcon(solidIcon(kRed, 10));
  // The anchor (0.5, 1) is the middle of the icon's bottom edge. The red square therefore covers
  // the 10 points above the position and the blue one the 6 points above it: 2 points up both are
  // there, 8 points up only the red, and 2 points below neither.
  below->setGroundAnchor(CGPointMake(0.5, 1));
  below->setMap(map);
  auto above = NVXMarker::markerWithPosition(where);
  above->setIcon(solidIcon(kBlue, 6));
  above->setGroundAnchor(CGPointMake(0.5, 1));
  above->setMap(map);

  CGPoint ground = pointOf(where);
  auto image = render(*window);
  EXPECT_TRUE(near(pixel(image, ground.x, ground.y - 2), rgbaOf(kBlue))) << "the later on top";
  EXPECT_TRUE(near(pixel(image, ground.x, ground.y - 8), rgbaOf(kRed)));
  EXPECT_TRUE(near(pixel(image, ground.x, ground.y + 2), kLand)) << "nothing below the anchor";

  // A lower z-index goes beneath although this marker was added later; the larger red square then
  // hides it completely.
  above->setZIndex(-1);
  image = render(*window);
  EXPECT_TRUE(near(pixel(image, ground.x, ground.y - 2), rgbaOf(kRed)));

  // Without an icon: the standard pin, its tip on the position.
  auto pin = NVXMarker::markerWithPosition({10, 10});
  pin->setMap(map);
  CGPoint tip = pointOf({10, 10});
  CGSize size = pin->iconSize();
  image = render(*window);
  // Samples 85% of the way up from the tip, in the pin's head. The limits ask only for a clearly
  // red pixel, so the pin's shading may vary.
  uint32_t head = pixel(image, tip.x, tip.y - size.height * 0.85);
  EXPECT_GT(red(head), 150);
  EXPECT_LT(green(head), 110);
}

TEST_F(MapDrawing, TheDeviceLocationIsABlueDotWhileMyLocationIsOn) {
  showMap(200, 200, {0, 0}, 3);
  // The location source is shared, so it is reset before and after the test to keep this location
  // apart from other tests.
  NVXLocationSource::sharedSource()->reset();
  map->setMyLocationEnabled(true);
  NVXLocationSource::sharedSource()->deliverLocation(CLLocation::initWithLatitudeLongitude(5, 5));
  // The delivered location is read from the map only after the pending turns have run.
  runTurns();
  ASSERT_NE(map->myLocation(), nullptr);
  CGPoint dot = pointOf({5, 5});
  auto image = render(*window);
  EXPECT_TRUE(near(pixel(image, dot.x, dot.y), rgba(0, 122, 255), 4));
  EXPECT_TRUE(near(pixel(image, dot.x + 8, dot.y), 0xffffffff, 6)) << "in a white ring";

  map->setMyLocationEnabled(false);
  EXPECT_TRUE(near(pixel(render(*window), dot.x, dot.y), kLand));
  NVXLocationSource::sharedSource()->reset();
}

TEST_F(MapDrawing, PlaceDotsComeFromTheProviderWhereTheZoomAllows) {
  showMap(300, 300, {47.37, 8.54}, 15);
  std::vector<std::shared_ptr<NVXCoordinateBounds>> asked;
  std::vector<NVXPlaceDot> answer = {{{47.37, 8.54}, "Paradeplatz", 1}};
  // The answer is captured by reference, so a name added to it later is returned by the next
  // query. The bounds are copied because the reference is only good for the length of the call.
  renderer.setPlaceDotProvider([&](const NVXCoordinateBounds& bounds, double zoom) {
    EXPECT_NEAR(zoom, map->camera()->zoom(), 1e-6);
    asked.push_back(
        NVXCoordinateBounds::initWithCoordinateCoordinate(bounds.southWest(), bounds.northEast()));
    return answer;
  });
  auto withOneName = render(*window);
  ASSERT_EQ(asked.size(), 1u);
  // The top left and bottom right corners of the 300 x 300 view are enough: a box of coordinates
  // holding both holds the whole view.
  for (CGPoint corner : {CGPointMake(0, 0), CGPointMake(300, 300)}) {
    EXPECT_TRUE(asked[0]->containsCoordinate(map->projection().coordinateForPoint(corner)))
        << "asks for more than the map shows";
  }
  CGPoint dot = pointOf({47.37, 8.54});
  EXPECT_LT(red(pixel(withOneName, dot.x, dot.y)), 150) << "the dot";
  CGRect name = inkBox(withOneName, CGRectMake(dot.x + 8, dot.y - 10, 120, 20), kLand, 40);
  ASSERT_FALSE(CGRectIsNull(name)) << "its name beside it";

  panBy(10, 0);  // the camera 10 points east: the dot and its name 10 points west
  auto panned = render(*window);
  EXPECT_EQ(asked.size(), 1u) << "a small pan stays within the area asked for";
  // The search area moves with the dot: it began at dot.x + 8, and 10 points further west is dot.x
  // - 2. Since the pan is a whole number of points, the two ink boxes can be compared exactly.
  CGRect pannedName = inkBox(panned, CGRectMake(dot.x - 2, dot.y - 10, 120, 20), kLand, 40);
  EXPECT_EQ(pannedName, CGRectOffset(name, -10, 0)) << "the name follows the map";
  EXPECT_LT(red(pixel(panned, dot.x - 10, dot.y)), 150) << "and so does the dot";

  // A second name at the same place would cover the first: it is left out.
  answer.push_back({{47.37, 8.54}, "Münsterhof", 2});
  // The pans add up to 10 + 900 - 910 = 0, so the camera ends where the first image was taken and
  // the two images can be compared. Leaving the area and coming back costs one query each, which
  // with the first makes three. Without leaving it, the provider would not be asked again and the
  // second name would never arrive.
  panBy(900, 0);  // out of the area asked for...
  render(*window);
  panBy(-910, 0);  // ...and back
  auto withTwo = render(*window);
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(inkBox(withTwo, CGRectMake(0, 0, 300, 300), kLand, 40),
            inkBox(withOneName, CGRectMake(0, 0, 300, 300), kLand, 40));

  map->moveCamera(NVXCameraUpdate::zoomTo(8));
  runTurns();
  auto far = render(*window);
  EXPECT_EQ(asked.size(), 3u) << "no dots below their zoom";
  EXPECT_TRUE(CGRectIsNull(inkBox(far, CGRectMake(0, 0, 300, 300), kWater, 40)))
      << "open sea off the island, and nothing on it";
}

TEST(MapPalette, StylersChangeColoursAsTheStyleLanguageSays) {
  const UIColor base{0.8, 0.4, 0.2, 1};
  struct Case {
    const char* name;
    NVXMapStyleStylers stylers;
    UIColor expected;
  };
  // Builds stylers with a single field set, so that each case tests one styler by itself.
  auto with = [](auto set) {
    NVXMapStyleStylers s;
    set(s);
    return s;
  };
  // The expected values follow from the base in HSL terms. Its lightness is (0.8 + 0.2) / 2 = 0.5,
  // so taking the saturation away leaves 0.5 in each channel. Blue's hue with the same lightness
  // and saturation keeps the largest value 0.8 and the smallest 0.2, and puts the largest in the
  // blue channel: (0.2, 0.2, 0.8).
  const Case cases[] = {
      {"nothing", {}, base},
      {"colour",
       with([](auto& s) {
         s.color = UIColor{0, 0.5, 1, 1};
       }),
       {0, 0.5, 1, 1}},
      {"white", with([](auto& s) { s.lightness = 100.0; }), {1, 1, 1, 1}},
      {"black", with([](auto& s) { s.lightness = -100.0; }), {0, 0, 0, 1}},
      {"grey", with([](auto& s) { s.saturation = -100.0; }), {0.5, 0.5, 0.5, 1}},
      {"hue of blue",
       with([](auto& s) {
         s.hue = UIColor{0, 0, 1, 1};
       }),
       {0.2, 0.2, 0.8, 1}},
  };
  for (const Case& c : cases) {
    UIColor out = NVXMapStyleApplyStylers(base, c.stylers);
    EXPECT_NEAR(out.red, c.expected.red, 1e-9) << c.name;
    EXPECT_NEAR(out.green, c.expected.green, 1e-9) << c.name;
    EXPECT_NEAR(out.blue, c.expected.blue, 1e-9) << c.name;
  }
  auto palette = NVXMapPalette::paletteForStyle(nullptr);
  auto hidden =
      style(R"([{"featureType":"administrative.country","stylers":[{"visibility":"off"}]}])");
  auto withoutBorders = NVXMapPalette::paletteForStyle(hidden.get());
  EXPECT_FALSE(withoutBorders.showsBorders);
  EXPECT_TRUE(withoutBorders.showsLand);
  // Hiding something must change the signature too, not only recolouring, since tiles with and
  // without borders differ.
  EXPECT_NE(withoutBorders.tileSignature(), palette.tileSignature());
}

TEST(BaseMapData, ReadsTheLevelsThatExistAndSaysWhatIsWrongWithTheOthers) {
  TemporaryFolder folder;
  folder.write("countries-50m.json", kIslandTopology);
  // The closing brace is left out on purpose, so this level exists but does not parse.
  folder.write("countries-10m.json", "{\"type\": \"Topology\"");
  LogCapture log;
  auto data = NVXBaseMapData::dataWithAtlasPath(folder.string());
  // Compares pointers: asking again for the same folder gives the same object, not an equal copy.
  EXPECT_EQ(data, NVXBaseMapData::dataWithAtlasPath(folder.string())) << "one per folder";
  const NVXBaseMapLayer* fine = data->layerForZoom(15);
  ASSERT_NE(fine, nullptr) << "the medium level stands in for the broken fine one";
  EXPECT_EQ(fine->landRings.size(), 2u);
  // The two countries share one border, which is counted once and not once for each ring.
  EXPECT_EQ(fine->borders.size(), 1u);
  EXPECT_EQ(data->layerForZoom(0), fine) << "and for the missing coarse one";
  EXPECT_EQ(log.countContaining("countries-10m.json: not JSON"), 1u);
  EXPECT_EQ(log.count(), 1u) << "a missing file is no error while another level exists";
}

TEST(BaseMapData, TheFolderComesFromTheEnvironmentFirst) {
  const char* before = std::getenv("NVX_WORLD_ATLAS");
  // The value is copied because setenv may invalidate the pointer that getenv returned; afterwards
  // the pointer only tells whether the variable was set.
  std::string saved = before ? before : "";
  setenv("NVX_WORLD_ATLAS", "/somewhere/else", 1);
  EXPECT_EQ(NVXBaseMapData::defaultAtlasPath(), "/somewhere/else");
  // An empty value counts as not set, and the default folder is used.
  setenv("NVX_WORLD_ATLAS", "", 1);
  EXPECT_NE(NVXBaseMapData::defaultAtlasPath().find("world-atlas"), std::string::npos);
  // Other tests in this process read the same environment, so a variable that was absent is
  // removed again and not left empty.
  if (before) {
    setenv("NVX_WORLD_ATLAS", saved.c_str(), 1);
  } else {
    unsetenv("NVX_WORLD_ATLAS");
  }
}

// With the real atlas installed (tools/setup-render-data.sh): Europe where it is.
TEST_F(MapDrawing, TheWorldAtlasPutsLandAndSeaWhereTheyAre) {
  auto atlas = NVXBaseMapData::dataWithAtlasPath(NVXBaseMapData::defaultAtlasPath());
  if (!std::filesystem::exists(atlas->atlasPath() + "/countries-50m.json")) {
    GTEST_SKIP() << "no world atlas in " << atlas->atlasPath();
  }
  showMap(400, 400, {46.8, 8.2}, 4);
  renderer.setBaseMapData(atlas);
  auto image = render(*window);
  // Land samples in the Swiss Alps, Paris and Rome; the water samples below lie in the Bay of
  // Biscay, the western Mediterranean and the North Sea, well away from the coasts.
  for (auto [lat, lon] : {std::pair{46.8, 8.2}, {48.8, 2.3}, {41.9, 12.5}}) {
    CGPoint p = pointOf({lat, lon});
    EXPECT_TRUE(near(pixel(image, p.x, p.y), kLand)) << lat << ", " << lon;
  }
  for (auto [lat, lon] : {std::pair{45.0, -5.0}, {39.0, 5.0}, {55.0, 3.0}}) {
    CGPoint p = pointOf({lat, lon});
    EXPECT_TRUE(near(pixel(image, p.x, p.y), kWater)) << lat << ", " << lon;
  }
}

}  // namespace
