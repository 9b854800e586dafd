#include "sdk/places/NVXPlacesAreaIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <numeric>
#include <random>

#include "platform/foundation/NSException.h"
#include "sdk/maps/NVXCoordinateBounds.h"

namespace {

std::shared_ptr<NVXCoordinateBounds> boundsOf(double south, double west, double north,
                                              double east) {
  // From the west edge eastwards to the east edge, however wide.
  return NVXCoordinateBounds::initWithRegion(
      {{south, west}, {south, east}, {north, west}, {north, east}});
}

std::shared_ptr<NVXCoordinateBounds> allLongitudes(double south, double north) {
  return NVXCoordinateBounds::initWithCoordinateCoordinate({south, -180}, {north, 180});
}

// Every place tested, in prominence order.
std::vector<uint32_t> scanned(const std::vector<CLLocationCoordinate2D>& coordinates,
                              const std::vector<uint32_t>& order, const NVXCoordinateBounds& bounds,
                              std::size_t limit) {
  std::vector<uint32_t> inside;
  for (uint32_t position : order) {
    if (inside.size() == limit) break;
    if (bounds.containsCoordinate(coordinates[position])) inside.push_back(position);
  }
  return inside;
}

std::vector<uint32_t> answer(const NVXPlacesAreaIndex& index, const NVXCoordinateBounds& bounds,
                             std::size_t limit) {
  std::vector<uint32_t> out = {12345};  // replaced, not appended to
  index.placesInBoundsLimitInto(bounds, limit, out);
  return out;
}

TEST(NVXPlacesAreaIndex, AnswersAsTestingEveryPlaceInProminenceOrderWould) {
  // Places where the edges are hard: the antimeridian written both ways, the poles, band
  // boundaries, repeated spots; and anywhere else on the globe.
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<CLLocationCoordinate2D> coordinates;
  const CLLocationCoordinate2D hard[] = {{-16.5, 180},   {-16.5, -180}, {90, 10},      {-90, -10},
                                         {47.3, 8.5},    {47.3, 8.5},   {0, 0},        {0.1, 179.9},
                                         {-0.1, -179.9}, {78.2, 15.6},  {-89.99, 180}, {0, 10}};
  coordinates.insert(coordinates.end(), std::begin(hard), std::end(hard));
  while (coordinates.size() < 3000) {
    double latitude = std::asin(2 * unit(random) - 1) * 180 / std::numbers::pi;
    switch (coordinates.size() % 4) {
      case 0:  // near the antimeridian
        coordinates.push_back({latitude, std::remainder(180 + (unit(random) - 0.5) * 4, 360.0)});
        break;
      case 1:  // on a band's edge
        coordinates.push_back({std::round(latitude * 10) / 10, unit(random) * 360 - 180});
        break;
      default:
        coordinates.push_back({latitude, unit(random) * 360 - 180});
    }
  }
  std::vector<uint32_t> order(coordinates.size());
  std::iota(order.begin(), order.end(), 0u);
  std::shuffle(order.begin(), order.end(), random);
  auto index = NVXPlacesAreaIndex::initWithCoordinatesProminenceOrder(coordinates, order);

  std::vector<std::shared_ptr<NVXCoordinateBounds>> cases = {
      allLongitudes(-90, 90),              // the whole world
      boundsOf(-90, -180, 90, 180),        // the antimeridian, pole to pole
      boundsOf(-20, 175, -10, -175),       // across the antimeridian
      boundsOf(-20, 180, -10, 180),        // only the antimeridian
      boundsOf(-20, -180, -10, -180),      // the same, written as -180
      boundsOf(-20, 170, -10, 180),        // up to it from the west
      boundsOf(-20, -180, -10, -170),      // from it eastwards
      boundsOf(47.3, 8.5, 47.3, 8.5),      // one spot, twice
      allLongitudes(80, 90),               // the north pole's cap
      boundsOf(-10, 10, 10, 5),            // all the way round but 5 degrees
      boundsOf(-10, 10, 10, 10 - 1e-10),   // all the way round but a hair
      allLongitudes(0.1, 0.2),             // one band, whole
      boundsOf(-50, -179.99, 50, 179.99),  // all but the antimeridian's sliver
  };
  std::uniform_real_distribution<double> longitude(-180, 180);
  for (int i = 0; i < 3000; ++i) {
    // Corners near places, and areas from a street to half the world.
    const auto& at = coordinates[random() % coordinates.size()];
    double height = std::pow(10, unit(random) * 5 - 3), width = std::pow(10, unit(random) * 5 - 3);
    double south = std::max(-90.0, at.latitude - unit(random) * height);
    double west = std::remainder(at.longitude - unit(random) * width, 360.0);
    cases.push_back(boundsOf(south, west, std::min(90.0, south + height),
                             std::remainder(west + std::min(width, 359.0), 360.0)));
  }
  for (const auto& bounds : cases) {
    ASSERT_TRUE(bounds->isValid()) << bounds->description();
    for (std::size_t limit :
         {std::size_t(1), std::size_t(7), std::size_t(60), coordinates.size()}) {
      ASSERT_EQ(answer(*index, *bounds, limit), scanned(coordinates, order, *bounds, limit))
          << bounds->description() << " limit " << limit;
    }
  }
}

TEST(NVXPlacesAreaIndex, RanksFollowTheProminenceOrder) {
  std::vector<CLLocationCoordinate2D> coordinates = {{1, 1}, {2, 2}, {3, 3}};
  auto index = NVXPlacesAreaIndex::initWithCoordinatesProminenceOrder(coordinates, {2, 0, 1});
  EXPECT_EQ(index->prominenceRankAt(2), 0u);
  EXPECT_EQ(index->prominenceRankAt(0), 1u);
  EXPECT_EQ(index->prominenceRankAt(1), 2u);
  EXPECT_EQ(answer(*index, *boundsOf(0, 0, 5, 5), 10), (std::vector<uint32_t>{2, 0, 1}));
  EXPECT_EQ(answer(*index, *boundsOf(0, 0, 2, 2), 10), (std::vector<uint32_t>{0, 1}))
      << "edges included";
}

TEST(NVXPlacesAreaIndex, NoBoundsNoLimitOrNoPlacesAnswerNothing) {
  std::vector<CLLocationCoordinate2D> coordinates = {{1, 1}};
  auto index = NVXPlacesAreaIndex::initWithCoordinatesProminenceOrder(coordinates, {0});
  EXPECT_TRUE(answer(*index, *NVXCoordinateBounds::init(), 10).empty());
  EXPECT_TRUE(
      answer(*index, *NVXCoordinateBounds::initWithCoordinateCoordinate({5, NAN}, {6, 7}), 10)
          .empty());
  EXPECT_TRUE(answer(*index, *boundsOf(0, 0, 5, 5), 0).empty());
  auto empty = NVXPlacesAreaIndex::initWithCoordinatesProminenceOrder({}, {});
  EXPECT_TRUE(answer(*empty, *boundsOf(-90, -180, 90, 180), 10).empty());
}

TEST(NVXPlacesAreaIndex, AnOrderThatIsNotEveryPlaceOnceIsMisuse) {
  std::vector<CLLocationCoordinate2D> coordinates = {{1, 1}, {2, 2}};
  for (const std::vector<uint32_t>& order : {std::vector<uint32_t>{0}, {0, 0}, {0, 2}, {1, 0, 1}}) {
    EXPECT_THROW(NVXPlacesAreaIndex::initWithCoordinatesProminenceOrder(coordinates, order),
                 NSException)
        << testing::PrintToString(order);
  }
}

}  // namespace
