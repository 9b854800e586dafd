/*
 * Exercises place search by name over a real database file in a temporary folder. The fixture
 * writes the open-data table and then the user's places in one transaction, closes the writer and
 * opens the file for reading; the tests compare the returned IDs together with their order. The
 * order of the tables carries meaning: places outside the bounds are expected in the order they
 * were written, while the user's own places come ahead of towns. Tests that alter the file let go
 * of the writing connection before they reload or reopen the reader.
 */
#include "sdk/places/NVXPlacesTextSearch.h"

#include <gtest/gtest.h>

#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXPlaceStore.h"
#include "sdk/places/NVXPlacesDatabase.h"
#include "sdk/places/NVXPlacesDatabaseWriter.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "sdk/places/NVXSQLiteDatabase.h"
#include "tests/support/TemporaryFolder.h"

namespace {

struct Place {
  const char* id;
  const char* name;
  double latitude, longitude;
  std::vector<std::string> otherNames;
};

// Real places as the open-data import writes them, most prominent first, then the user's own.
const Place kOpenData[] = {
    {"geonames:1850147", "Tokyo", 35.6895, 139.69171, {"Tokio", "東京", "TYO"}},
    {"geonames:2867714", "Munich", 48.13743, 11.57549, {"München", "Monaco di Baviera", "MUC"}},
    {"geonames:2660646", "Genève", 46.20222, 6.14569, {"Geneva", "Genf", "GVA"}},
    {"geonames:2657896", "Zürich", 47.36667, 8.55, {"Zurich", "Zurigo", "ZRH"}},
    {"geonames:4893591", "Geneva", 41.88753, -88.30535, {}},
    {"geonames:5118398", "Geneva", 42.86896, -76.97774, {}},
    {"geonames:3862351", "Cafayate", -26.07295, -65.97612, {}},
    {"geonames:3467747", "Cafelândia", -21.80222, -49.60972, {}},
    {"geonames:2659811", "Lausanne", 46.516, 6.63282, {"Losanna"}},
    {"openflights:3797", "John F Kennedy Intl", 40.639751, -73.778925, {"JFK", "KJFK"}},
    {"openflights:507", "Heathrow", 51.4775, -0.461389, {"LHR", "EGLL"}},
    {"openflights:1678", "Zurich", 47.464722, 8.549167, {"ZRH", "LSZH"}},
    {"geonames:2204582", "Labasa", -16.41667, 179.38333, {}},
};
const Place kUserPlaces[] = {
    {"user:odeon", "Café Odeon", 47.36722, 8.54556, {}},
    {"user:sprungli", "Café Sprüngli", 47.36944, 8.53917, {}},
};

class NVXPlacesTextSearchTest : public ::testing::Test {
 protected:
  // GoogleTest's fatal assertions cannot be used in a constructor, so the setup records failures
  // with EXPECT.
  NVXPlacesTextSearchTest() : path_(folder_.string() + "/places.db") {
    std::shared_ptr<const NSError> error;
    auto writer = NVXPlacesDatabaseWriter::createDatabaseAtPathError(path_, &error);
    EXPECT_TRUE(writer && writer->beginTransactionError(&error));
    auto write = [&](const Place& place) {
      NVXPlaceRecord record;
      record.placeID = place.id;
      record.name = place.name;
      record.coordinate = {place.latitude, place.longitude};
      record.alternateNames = place.otherNames;
      std::string reason;
      // Expecting Inserted rather than Updated also proves that no two rows of the tables share an
      // ID.
      EXPECT_EQ(writer->writePlaceReason(record, &reason),
                NVXPlacesDatabaseWriter::WriteResult::Inserted)
          << reason;
    };
    for (const auto& place : kOpenData) write(place);
    // std::size(kOpenData) is 13 here, the number of rows written so far. It has to be stored
    // between the two loops, and it follows the table, so a new open-data place needs no change
    // here.
    EXPECT_TRUE(writer->setMetadataValueForKeyError(std::to_string(std::size(kOpenData)),
                                                    "open_data.last_id", &error));
    for (const auto& place : kUserPlaces) write(place);
    EXPECT_TRUE(writer->commitTransactionError(&error));
    // The writer goes before the file is opened for reading, so the reader starts on committed
    // data with no writer of this fixture still attached.
    writer.reset();
    database_ = NVXPlacesDatabase::openWithPathBusyTimeoutError(path_, 1000, &error);
    EXPECT_NE(database_, nullptr);
  }

  // Returns the IDs in the order autocomplete gives them. A null result means the search failed:
  // it fails the test here and yields an empty list, so a test that expects no hits cannot pass on
  // an error.
  std::vector<std::string> search(const std::string& text,
                                  std::shared_ptr<NVXCoordinateBounds> bounds = nullptr) {
    std::shared_ptr<const NSError> error;
    auto places = database_->autocompleteQueryBoundsError(text, bounds, &error);
    EXPECT_NE(places, nullptr) << (error ? error->description() : "");
    std::vector<std::string> ids;
    if (places)
      for (const auto& place : *places) ids.push_back(place->placeID());
    return ids;
  }

  // The order of these members matters. path_ is computed from folder_, and since members are
  // destroyed in reverse, database_ is let go before the folder ends.
  TemporaryFolder folder_;
  std::string path_;
  std::shared_ptr<NVXPlacesDatabase> database_;
};

// Takes the south-west corner and then the north-east one. West may be greater than east: box(-19,
// 178, -16, -179) crosses the antimeridian and is 3 degrees wide, from 178 to 180 and on from -180
// to -179.
std::shared_ptr<NVXCoordinateBounds> box(double south, double west, double north, double east) {
  return NVXCoordinateBounds::initWithCoordinateCoordinate({south, west}, {north, east});
}

}  // namespace

TEST_F(NVXPlacesTextSearchTest, OtherNamesAndCodesFindTheirPlace) {
  struct Case {
    const char* text;
    const char* first;
  };
  // The cases take an accented name, the same name without accent or capital, names in other
  // languages and scripts, airport codes, and the first two words of a longer name.
  for (const Case& c : {Case{"München", "geonames:2867714"}, Case{"munchen", "geonames:2867714"},
                        Case{"Genf", "geonames:2660646"}, Case{"東京", "geonames:1850147"},
                        Case{"JFK", "openflights:3797"}, Case{"LHR", "openflights:507"},
                        Case{"monaco di", "geonames:2867714"}}) {
    auto ids = search(c.text);
    ASSERT_FALSE(ids.empty()) << c.text;
    EXPECT_EQ(ids.front(), c.first) << c.text;
  }
  // A phrase does not run from one name into the next.
  EXPECT_TRUE(search("munchen monaco").empty());
}

TEST_F(NVXPlacesTextSearchTest, InsideTheBoundsFirstThenNearThenByProminence) {
  // Genève at 46.20, 6.15 lies inside; the American Genevas, at longitudes -88.31 and -76.98, do
  // not, and follow in table order.
  auto switzerland = box(45.8, 5.9, 47.8, 10.5);
  // Genève by its English name before the American Genevas, which outnumber it elsewhere.
  EXPECT_EQ(search("Geneva", switzerland),
            (std::vector<std::string>{"geonames:2660646", "geonames:4893591", "geonames:5118398"}));
  // Central Zürich: the city inside, the airport 10 km north near, then the rest by rank.
  auto centre = box(47.33, 8.50, 47.40, 8.60);
  // The city at latitude 47.367 is inside the box, whose northern edge is 47.40. The airport at
  // 47.465 is 0.065 degrees, about 7 km, beyond that edge.
  auto ids = search("zur", centre);
  ASSERT_GE(ids.size(), 2u);
  EXPECT_EQ(ids[0], "geonames:2657896");
  EXPECT_EQ(ids[1], "openflights:1678");
  // Across the antimeridian and with more than one word.
  EXPECT_EQ(search("la", box(-19, 178, -16, -179)),
            (std::vector<std::string>{"geonames:2204582", "geonames:2659811"}));
  // Both words have to match: "Café Sprüngli" is inside the box too but is not returned.
  EXPECT_EQ(search("cafe odeon", centre), (std::vector<std::string>{"user:odeon"}));
}

TEST_F(NVXPlacesTextSearchTest, TheUsersOwnPlacesAreNotBuriedUnderTowns) {
  // The hits are the two cafés, Cafayate and Cafelândia. The cafés were written last, so plain
  // writing order would put them third and fourth.
  auto ids = search("Caf");
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 2),
            (std::vector<std::string>{"user:odeon", "user:sprungli"}));
}

TEST_F(NVXPlacesTextSearchTest, TheCellListsFollowPlacesThatMoveOrAreRenamed) {
  std::shared_ptr<const NSError> error;
  auto writer = NVXPlacesDatabaseWriter::openDatabaseAtPathError(path_, &error);
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->beginTransactionError(&error));
  auto write = [&](const char* id, const char* name, CLLocationCoordinate2D at,
                   NVXPlacesDatabaseWriter::WriteResult expected) {
    NVXPlaceRecord record;
    record.placeID = id;
    record.name = name;
    record.coordinate = at;
    std::string reason;
    EXPECT_EQ(writer->writePlaceReason(record, &reason), expected) << id << ": " << reason;
  };
  using Result = NVXPlacesDatabaseWriter::WriteResult;
  // Renamed where it stands, moved from Fiji into Zürich, and within this transaction added
  // and then renamed.
  write("user:odeon", "Bar Odeon", {47.36722, 8.54556}, Result::Updated);
  // Same ID, new coordinate: the longitude goes from 179.38 to 8.54, so the place has to leave one
  // cell list and enter another. The two searches for "la" below check both halves.
  write("geonames:2204582", "Labasa", {47.37, 8.54}, Result::Updated);
  write("user:lakeside", "Lakeside", {47.365, 8.545}, Result::Inserted);
  // The ID was added a line earlier and is not committed yet, but the writer already counts this
  // as an update.
  write("user:lakeside", "Bayside", {47.365, 8.545}, Result::Updated);
  ASSERT_TRUE(writer->commitTransactionError(&error));
  writer.reset();
  // database_ was opened before this commit, so it is reloaded before the searches.
  ASSERT_TRUE(database_->reloadIfChangedError(&error));

  auto centre = box(47.33, 8.50, 47.40, 8.60);
  // Only Sprüngli is still a café inside; the towns come after it.
  EXPECT_EQ(search("ca", centre),
            (std::vector<std::string>{"user:sprungli", "geonames:3862351", "geonames:3467747"}));
  // Labasa now inside, before Lausanne which ranks above it elsewhere; no Lakeside any more.
  EXPECT_EQ(search("la", centre), (std::vector<std::string>{"geonames:2204582", "geonames:2659811"}));
  // Both inside, then Munich elsewhere by its other name "Monaco di Baviera".
  EXPECT_EQ(search("ba", centre),
            (std::vector<std::string>{"user:odeon", "user:lakeside", "geonames:2867714"}));
  // Outside Fiji now, so ranked there as elsewhere, after Lausanne.
  EXPECT_EQ(search("la", box(-19, 178, -16, -179)),
            (std::vector<std::string>{"geonames:2659811", "geonames:2204582"}));
}

TEST_F(NVXPlacesTextSearchTest, ADamagedCellListFailsTheSearchWithoutHarm) {
  // The reader is released before the file is damaged and opened again afterwards, so nothing it
  // held from before can answer the search.
  database_.reset();
  {
    NVXSQLiteStatus status;
    auto connection = NVXSQLiteDatabase::openWithPathAccess(
        path_, NVXSQLiteDatabase::Access::ReadWrite, &status);
    ASSERT_NE(connection, nullptr);
    // A number cut short.
    ASSERT_TRUE(connection->executeStatements("UPDATE place_cells SET places = x'0381'").ok());
  }
  std::shared_ptr<const NSError> error;
  database_ = NVXPlacesDatabase::openWithPathBusyTimeoutError(path_, 1000, &error);
  // Opening still succeeds; the damage surfaces when a search with bounds reads the cells.
  ASSERT_NE(database_, nullptr);
  auto places = database_->autocompleteQueryBoundsError("zu", box(47.33, 8.50, 47.40, 8.60), &error);
  // Failure is a null list plus an error, not an empty list, so a caller can tell it from a search
  // without hits.
  EXPECT_EQ(places, nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), NVXPlacesErrorDatabaseUnavailable);
  EXPECT_NE(error->localizedDescription().find("damaged"), std::string::npos)
      << error->localizedDescription();
  // Without bounds the cells are not read.
  EXPECT_EQ(search("zu").front(), "geonames:2657896");
}
