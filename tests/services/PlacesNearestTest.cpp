// The nearest places from the database equal ranking every place on the sphere, also where
// distance in degrees of latitude and longitude misleads: far north, by the antimeridian and
// around the pole.

#include <gtest/gtest.h>

#include <pqxx/pqxx>

#include "services/places/PlacesLikelihoods.h"
#include "services/places/PlacesStorage.h"
#include "tests/services/PlacesClusterTestCase.h"

namespace {

class PlacesNearestTest : public PlacesClusterTestCase {
 protected:
  void SetUp() override {
    PlacesClusterTestCase::SetUp();
    if (IsSkipped()) return;
    connection_ = std::make_unique<pqxx::connection>(cluster_->primaryConnection());
    pqxx::work transaction(*connection_);
    // Around (70, 0): 100 places due north, 1 to 1.5 degrees away, and 20 along the
    // latitude, 2 to 3 degrees of longitude away, which on the sphere are about a third as
    // far: the nearest in degrees are all the northern ones, the nearest on the sphere all those
    // along the latitude.
    add(transaction, "SELECT 'north-' || i, 71 + i * 0.005, 0 FROM generate_series(0, 99) i");
    add(transaction,
        "SELECT 'along-' || i, 70, (2 + (i / 2) * 0.1) * (CASE WHEN i % 2 = 0 THEN 1 ELSE -1 END)"
        " FROM generate_series(0, 19) i");
    // Around (0, 178.95): 60 places to the west, 1.2 to 1.8 degrees away, and 20 across the
    // antimeridian, 1.1 to 1.3 degrees away but at the other end of the plane.
    add(transaction,
        "SELECT 'west-' || i, 0.001 * i, 177.75 - i * 0.01 FROM generate_series(0, 59) i");
    add(transaction,
        "SELECT 'across-' || i, 0.001 * i, -179.95 + i * 0.01 FROM generate_series(0, 19) i");
    // Around the north pole: a ring of 20 places at 89.95 degrees all around it, and 40 places
    // at 89.5 along one meridian, nearer in degrees of longitude to a point at 89.99, 0.
    add(transaction, "SELECT 'ring-' || i, 89.95, -180 + i * 18 FROM generate_series(0, 19) i");
    add(transaction, "SELECT 'meridian-' || i, 89.5 - i * 0.001, 0 FROM generate_series(0, 39) i");
    // Around (45, 10): a grid 0.01 degrees apart, many places at nearly equal distances.
    add(transaction,
        "SELECT 'grid-' || i || '-' || j, 45 + i * 0.01, 10 + j * 0.01 "
        "FROM generate_series(0, 14) i, generate_series(0, 14) j");
    transaction.commit();
  }
  void TearDown() override {
    if (connection_) {
      pqxx::work transaction(*connection_);
      transaction.exec("DELETE FROM places WHERE source = 'nearest-test'");
      transaction.commit();
    }
    PlacesClusterTestCase::TearDown();
  }
  // Places (id, lat, lon) from a query.
  static void add(pqxx::work& transaction, const std::string& places) {
    transaction.exec(
        "INSERT INTO places (place_id, source, row_order, name, lat, lon, radius_m, answer) "
        "SELECT id, 'nearest-test', 0, id, lat, lon, 50, '{}' FROM (" +
        places + ") AS p(id, lat, lon)");
  }
  // Every place ranked by the server's own great-circle ranking.
  std::vector<std::string> rankingEveryPlace(double lat, double lon, std::size_t count) {
    pqxx::nontransaction transaction(*connection_);
    std::vector<PlacesNeighbour> all;
    for (const auto& row : transaction.exec("SELECT place_id, lat, lon, row_order FROM places")) {
      PlacesServicePlace place;
      place.id = row[0].c_str();
      place.latitude = row[1].as<double>();
      place.longitude = row[2].as<double>();
      place.rowOrder = row[3].as<int64_t>();
      all.push_back({place, 0});
    }
    PlacesLikelihoods::rankNearest(lat, lon, all, count);
    return ids(all);
  }
  static std::vector<std::string> ids(const std::vector<PlacesNeighbour>& places) {
    std::vector<std::string> result;
    for (const auto& place : places)
      result.push_back(place.place.id);
    return result;
  }
  std::unique_ptr<pqxx::connection> connection_;
};

TEST_F(PlacesNearestTest, TheAnswerIsTheNearestOnTheSphere) {
  // The primary only: what was just written is there.
  PlacesStorage storage({cluster_->primaryConnection(), {}, 1, 2});
  struct Case {
    const char* where;
    double lat, lon;
  } cases[] = {
      {"where the nearest in degrees are not the nearest", 70, 0},
      {"by the antimeridian", 0, 178.95},
      {"by the antimeridian, from the other side", 0.01, -179.99},
      {"by the pole", 89.99, 0},
      {"in the grid", 45.073, 10.041},
      {"at a place of the grid", 45.05, 10.05},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ids(storage.nearest(c.lat, c.lon, 20)), rankingEveryPlace(c.lat, c.lon, 20))
        << c.where;
}

}  // namespace
