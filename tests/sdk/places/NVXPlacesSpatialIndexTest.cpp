/*
 * Checks the nearest-place search against a plain scan that measures every coordinate. Both sides
 * must return the same indices in the same order, equal distances being ranked by the lower index,
 * and the distances themselves are compared separately with a small tolerance. The coordinates and
 * queries are generated to crowd the places where longitude and latitude behave badly: the
 * antimeridian, both poles, antipodes and repeated points.
 */
#include "sdk/places/NVXPlacesSpatialIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "sdk/places/NVXGeodesy.h"

namespace {

using Neighbour = NVXPlacesSpatialIndex::Neighbour;

// Every coordinate's distance, sorted by (distance, index): the answer the index must give.
std::vector<uint32_t> bruteForceNearest(const std::vector<CLLocationCoordinate2D>& coordinates,
                                        CLLocationCoordinate2D query, std::size_t count) {
  // Pairs compare by distance first and by index second, which gives the required order for ties
  // without a comparator of its own.
  std::vector<std::pair<double, uint32_t>> all;
  all.reserve(coordinates.size());
  for (std::size_t i = 0; i < coordinates.size(); ++i)
    all.push_back({NVXGreatCircleDistance(query, coordinates[i]), static_cast<uint32_t>(i)});
  // Without this limit the middle iterator of the partial sort would pass the end when more are
  // asked for than exist: 20 asked of 3 places gives 3.
  count = std::min(count, all.size());
  std::partial_sort(all.begin(), all.begin() + count, all.end());
  std::vector<uint32_t> indices;
  for (std::size_t i = 0; i < count; ++i)
    indices.push_back(all[i].second);
  return indices;
}

// Drops the distances, so that the order can be compared exactly while rounding differences in the
// metres are left to a separate check.
std::vector<uint32_t> indicesOf(const std::vector<Neighbour>& neighbours) {
  std::vector<uint32_t> indices;
  for (const auto& neighbour : neighbours)
    indices.push_back(neighbour.index);
  return indices;
}

CLLocationCoordinate2D wrapped(double latitude, double longitude) {
  latitude = std::clamp(latitude, -90.0, 90.0);
  longitude = std::remainder(longitude, 360.0);
  return {latitude, longitude};
}

// Points uniform over the sphere, dense clusters (cities), and bands hugging the antimeridian
// and both poles, with exact duplicates among them.
std::vector<CLLocationCoordinate2D> generatedCoordinates(std::mt19937_64& random) {
  // The area of a band on a sphere grows with the sine of its latitude, so the arcsine of a
  // uniform number spreads points evenly: 0.5 gives 30 degrees. Drawing latitudes uniformly would
  // crowd the poles.
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_real_distribution<double> longitude(-180, 180);
  std::normal_distribution<double> spread(0, 0.05);
  std::vector<CLLocationCoordinate2D> coordinates;
  for (int i = 0; i < 800; ++i)
    coordinates.push_back({std::asin(unit(random)) * 180 / std::numbers::pi, longitude(random)});
  for (int cluster = 0; cluster < 10; ++cluster) {
    CLLocationCoordinate2D centre{std::asin(unit(random)) * 180 / std::numbers::pi,
                                  longitude(random)};
    for (int i = 0; i < 80; ++i)
      coordinates.push_back(
          wrapped(centre.latitude + spread(random), centre.longitude + spread(random)));
  }
  for (int i = 0; i < 200; ++i) {
    coordinates.push_back(wrapped(unit(random) * 60, 180 + unit(random) * 0.5));
    coordinates.push_back({90 - std::abs(unit(random)) * 0.5, longitude(random)});
    coordinates.push_back({-90 + std::abs(unit(random)) * 0.5, longitude(random)});
  }
  coordinates.push_back({90, 0});
  coordinates.push_back({-90, 45});
  // Ties: the same coordinate many times over, which only the index order can rank.
  for (int i = 0; i < 30; ++i)
    coordinates.push_back({10, 20});
  // Scatters the 30 equal points across the indices, so ranking them by index is not the same as
  // keeping a consecutive run.
  std::shuffle(coordinates.begin(), coordinates.end(), random);
  return coordinates;
}

TEST(NVXPlacesSpatialIndexTest, AnswersEqualABruteForceScanEverywhere) {
  // A fixed seed repeats the same points and queries on each run with the same standard library,
  // so a reported mismatch can be reproduced.
  std::mt19937_64 random(20240611);
  auto coordinates = generatedCoordinates(random);
  auto index = NVXPlacesSpatialIndex::initWithCoordinates(coordinates);
  ASSERT_EQ(index->count(), coordinates.size());

  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_real_distribution<double> longitude(-180, 180);
  std::vector<CLLocationCoordinate2D> queries;
  for (int i = 0; i < 4000; ++i)
    queries.push_back({std::asin(unit(random)) * 180 / std::numbers::pi, longitude(random)});
  for (int i = 0; i < 2000; ++i) {
    queries.push_back(wrapped(unit(random) * 70, 180 + unit(random) * 0.2));
    queries.push_back({90 - std::abs(unit(random)), longitude(random)});
  }
  for (int i = 0; i < 1500; ++i)
    queries.push_back({-90 + std::abs(unit(random)), longitude(random)});
  // On the data itself, on the poles, on the duplicated point.
  for (int i = 0; i < 490; ++i)
    queries.push_back(coordinates[random() % coordinates.size()]);
  // {0, 180} and {0, -180} are one spot written in two ways, and {-10, -160} is the antipode of
  // the repeated point {10, 20}, where its 30 copies are as far away as a place can be.
  for (CLLocationCoordinate2D exact : {CLLocationCoordinate2D{90, 0},
                                       {-90, 0},
                                       {90, 179},
                                       {0, 180},
                                       {0, -180},
                                       {10, 20},
                                       {10.0001, 20},
                                       {-10, -160},
                                       {47.3769, 8.5417},
                                       {-33.9, 151.2}})
    queries.push_back(exact);
  ASSERT_EQ(queries.size(), 10000u);

  std::vector<Neighbour> answer;
  int mismatches = 0;
  for (const auto& query : queries) {
    // The answer vector is reused from query to query, so the call must replace its contents;
    // entries left from the last query would show up as a mismatch.
    index->nearestCountInto(query, 20, answer);
    auto expected = bruteForceNearest(coordinates, query, 20);
    if (indicesOf(answer) != expected) {
      // Only the first three mismatches are printed, while the final check reports their full
      // number. The distances of a wrong answer are skipped, since its entries may not even match
      // in count.
      if (++mismatches <= 3) ADD_FAILURE() << "at " << query.latitude << ", " << query.longitude;
      continue;
    }
    // Metres from the chord agree with the great-circle formula to well under a millimetre.
    for (std::size_t i = 0; i < answer.size(); ++i) {
      double expected = NVXGreatCircleDistance(query, coordinates[answer[i].index]);
      // The allowance is a micrometre plus a share of the distance: at 20,000 km the share adds
      // 0.02 millimetres.
      ASSERT_NEAR(answer[i].metres, expected, 1e-6 + 1e-12 * expected);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(NVXPlacesSpatialIndexTest, SmallAndDegenerateSets) {
  std::vector<Neighbour> answer;
  auto empty = NVXPlacesSpatialIndex::initWithCoordinates({});
  empty->nearestCountInto({0, 0}, 20, answer);
  EXPECT_TRUE(answer.empty());

  struct Case {
    const char* name;
    std::vector<CLLocationCoordinate2D> coordinates;
    std::size_t count;
  };
  std::vector<CLLocationCoordinate2D> same(50, CLLocationCoordinate2D{47.37, 8.54});
  std::vector<CLLocationCoordinate2D> line;
  // Forty points 9 degrees apart run from -180 to 171, a full circle without a repeated point.
  // Seen from {0, 0}, they lie in pairs at equal distances east and west.
  for (int i = 0; i < 40; ++i)
    line.push_back({0, -180 + i * 9.0});
  const Case cases[] = {
      {"one place", {{1, 2}}, 20},
      {"fewer places than asked", {{1, 2}, {-5, 170}, {80, -179}}, 20},
      {"all at one spot: index order decides", same, 20},
      {"around the equator, antipodes included", line, 40},
      {"none asked", line, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto index = NVXPlacesSpatialIndex::initWithCoordinates(c.coordinates);
    // The third query is the antipode of the second, and of the spot shared by the 50 equal
    // places: 8.54 - 180 = -171.46. From the pole, every point of the equator line is equally far.
    for (CLLocationCoordinate2D query :
         {CLLocationCoordinate2D{0, 0}, {47.37, 8.54}, {-47.37, -171.46}, {90, 0}}) {
      index->nearestCountInto(query, c.count, answer);
      EXPECT_EQ(indicesOf(answer), bruteForceNearest(c.coordinates, query, c.count));
    }
  }
}

}  // namespace
