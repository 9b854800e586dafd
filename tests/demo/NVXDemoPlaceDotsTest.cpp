// The demo's place dots: an area query on the embedded database the picker answers from,
// handed to the renderer of both the window and the scripted session.
#include "demo/NVXDemoPlaceDots.h"

#include <gtest/gtest.h>

#include "demo/NVXDemoFrameRenderer.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/UIWindow.h"
#include "sdk/maps/NVXCameraUpdate.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/maps/NVXMapView.h"
#include "sdk/places/NVXEmbeddedPlacesBackend.h"
#include "sdk/places/NVXInMemoryPlacesBackend.h"
#include "sdk/places/NVXPlacesAreaQuery.h"
#include "tests/sdk/places/PlacesDatabaseTestSupport.h"
#include "tests/support/PlatformTestCase.h"

namespace {

// The fixture's Zürich, the most prominent of its places.
constexpr CLLocationCoordinate2D kZurich{47.36667, 8.55};

class DemoPlaceDotsTest : public PlatformTestCase {
 protected:
  // Wires the query to the same sink the tests read, so whatever goes wrong while opening the
  // fixture shows up in told.
  std::shared_ptr<NVXPlacesAreaQuery> fixtureQuery() {
    return NVXDemoPlaceDots::areaQueryForBackend(
        NVXEmbeddedPlacesBackend::initWithDatabasePath(fixture.path()), log());
  }
  // The sink captures this and appends to told, so it must not be called once the test object is
  // gone.
  NVXDemoPlaceDots::Sink log() {
    return [this](const std::string& line) { told.push_back(line); };
  }

  FixturePlacesDatabase fixture;
  std::vector<std::string> told;
};

TEST_F(DemoPlaceDotsTest, TheEmbeddedDatabaseGivesTheDotsOfItsFile) {
  auto query = fixtureQuery();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->databasePath(), fixture.path());
  auto provider = NVXDemoPlaceDots::providerForAreaQuery(query);
  ASSERT_TRUE(provider);
  auto dots =
      provider(*NVXCoordinateBounds::initWithCoordinateCoordinate({47.3, 8.4}, {47.5, 8.7}), 14);
  // Asserted rather than expected, because the checks below index up to dots[28].
  ASSERT_EQ(dots.size(), 29u);
  EXPECT_EQ(dots[0].name, "Zürich");
  EXPECT_DOUBLE_EQ(dots[0].coordinate.latitude, kZurich.latitude);
  EXPECT_EQ(dots[28].name, "Zurich") << "the airport, last";
  // Strictly rising ranks mean no two dots tie, so the first and last names checked above are
  // fixed by rank and not by chance order.
  for (std::size_t i = 1; i < dots.size(); ++i)
    EXPECT_LT(dots[i - 1].rank, dots[i].rank);
  EXPECT_TRUE(told.empty());
}

TEST_F(DemoPlaceDotsTest, OtherBackendsAndBadFilesGiveNoDots) {
  EXPECT_EQ(NVXDemoPlaceDots::areaQueryForBackend(NVXInMemoryPlacesBackend::sampleBackend(), log()),
            nullptr);
  // Checked before the missing file is tried, since told gathers lines over the whole test: a
  // backend of another kind must yield null in silence.
  EXPECT_TRUE(told.empty()) << "the sample is not a failure";
  EXPECT_FALSE(NVXDemoPlaceDots::providerForAreaQuery(nullptr));

  std::string missing = fixture.folder().string() + "/missing.db";
  EXPECT_EQ(NVXDemoPlaceDots::areaQueryForBackend(
                NVXEmbeddedPlacesBackend::initWithDatabasePath(missing), log()),
            nullptr);
  // One line in total shows that the missing file was reported once and the two calls before it
  // added nothing; it also guards told[0].
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("no place dots"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find(missing), std::string::npos) << told[0];
}

TEST_F(DemoPlaceDotsTest, TheFramesOfAMapShowTheDotsOfTheQuery) {
  if (!NVXDemoFrameRenderer::isAvailable())
    GTEST_SKIP() << NVXDemoFrameRenderer::unavailableReason();
  auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 300, 300));
  window->makeKeyAndVisible();
  auto map = NVXMapView::initWithFrame(CGRectMake(0, 0, 300, 300));
  window->addSubview(map);
  map->moveCamera(NVXCameraUpdate::setTargetZoom(kZurich, 15));
  runTurns();

  NVXDemoFrameRenderer withDots(1, fixtureQuery());
  // Same window, same map and same first argument: the query is what differs, so a pixel that
  // differs between the two frames is put down to the dots.
  NVXDemoFrameRenderer without(1, nullptr);
  auto dotted = withDots.render(*window, now());
  auto plain = without.render(*window, now());
  ASSERT_NE(dotted, nullptr);
  ASSERT_NE(plain, nullptr);
  // The map fills the window from its origin and the lookup counts one pixel per point, so the
  // projected point serves as pixel index once the casts drop its fraction.
  CGPoint at = map->projection().pointForCoordinate(kZurich);
  auto x = static_cast<std::size_t>(at.x), y = static_cast<std::size_t>(at.y);
  EXPECT_NE(dotted->pixelAt(x, y), plain->pixelAt(x, y)) << "a dot on Zürich";
  // Its name to the right of it.
  int changed = 0;
  // Compares 52 pixels of a single row, from 8 to 59 right of the dot's centre. Starting at 8
  // keeps the dot itself out, and asking for more than 5 changes keeps a few stray pixels from
  // passing as a name.
  for (std::size_t dx = 8; dx < 60; ++dx)
    changed += dotted->pixelAt(x + dx, y) != plain->pixelAt(x + dx, y);
  EXPECT_GT(changed, 5) << "its name beside it";
}

}  // namespace
