// The loader: idempotent per source, one transaction per source, a user's own places file.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "services/places/PlacesLoader.h"
#include "services/places/PlacesUserFile.h"
#include "tests/services/PlacesClusterTestCase.h"
#include "tests/support/TemporaryFolder.h"

namespace {

class PlacesLoaderTest : public PlacesClusterTestCase {
 protected:
  void SetUp() override {
    PlacesClusterTestCase::SetUp();
    if (IsSkipped()) return;
    connection_ = std::make_unique<pqxx::connection>(cluster_->primaryConnection());
  }
  void TearDown() override {
    if (connection_) {
      pqxx::work transaction(*connection_);
      transaction.exec("DELETE FROM places WHERE source <> 'fixture'");
      transaction.commit();
    }
    PlacesClusterTestCase::TearDown();
  }
  std::size_t count(const std::string& source) {
    pqxx::nontransaction transaction(*connection_);
    return transaction.exec_params1("SELECT count(*) FROM places WHERE source = $1", source)[0]
        .as<std::size_t>();
  }
  std::unique_ptr<pqxx::connection> connection_;
};

constexpr const char* kUserPlaces = R"({"type": "FeatureCollection", "features": [
  {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8.5, 47.3]},
   "properties": {"id": "home", "name": "Tab\tand \\ back'slash \"Home\""}},
  {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8.6, 47.4]},
   "properties": {"id": "work", "name": "Work", "address": "Line one\nline two"}}]})";

TEST_F(PlacesLoaderTest, LoadingASourceAgainReplacesIt) {
  PlacesLoader loader(*connection_);
  loader.createSchema();  // again: nothing changes
  EXPECT_EQ(count("fixture"), cluster_->fixturePlaceCount());
  EXPECT_EQ(loader.loadEmbeddedDatabase(cluster_->fixtureDatabasePath(), "fixture"),
            cluster_->fixturePlaceCount());
  EXPECT_EQ(count("fixture"), cluster_->fixturePlaceCount());
}

TEST_F(PlacesLoaderTest, AFailedLoadLeavesTheSourceAsItWas) {
  PlacesLoader loader(*connection_);
  // The fixture's IDs are taken by the source "fixture": the second source fails as a whole.
  EXPECT_THROW(loader.loadEmbeddedDatabase(cluster_->fixtureDatabasePath(), "copy"),
               std::exception);
  EXPECT_EQ(count("copy"), 0u);
  EXPECT_EQ(count("fixture"), cluster_->fixturePlaceCount());
  EXPECT_THROW(loader.loadEmbeddedDatabase("/nonexistent/places.db", "fixture"),
               std::runtime_error);
  EXPECT_EQ(count("fixture"), cluster_->fixturePlaceCount());
}

// A table made before places carried their answer gets it from its own columns.
TEST_F(PlacesLoaderTest, ATableWithoutAnswersGetsThemFromItsColumns) {
  auto answers = [&] {
    pqxx::nontransaction transaction(*connection_);
    std::map<std::string, nlohmann::json> byID;
    for (const auto& row : transaction.exec("SELECT place_id, answer FROM places"))
      byID[row[0].c_str()] = nlohmann::json::parse(row[1].c_str());
    return byID;
  };
  auto loaded = answers();
  ASSERT_EQ(loaded.size(), cluster_->fixturePlaceCount());
  {
    pqxx::work transaction(*connection_);
    transaction.exec("ALTER TABLE places DROP COLUMN answer");
    transaction.commit();
  }
  PlacesLoader loader(*connection_);
  loader.createSchema();
  EXPECT_EQ(answers(), loaded);
  // As the loader writes them again.
  loader.loadEmbeddedDatabase(cluster_->fixtureDatabasePath(), "fixture");
  EXPECT_EQ(answers(), loaded);
}

// A table made when the nearest were found by a geography point gets the unit-sphere points
// the nearest statement orders by, for the places it holds, and loses the geography column.
TEST_F(PlacesLoaderTest, ATableWithGeographyPointsGetsUnitSpherePoints) {
  auto unitPoints = [&] {
    pqxx::nontransaction transaction(*connection_);
    return transaction.exec1(
        "SELECT count(*) FILTER (WHERE unit_xyz = nvx_unit_xyz(lat, lon)), "
        "count(*) FROM places");
  };
  {
    pqxx::work transaction(*connection_);
    transaction.exec("ALTER TABLE places DROP COLUMN unit_xyz");
    transaction.exec(
        "ALTER TABLE places ADD COLUMN geog geography(Point, 4326) GENERATED ALWAYS AS "
        "(ST_SetSRID(ST_MakePoint(lon, lat), 4326)::geography) STORED");
    transaction.exec("CREATE INDEX places_geog ON places USING gist (geog)");
    transaction.commit();
  }
  PlacesLoader(*connection_).createSchema();
  auto counts = unitPoints();
  EXPECT_EQ(counts[0].as<std::size_t>(), cluster_->fixturePlaceCount());
  EXPECT_EQ(counts[1].as<std::size_t>(), cluster_->fixturePlaceCount());
  pqxx::nontransaction transaction(*connection_);
  EXPECT_TRUE(transaction
                  .exec1("SELECT to_regclass('places_geog') IS NULL AND NOT EXISTS "
                         "(SELECT 1 FROM pg_attribute WHERE attrelid = 'places'::regclass "
                         "AND attname = 'geog' AND NOT attisdropped)")[0]
                  .as<bool>());
  EXPECT_TRUE(transaction.exec1("SELECT to_regclass('places_unit_xyz') IS NOT NULL")[0].as<bool>());
}

TEST_F(PlacesLoaderTest, AUsersOwnPlacesKeepTheirTextExactly) {
  TemporaryFolder folder;
  std::string file = folder.write("mine.geojson", kUserPlaces);
  PlacesUserFile places(file);
  PlacesLoader loader(*connection_);
  EXPECT_EQ(loader.loadEmbeddedDatabase(places.databasePath(), "mine", true), 2u);
  pqxx::nontransaction transaction(*connection_);
  auto rows = transaction.exec(
      "SELECT name, address, user_place FROM places WHERE source = 'mine' ORDER BY row_order");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].as<std::string>(), "Tab\tand \\ back'slash \"Home\"");
  EXPECT_EQ(rows[1][1].as<std::string>(), "Line one\nline two");
  EXPECT_TRUE(rows[0][2].as<bool>());
  EXPECT_THROW(PlacesUserFile(folder.write("bad.txt", "x")), std::runtime_error);
}

// The replica reads with hot_standby_feedback: the vacuum after a load waits until it has
// seen the load, or it would keep every replaced row (and its index entries).
TEST_F(PlacesLoaderTest, TheVacuumAfterALoadRemovesTheReplacedPlaces) {
  {
    pqxx::nontransaction transaction(*connection_);
    transaction.exec("CREATE EXTENSION IF NOT EXISTS pgstattuple");
  }
  TemporaryFolder folder;
  PlacesUserFile places(folder.write("mine.geojson", kUserPlaces));
  PlacesLoader loader(*connection_);
  loader.loadEmbeddedDatabase(places.databasePath(), "mine", true);
  loader.loadEmbeddedDatabase(places.databasePath(), "mine", true);
  pqxx::nontransaction transaction(*connection_);
  EXPECT_EQ(transaction.exec1("SELECT dead_tuple_count FROM pgstattuple('places')")[0].as<long>(),
            0);
}

// The nearest index is built again from the table after a load that wrote much of it, and
// left as it is after a small one.
TEST_F(PlacesLoaderTest, TheNearestIndexIsRebuiltAfterALoadOfMuchOfTheTable) {
  auto indexFile = [&] {
    pqxx::nontransaction transaction(*connection_);
    return transaction
        .exec1(
            "SELECT c.relfilenode FROM pg_class c JOIN pg_index i ON i.indexrelid = c.oid "
            "WHERE c.relname = 'places_unit_xyz' AND i.indisvalid")[0]
        .as<long>();
  };
  ASSERT_GE(cluster_->fixturePlaceCount(), 20u);
  long before = indexFile();
  TemporaryFolder folder;
  PlacesUserFile places(folder.write("mine.geojson", kUserPlaces));
  PlacesLoader loader(*connection_);
  loader.loadEmbeddedDatabase(places.databasePath(), "mine", true);
  EXPECT_EQ(indexFile(), before);
  loader.loadEmbeddedDatabase(cluster_->fixtureDatabasePath(), "fixture");
  EXPECT_NE(indexFile(), before);
  pqxx::nontransaction transaction(*connection_);
  EXPECT_EQ(
      transaction.exec1("SELECT count(*) FROM pg_class WHERE relname LIKE 'places_unit_xyz%'")[0]
          .as<int>(),
      1);
}

}  // namespace
