#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/uikit/UIScreen.h"
#include "render/NVXBaseMapData.h"
#include "render/NVXMapWays.h"
#include "render/NVXViewRenderer.h"
#include "sdk/places/NVXOSMWaysReader.h"
#include "tests/placepicker/screen/ScreenTestCase.h"
#include "tests/render/GoldenImage.h"

namespace {

// Places around Lake Zürich as the places database ranks them (by population), with the
// city's districts named as GeoNames names them.
std::vector<NVXPlaceDot> lakeZurichPlaces(const NVXCoordinateBounds&, double) {
  return {
      {{47.36667, 8.55000}, "Zürich", 1},
      {{47.42326, 8.52166}, "Zürich (Kreis 11)", 2},
      {{47.35785, 8.50296}, "Zürich (Kreis 3)", 3},
      {{47.34710, 8.72090}, "Uster", 4},
      {{47.39720, 8.61860}, "Dübendorf", 5},
      {{47.36630, 8.58010}, "Zürich (Kreis 7)", 6},
      {{47.39223, 8.54381}, "Zürich (Kreis 6)", 7},
      {{47.33756, 8.52110}, "Zürich (Kreis 2)", 8},
      {{47.23030, 8.67170}, "Wädenswil", 9},
      {{47.25960, 8.59750}, "Horgen", 10},
      {{47.31000, 8.52470}, "Adliswil", 11},
      {{47.29520, 8.56350}, "Thalwil", 12},
      {{47.31890, 8.58390}, "Küsnacht", 13},
      {{47.27050, 8.64360}, "Meilen", 14},
      {{47.24070, 8.72400}, "Stäfa", 15},
      {{47.34000, 8.57400}, "Zollikon", 16},
      {{47.20630, 8.70680}, "Richterswil", 17},
      {{47.25530, 8.69470}, "Männedorf", 18},
      {{47.35420, 8.55950}, "Zürich (Kreis 8)", 19},
      {{47.37170, 8.54220}, "Zürich (Kreis 1) / Rathaus", 20},
      {{47.32440, 8.54600}, "Kilchberg", 21},
      {{47.29010, 8.61470}, "Herrliberg", 22},
      {{47.30450, 8.59090}, "Erlenbach", 23},
      {{47.30700, 8.55670}, "Rüschlikon", 24},
      {{47.26410, 8.67890}, "Uetikon am See", 25},
      {{47.27450, 8.57850}, "Oberrieden", 26},
      {{47.22660, 8.81840}, "Rapperswil", 27},
      {{47.21880, 8.78230}, "Freienbach", 28},
      {{47.20160, 8.76820}, "Pfäffikon", 29},
      {{47.25810, 8.86330}, "Rüti", 30},
      {{47.24000, 8.93000}, "Schmerikon", 31},
      {{47.24420, 8.77630}, "Feldbach", 32},
      {{47.37790, 8.54030}, "Zürich HB", 40},
      {{47.37000, 8.54400}, "Grossmünster", 41},
      {{47.36970, 8.53920}, "Paradeplatz", 42},
      {{47.37630, 8.54800}, "ETH Zürich", 43},
      {{47.36670, 8.54500}, "Bellevue", 44},
      {{47.36500, 8.54660}, "Opernhaus", 45},
      {{47.37290, 8.54100}, "Lindenhof", 46},
  };
}

// The picker screen over Zürich with the base map data that tools/setup-render-data.sh
// installs and the hand-drawn streets and water of tests/render/fixtures, at the zoom levels
// where people pick.
class MapGoldenImage : public ScreenTestCase {
 protected:
  void SetUp() override {
    auto data = NVXBaseMapData::dataWithSources(NVXBaseMapData::defaultSources());
    if (!std::filesystem::exists(data->sources().regionsFile)) {
      GTEST_SKIP() << "no base map data in " << NVXBaseMapData::defaultPackagesPath()
                   << " (tools/setup-render-data.sh installs it)";
    }
    renderer = std::make_unique<NVXViewRenderer>(UIScreen::mainScreen()->scale());
    renderer->setBaseMapData(data);
    renderer->setMapWays(fixtureWays());
    renderer->setPlaceDotProvider(lakeZurichPlaces);
    showWithViewport();
    settle();
  }

  static std::shared_ptr<NVXMapWays> fixtureWays() {
    std::vector<NVXMapWay> ways;
    NVXOSMWaysReport report;
    std::string error;
    bool read = NVXOSMWaysReader::readFileWaysReportError(
        std::string(NVX_SOURCE_DIR) + "/tests/render/fixtures/zurich-centre.osm",
        [&](NVXOSMWay&& way) {
          if (auto wayClass = NVXMapWays::classForTags(way.tags, way.closed))
            ways.push_back({*wayClass, std::move(way.points)});
        },
        &report, &error);
    EXPECT_TRUE(read) << error;
    return NVXMapWays::waysWithList(ways);
  }

  // Moves the camera; the search it starts is answered with `count` places around the target.
  void showAt(CLLocationCoordinate2D target, float zoom, int count, double spread) {
    map()->moveCamera(NVXCameraUpdate::setTargetZoom(target, zoom));
    runTurns();
    settle();
    std::vector<std::shared_ptr<NVXPlace>> places;
    const char* types[] = {"cafe", "restaurant", "museum", "bank", "park", "store"};
    for (int i = 0; i < count; ++i) {
      double angle = i * 2.39996, radius = spread * std::sqrt((i + 0.5) / count);
      places.push_back(makePlace("p" + std::to_string(i),
                                 target.latitude + radius * std::sin(angle),
                                 target.longitude + 1.4 * radius * std::cos(angle),
                                 {types[i % 6]}));
    }
    answerSnap(places, places.front());
    settle();
  }

  std::shared_ptr<CGImage> render() { return renderer->renderWindow(*window, now()); }

  // A map as wide as a desktop window at scale 1, with the base map alone (and the dots).
  std::shared_ptr<CGImage> renderWideMap(CLLocationCoordinate2D target, float zoom,
                                         NVXPlaceDotProvider dots) {
    auto wide = UIWindow::initWithFrame(CGRectMake(0, 0, 1280, 760));
    auto map = NVXMapView::initWithFrame(wide->bounds());
    wide->addSubview(map);
    wide->makeKeyAndVisible();
    map->moveCamera(NVXCameraUpdate::setTargetZoom(target, zoom));
    runTurns();
    NVXViewRenderer wideRenderer(1);
    wideRenderer.setBaseMapData(renderer->baseMapData());
    wideRenderer.setMapWays(nullptr);
    wideRenderer.setPlaceDotProvider(std::move(dots));
    return wideRenderer.renderWindow(*wide, now());
  }

  std::unique_ptr<NVXViewRenderer> renderer;
};

// The old town: the end of the lake, the Limmat through the town, streets and tram, the
// landmarks' names clear of the markers and the pin.
TEST_F(MapGoldenImage, ZurichAtZoom15) {
  showAt({47.3712, 8.5418}, 15, 6, 0.0025);
  EXPECT_EQ(GoldenImage::check(render(), "map-zurich-z15"), "");
}

// The lake from the city down its shores, the towns around it by prominence, and twenty
// results near the pin drawn as a few markers that say how many they stand for.
TEST_F(MapGoldenImage, LakeZurichAtZoom12) {
  showAt({47.3050, 8.6000}, 12, 20, 0.004);
  EXPECT_EQ(GoldenImage::check(render(), "map-zurich-z12"), "");
}

// The whole lake does not fit a phone at zoom 12 (it is 40 km long): a map as wide as a
// desktop window shows it from Zürich to the Obersee, with every shore's towns.
TEST_F(MapGoldenImage, TheWholeLakeAtZoom12) {
  EXPECT_EQ(GoldenImage::check(renderWideMap({47.2840, 8.7400}, 12, lakeZurichPlaces),
                               "map-lake-zurich-z12"),
            "");
}

// A coast at city zoom from the seas' cells: Copenhagen's harbour, Amager and Saltholm, which
// Natural Earth's coast at 1:10m misses by kilometres.
TEST_F(MapGoldenImage, TheCoastOfCopenhagenAtZoom12) {
  const std::string& seas = renderer->baseMapData()->sources().seasFile;
  if (!std::filesystem::exists(seas))
    GTEST_SKIP() << "no " << seas << " (tools/setup-render-data.sh cuts it)";
  EXPECT_EQ(GoldenImage::check(renderWideMap({55.6761, 12.5683}, 12, {}), "map-copenhagen-z12"),
            "");
}

}  // namespace
