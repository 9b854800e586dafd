/*
 * Imports small CSV, GeoJSON and OSM files into a places database and reads the outcome back
 * through NVXPlacesDatabase. Problems come in two grades: a bad row, feature or node is listed in
 * the report with its location and reason while the others go in, whereas a file that cannot be
 * read properly to its end gives an error and changes nothing. The checks open the database anew,
 * so they see what was committed. Later tests cover locked files, repeated imports, removal and
 * progress.
 */
#include "sdk/places/NVXUserPlacesImporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "sdk/places/NVXPlaceCategories.h"
#include "sdk/places/NVXPlaceStore.h"
#include "sdk/places/NVXPlacesDatabase.h"
#include "sdk/places/NVXSQLiteDatabase.h"
#include "sdk/places/NVXUserPlacesStore.h"
#include "tests/sdk/places/PlacesDatabaseTestSupport.h"

namespace {

class NVXUserPlacesImporterTest : public testing::Test {
 protected:
  // The importer is given a database that already exists, so an empty one is created before a test
  // starts.
  NVXUserPlacesImporterTest() : path_(folder_.string() + "/places.db") {
    createEmptyPlacesDatabase(path_);
  }

  // Imports without expecting success; the error, if any.
  std::shared_ptr<const NSError> tryImport(const std::string& file,
                                           NVXUserPlacesImportReport* report) {
    std::shared_ptr<const NSError> error;
    auto importer = NVXUserPlacesImporter::initWithDatabasePathError(path_, &error);
    // Opening the database can fail before the file is looked at; the caller then gets that error.
    if (!importer) return error;
    auto format = NVXUserPlacesImporter::formatForPath(file);
    // The returned success flag is not needed: callers look at the error, which stays null when
    // nothing went wrong. The format was derived from the path, so the file name must have an
    // ending that formatForPath knows.
    importer->importFileFormatOptionsReportError(file, *format, {}, report, &error);
    return error;
  }

  // The database's places by ID, as the service reads them.
  std::map<std::string, std::shared_ptr<NVXPlace>> places() {
    std::shared_ptr<const NSError> error;
    // Opened again at every call, so the map shows what is stored in the file at that moment and
    // not what an earlier reader had loaded.
    auto database = NVXPlacesDatabase::openWithPathBusyTimeoutError(path_, 100, &error);
    EXPECT_NE(database, nullptr) << error->description();
    std::map<std::string, std::shared_ptr<NVXPlace>> byID;
    if (!database) return byID;
    for (std::size_t i = 0; i < database->store().count(); ++i) {
      auto place = database->store().placeAt(i);
      byID[place->placeID()] = place;
    }
    return byID;
  }

  // Goes through the name search instead of listing the store, so it shows whether the index has
  // followed an import or a removal.
  std::vector<std::string> searchIDs(const std::string& text) {
    std::shared_ptr<const NSError> error;
    auto database = NVXPlacesDatabase::openWithPathBusyTimeoutError(path_, 100, &error);
    auto found = database->autocompleteQueryBoundsError(text, nullptr, &error);
    return found ? placeIDs(*found) : std::vector<std::string>{};
  }

  static std::vector<std::string> placeIDs(const NVXPlaceList& list) {
    std::vector<std::string> ids;
    for (const auto& place : list)
      ids.push_back(place->placeID());
    return ids;
  }

  static std::map<std::string, std::string> rejections(const NVXUserPlacesImportReport& report) {
    std::map<std::string, std::string> byLocation;
    for (const auto& rejection : report.rejected)
      byLocation[rejection.location] = rejection.reason;
    return byLocation;
  }

  // Declared before path_, which the constructor computes from it.
  TemporaryFolder folder_;
  std::string path_;
};

TEST_F(NVXUserPlacesImporterTest, CSVRowsBecomePlacesAndBadRowsAreReportedWithTheirReasons) {
  std::string file = folder_.write("mine.csv",
                                   "Latitude,NAME,Longitude,ID,Category,Address,notes\r\n"
                                   "47.36694,\"Café Odeon, \"\"the\"\" bar\",8.54556,odeon,cafe,"
                                   "Limmatquai 2,ignored\r\n"
                                   "47.37,,8.54,noname,cafe,,\r\n"
                                   "47.37,Comma,\"8,54\",comma,,,\r\n"
                                   "95,North,8.54,north,,,\r\n"
                                   "47.37,Rocket,8.54,rocket,spaceport,,\r\n"
                                   "47.37,Short,8.54\r\n"
                                   "47.37806,Zürich HB,8.54022,odeon,train_station,,\r\n"
                                   "47.37306,Lindenhof,8.54083,,park,,\r\n");
  NVXUserPlacesImportReport report = importPlaces(path_, file);
  EXPECT_EQ(report.inserted, 2u);
  // The one note is about the column "notes", which the reader does not know; its cells do not
  // cause a rejection.
  EXPECT_EQ(report.notes.size(), 1u);
  auto rejected = rejections(report);
  EXPECT_EQ(rejected.size(), 6u);
  const std::pair<const char*, const char*> expected[] = {
      {"line 3", "name is empty"},
      {"line 4", "longitude \"8,54\" is not a number"},
      {"line 5", "coordinate is outside"},
      {"line 6", "\"spaceport\" is not a category; the categories are airport, atm, bank"},
      {"line 7", "has 3 fields"},
      {"line 8", "used by line 2"},
  };
  for (const auto& [line, reason] : expected) {
    SCOPED_TRACE(line);
    ASSERT_TRUE(rejected.count(line));
    EXPECT_NE(rejected[line].find(reason), std::string::npos) << rejected[line];
  }

  auto stored = places();
  ASSERT_EQ(stored.size(), 2u);
  // A plain ID from the file is stored with "user:" in front, and the doubled quotes in the name
  // have become single ones.
  auto odeon = stored.at("user:odeon");
  EXPECT_EQ(odeon->name(), "Café Odeon, \"the\" bar");
  EXPECT_EQ(odeon->formattedAddress(), std::optional<std::string>("Limmatquai 2"));
  EXPECT_EQ(odeon->coordinate(), (CLLocationCoordinate2D{47.36694, 8.54556}));
  // The category comes first and the general type "establishment" is added after it.
  EXPECT_EQ(odeon->types(), (std::vector<std::string>{"cafe", "establishment"}));
  // A row without an ID gets one made from its name and coordinate.
  std::string generated = NVXGeneratedPlaceIDForRow("user", "Lindenhof", {47.37306, 8.54083});
  ASSERT_TRUE(stored.count(generated));
  // An empty address cell is stored as no address, not as an empty string.
  EXPECT_EQ(stored.at(generated)->formattedAddress(), std::nullopt);
  EXPECT_EQ(searchIDs("cafe odeon"), std::vector<std::string>{"user:odeon"});
}

TEST_F(NVXUserPlacesImporterTest, ASecondColumnForTheSameFieldIsNamedAsSuch) {
  // "category" and "type" name the same field, as do "lat" and "latitude". The column further left
  // is used and the later one is left out with a note, in header order; the row itself still goes
  // in.
  std::string file = folder_.write("cafes.csv",
                                   "name,lat,lon,category,type,latitude\n"
                                   "Odeon,47.36694,8.54556,cafe,bar,1\n");
  NVXUserPlacesImportReport report = importPlaces(path_, file);
  EXPECT_EQ(report.inserted, 1u);
  EXPECT_EQ(report.notes,
            (std::vector<std::string>{
                "the column \"type\" gives what the column \"category\" gives already; it was "
                "left out",
                "the column \"latitude\" gives what the column \"lat\" gives already; it was "
                "left out"}));
}

TEST_F(NVXUserPlacesImporterTest, ATypeColumnIsTheCategoryAndOtherColumnsAreNamed) {
  std::string file = folder_.write("shops.csv",
                                   "name,lat,lon,type,Opening Hours\n"
                                   "Beck,47.37,8.54,bakery,7-18\n"
                                   "Kiosk,47.38,8.54,store,\n");
  NVXUserPlacesImportReport report = importPlaces(path_, file);
  EXPECT_EQ(report.inserted, 1u);
  // An unknown column gives one note for the file, not one per row.
  EXPECT_EQ(report.notes,
            std::vector<std::string>{
                "the column \"Opening Hours\" is not one this reader knows; it was left out"});
  auto rejected = rejections(report);
  ASSERT_EQ(rejected.size(), 1u);
  // Every category is named, so the user can pick one.
  for (const auto& category : NVXPlaceCategoryNames())
    EXPECT_NE(rejected["line 2"].find(category), std::string::npos) << category;
  // The reason is shown to users, so the prefix of the code's own names must not appear in it.
  EXPECT_EQ(rejected["line 2"].find("NVX"), std::string::npos) << rejected["line 2"];
  auto stored = places();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.begin()->second->types(), (std::vector<std::string>{"store", "establishment"}));
}

TEST_F(NVXUserPlacesImporterTest, GeoJSONPointFeaturesBecomePlaces) {
  // GeoJSON puts the longitude first, so [8.55, 47.38, 410] has to come back as latitude 47.38 and
  // longitude 8.55, with the height passed over. The members bbox and crs do not stop the import.
  // Features are counted from 1 in the report, so the road is feature 3.
  std::string file = folder_.write("mine.geojson", R"({
    "type": "FeatureCollection",
    "bbox": [8.5, 47.3, 8.6, 47.4],
    "crs": {"type": "name", "properties": {"name": "EPSG:4326"}},
    "features": [
      {"type": "Feature", "id": 7, "geometry": {"type": "Point", "coordinates": [8.54, 47.37]},
       "properties": {"name": "Seven", "category": "museum", "address": "Museumstrasse 2"}},
      {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8.55, 47.38, 410]},
       "properties": {"placeID": "geonames:1", "name": "Given", "types": ["locality", "political"],
                      "population": 1200, "radius": 800, "htmlAttributions": ["<b>credit</b>"]}},
      {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[8, 47], [9, 48]]},
       "properties": {"name": "A road"}},
      {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8.5, 47.3]},
       "properties": {}},
      {"type": "Feature", "geometry": {"type": "Point", "coordinates": [200, 47.3]},
       "properties": {"name": "Off the map"}},
      {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8.5, 47.3]},
       "properties": {"name": "Bad types", "types": ["Not A Type"]}},
      {"type": "Feature", "geometry": null, "properties": {"name": "Nowhere"}}
    ]})");
  NVXUserPlacesImportReport report = importPlaces(path_, file);
  EXPECT_EQ(report.inserted, 2u);
  auto rejected = rejections(report);
  ASSERT_EQ(rejected.size(), 5u);
  EXPECT_NE(rejected["feature 3"].find("LineString, not a Point"), std::string::npos);
  EXPECT_NE(rejected["feature 4"].find("no name"), std::string::npos);
  EXPECT_NE(rejected["feature 5"].find("coordinate is outside"), std::string::npos);
  EXPECT_NE(rejected["feature 6"].find("\"Not A Type\" is not a category name"), std::string::npos);
  // A null geometry is reported as missing, in contrast to feature 3, whose geometry exists but
  // has the wrong type.
  EXPECT_NE(rejected["feature 7"].find("missing, not a Point"), std::string::npos);

  auto stored = places();
  // The number 7 stands beside the properties, not in them, and becomes the text ID "user:7".
  auto seven = stored.at("user:7");
  EXPECT_EQ(seven->types(), (std::vector<std::string>{"museum", "establishment"}));
  EXPECT_EQ(seven->formattedAddress(), std::optional<std::string>("Museumstrasse 2"));
  // A placeID is taken as it is, without "user:" in front, and a list of types is stored as given,
  // without "establishment" added.
  auto given = stored.at("geonames:1");
  EXPECT_EQ(given->types(), (std::vector<std::string>{"locality", "political"}));
  EXPECT_EQ(given->htmlAttributions(), std::vector<std::string>{"<b>credit</b>"});
  EXPECT_EQ(given->coordinate(), (CLLocationCoordinate2D{47.38, 8.55}));

  // A single Feature is a file too.
  std::string single = folder_.write(
      "one.json",
      R"({"type": "Feature", "geometry": {"type": "Point", "coordinates": [8.5, 47.3]},
          "properties": {"name": "Alone", "id": "a"}})");
  // Here the ID is inside the properties, and it is picked up from there as well.
  EXPECT_EQ(importPlaces(path_, single).inserted, 1u);
  EXPECT_TRUE(places().count("user:a"));
}

TEST_F(NVXUserPlacesImporterTest, GeoJSONNumbersOutOfRangeAreRefusedAsOutOfRange) {
  struct Case {
    const char* population;
    const char* reason;
  };
  // The second value is 2^64 - 1, above the largest signed 64-bit number, 9223372036854775807. The
  // third is one below the smallest, -9223372036854775808; its reason is checked without the
  // digits. -5 would fit the type but is refused as a population, and text gets a reason of its
  // own.
  const Case cases[] = {
      {"1e30", "population 1e+30 is out of range"},
      {"18446744073709551615", "population 18446744073709551615 is out of range"},
      {"-9223372036854775809", "out of range"},
      {"-5", "population -5 is out of range"},
      {"\"many\"", "population is not a number"},
  };
  std::string features;
  for (const auto& c : cases)
    features += std::string(features.empty() ? "" : ",") +
                R"({"type": "Feature", "geometry": {"type": "Point", "coordinates": [8.5, 47.3]},
                    "properties": {"name": "Crowded", "population": )" +
                c.population + "}}";
  // Ten billion does not fit in 32 bits and must still be accepted. This feature comes last, after
  // the five cases, so the positions of the cases in the file stay 1 to 5.
  features += R"(, {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8.6, 47.4]},
                    "properties": {"name": "Largest", "population": 10000000000}})";
  std::string file = folder_.write(
      "numbers.geojson", R"({"type": "FeatureCollection", "features": [)" + features + "]}");
  NVXUserPlacesImportReport report = importPlaces(path_, file);
  EXPECT_EQ(report.inserted, 1u);
  auto rejected = rejections(report);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].population);
    // Features are counted from 1, the array from 0.
    std::string reason = rejected["feature " + std::to_string(i + 1)];
    EXPECT_NE(reason.find(cases[i].reason), std::string::npos) << reason;
  }
}

TEST_F(NVXUserPlacesImporterTest, NamesIDsAndAddressesHoldingNULAreRefused) {
  using namespace std::string_literals;
  // The s suffix builds the std::string with its full length; passed as a plain literal, the text
  // would end at the first NUL. The space in "\0 1" also matters, because an octal escape would
  // take in a digit that follows it directly.
  std::string csv = folder_.write("nul.csv",
                                  "id,name,lat,lon,address\n"
                                  "a\0b,ID,47,8,\n"
                                  "name,Caf\0e,47,8,\n"s
                                  "address,Address,47,8,Street\0 1\n"
                                  "fine,Fine,47,8,Street 1\n"s);
  std::string geojson = folder_.write("nul.geojson", R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8, 47]},
     "properties": {"placeID": "x\u0000y", "name": "ID"}},
    {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8, 47]},
     "properties": {"id": "n", "name": "Caf\u0000e"}},
    {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8, 47]},
     "properties": {"id": "fine too", "name": "Fine"}}]})");
  for (const auto& file : {csv, geojson}) {
    SCOPED_TRACE(file);
    NVXUserPlacesImportReport report = importPlaces(path_, file);
    EXPECT_EQ(report.inserted, 1u);
    // The CSV has a NUL in an ID, a name and an address, the GeoJSON in an ID and a name. The last
    // entry of both files has none and goes in.
    ASSERT_EQ(report.rejected.size(), file == csv ? 3u : 2u);
    for (const auto& rejection : report.rejected)
      EXPECT_NE(rejection.reason.find("NUL"), std::string::npos) << rejection.reason;
  }
  for (const auto& [id, place] : places())
    EXPECT_EQ(place->name().find('\0'), std::string::npos) << id;
}

TEST_F(NVXUserPlacesImporterTest, OSMNodesWithACategoryBecomePlaces) {
  // Nodes 1, 2, 3 and 8 become places. Node 4 has no tags and node 5 is a bench, so they count as
  // skipped. Nodes 6 and 7 have a category but lack a name or a readable latitude, so they are
  // rejected with a reason. The way is neither imported nor counted as skipped.
  std::string file = folder_.write("zurich.osm", R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="test">
  <bounds minlat="47.36" minlon="8.53" maxlat="47.38" maxlon="8.55"/>
  <node id="1" lat="47.3669400" lon="8.5455600">
    <tag k="amenity" v="cafe"/><tag k="name" v="Café Odeon"/>
    <tag k="addr:street" v="Limmatquai"/><tag k="addr:housenumber" v="2"/>
    <tag k="addr:postcode" v="8001"/><tag k="addr:city" v="Zürich"/>
  </node>
  <node id="2" lat="47.3701" lon="8.5440">
    <tag k="amenity" v="place_of_worship"/><tag k="religion" v="christian"/>
    <tag k="name" v="Grossmünster"/>
  </node>
  <node id="3" lat="47.3720" lon="8.5390"><tag k="shop" v="bakery"/><tag k="name" v="Beck"/></node>
  <node id="4" lat="47.3725" lon="8.5395"/>
  <node id="5" lat="47.3726" lon="8.5396"><tag k="amenity" v="bench"/></node>
  <node id="6" lat="47.3727" lon="8.5397"><tag k="amenity" v="cafe"/></node>
  <node id="7" lat="north" lon="8.5397"><tag k="amenity" v="bar"/><tag k="name" v="Lost"/></node>
  <node id="8" lat="47.37806" lon="8.54022">
    <tag k="railway" v="station"/><tag k="name" v="Zürich HB"/>
  </node>
  <way id="9"><nd ref="1"/><nd ref="2"/><tag k="amenity" v="parking"/><tag k="name" v="W"/></way>
</osm>)");
  NVXUserPlacesImportReport report = importPlaces(path_, file);
  EXPECT_EQ(report.inserted, 4u);
  EXPECT_EQ(report.skipped, 2u);
  auto rejected = rejections(report);
  ASSERT_EQ(rejected.size(), 2u);
  EXPECT_NE(rejected["node 6"].find("cafe has no name"), std::string::npos);
  EXPECT_NE(rejected["node 7"].find("no readable lat"), std::string::npos);

  auto stored = places();
  auto odeon = stored.at("osm:node/1");
  EXPECT_EQ(odeon->name(), "Café Odeon");
  // Street and house number come first, then a comma, then postcode and city; the order of the
  // tags in the file happens to be the same.
  EXPECT_EQ(odeon->formattedAddress(), std::optional<std::string>("Limmatquai 2, 8001 Zürich"));
  EXPECT_EQ(odeon->types(), (std::vector<std::string>{"cafe", "establishment"}));
  ASSERT_EQ(odeon->htmlAttributions().size(), 1u);
  EXPECT_NE(odeon->htmlAttributions()[0].find("openstreetmap.org/copyright"), std::string::npos);
  // The religion tag makes the general place_of_worship a church. The specific type goes first and
  // the general ones stay after it.
  EXPECT_EQ(stored.at("osm:node/2")->types(),
            (std::vector<std::string>{"church", "place_of_worship", "establishment"}));
  EXPECT_EQ(stored.at("osm:node/3")->types().front(), "store");
  EXPECT_EQ(stored.at("osm:node/8")->types().front(), "train_station");
}

TEST_F(NVXUserPlacesImporterTest, OSMTagsMapToThePickersCategories) {
  struct Case {
    std::map<std::string, std::string> tags;
    const char* category;
  };
  // An empty category means the tags do not make a place: a vacant shop, a bench, or a name alone.
  // A second tag can refine the first, as station=subway does for railway=station, and where it
  // has no category of its own, as with religion=buddhist, the general one remains. shop=books
  // becomes plain "store".
  const Case cases[] = {
      {{{"amenity", "pub"}}, "bar"},
      {{{"amenity", "fuel"}}, "gas_station"},
      {{{"amenity", "townhall"}}, "city_hall"},
      {{{"amenity", "cinema"}}, "movie_theater"},
      {{{"amenity", "place_of_worship"}, {"religion", "muslim"}}, "mosque"},
      {{{"amenity", "place_of_worship"}, {"religion", "jewish"}}, "synagogue"},
      {{{"amenity", "place_of_worship"}, {"religion", "hindu"}}, "hindu_temple"},
      {{{"amenity", "place_of_worship"}, {"religion", "buddhist"}}, "place_of_worship"},
      {{{"shop", "supermarket"}}, "grocery_or_supermarket"},
      {{{"shop", "books"}}, "store"},
      {{{"shop", "vacant"}}, ""},
      {{{"tourism", "hostel"}}, "lodging"},
      {{{"tourism", "camp_site"}}, "campground"},
      {{{"tourism", "museum"}}, "museum"},
      {{{"railway", "station"}, {"station", "subway"}}, "subway_station"},
      {{{"aeroway", "aerodrome"}}, "airport"},
      {{{"leisure", "park"}}, "park"},
      {{{"landuse", "cemetery"}}, "cemetery"},
      {{{"amenity", "bench"}}, ""},
      {{{"name", "Just a name"}}, ""},
  };
  for (const auto& c : cases) {
    std::string category = NVXPlaceCategoryForOSMTags(c.tags);
    EXPECT_EQ(category, c.category) << c.tags.begin()->first << "=" << c.tags.begin()->second;
    if (!category.empty()) {
      // A mapping to a name outside the category list would store places under a category the rest
      // of the code does not know.
      EXPECT_TRUE(NVXIsPlaceCategoryName(category));
    }
  }
  // The count is fixed, so adding or removing a category means changing it here too.
  EXPECT_EQ(NVXPlaceCategoryNames().size(), 32u);
}

TEST_F(NVXUserPlacesImporterTest, AFileThatFailsMidwayImportsNothing) {
  // One place is stored beforehand, so the checks below show that a failed import neither adds to
  // the database nor takes from it.
  importPlaces(path_, folder_.write("first.csv", "id,name,lat,lon\nkeep,Keep,47,8\n"));
  ASSERT_EQ(places().size(), 1u);
  struct Case {
    const char* file;
    std::string text;
    const char* reason;
  };
  const Case cases[] = {
      {"broken.osm",
       "<osm><node id=\"1\" lat=\"47\" lon=\"8\"><tag k=\"amenity\" v=\"cafe\"/>"
       "<tag k=\"name\" v=\"Read first\"/></node><node id=\"2\" lat=\"47\"",
       "not well formed"},
      {"broken.geojson",
       R"({"type": "FeatureCollection", "features": [
          {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8, 47]},
           "properties": {"name": "Read first"}}, {"type": )",
       "the file ends before its JSON does (line 3, column 60): it may have been cut short"},
      {"misspelt.geojson", "{\"type\": \"FeatureCollection\", \"features\": [tru]}",
       "not valid JSON at line 1, column 47: invalid literal"},
      {"empty.geojson", "", "the file is empty"},
      {"number-type.geojson", R"({"type": 3})", "neither a GeoJSON FeatureCollection"},
      {"not-osm.xml", "<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>", "not OpenStreetMap XML"},
      {"no-header.csv", "", "no header row"},
      {"unclosed-header.csv", "\"id,name,lat,lon\nkeep,Keep,47,8\n",
       "a quoted field of the header row is never closed"},
      {"unclosed-quote.csv",
       "id,name,lat,lon\nok,Read first,47,8\nopen,\"Open,47,8\nlost,Lost,47,8\n",
       "a quoted field of the row on line 3 is never closed"},
      {"wrong-header.csv", "title,x,y\nA,1,2\n", "must name the columns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    NVXUserPlacesImportReport report;
    auto error = tryImport(folder_.write(c.file, c.text), &report);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->localizedDescription().find(c.reason), std::string::npos)
        << error->localizedDescription();
    // The count goes back to zero with the import, even for files whose first entry was read
    // without trouble.
    EXPECT_EQ(report.inserted, 0u);
    auto stored = places();
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored.count("user:keep"));
  }
}

TEST_F(NVXUserPlacesImporterTest, AFileThatChangesWhileItIsReadImportsNothing) {
  importPlaces(path_, folder_.write("first.csv", "id,name,lat,lon\nkeep,Keep,47,8\n"));
  std::string csv = "id,name,lat,lon\n";
  // 20000 rows make the file long enough for the progress handler to run while there is still more
  // to read.
  for (int i = 0; i < 20000; ++i)
    csv += std::to_string(i) + ",Place " + std::to_string(i) + ",47." + std::to_string(i % 1000) +
           ",8." + std::to_string(i % 997) + "\n";
  struct Case {
    const char* name;
    std::function<void(const std::string& file)> change;
  };
  // The first change cuts the file to a third of its length. The second appends a complete, valid
  // row, so the content alone would be acceptable; the import must refuse it because the file is
  // no longer the one it began with.
  const Case cases[] = {
      {"cut", [&](const std::string& file) { std::filesystem::resize_file(file, csv.size() / 3); }},
      {"grown",
       [](const std::string& file) { std::ofstream(file, std::ios::app) << "late,Late,47,8\n"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written afresh for each case, which undoes the change made by the case before.
    std::string file = folder_.write("changing.csv", csv);
    std::shared_ptr<const NSError> error;
    auto importer = NVXUserPlacesImporter::initWithDatabasePathError(path_, &error);
    ASSERT_NE(importer, nullptr);
    bool changed = false;
    importer->setProgressHandler([&](uint64_t, uint64_t) {
      // std::exchange returns the old value, so the change is made at the first progress call and
      // not repeated at later ones.
      if (!std::exchange(changed, true)) c.change(file);
    });
    NVXUserPlacesImportReport report;
    EXPECT_FALSE(importer->importFileFormatOptionsReportError(
        file, NVXUserPlacesImporter::Format::CSV, {}, &report, &error));
    // If the handler had not run, the file would not have changed and the checks below would prove
    // nothing.
    ASSERT_TRUE(changed);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->localizedDescription().find("the file changed while it was read"),
              std::string::npos)
        << error->localizedDescription();
    EXPECT_EQ(report.inserted, 0u);
    EXPECT_EQ(places().size(), 1u);
  }
}

TEST_F(NVXUserPlacesImporterTest, DocumentTypeTricksNeitherLeakNorExplode) {
  std::string secret = folder_.write("secret.txt", "SECRET-CONTENT");
  // l0 is "ha", and each entity from l1 to l11 refers ten times to the one before it. Expanded in
  // full, &l11; would be 10^11 copies of "ha", 200 billion characters.
  std::string laughs = "<!ENTITY l0 \"ha\">";
  for (int i = 1; i < 12; ++i)
    laughs += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
      std::string ten;
      for (int j = 0; j < 10; ++j)
        ten += "&l" + std::to_string(i - 1) + ";";
      return ten;
    }() + "\">";
  struct Case {
    const char* name;
    std::string doctype;
    const char* reference;
  };
  // The first case refers to an external entity that names the other file; the second asks for the
  // nested one. Both references stand in the name of an otherwise good café, so a reader that
  // resolved them would store a place.
  const Case cases[] = {
      {"an external file", "<!ENTITY leak SYSTEM \"file://" + secret + "\">", "&leak;"},
      {"ten to the eleven laughs", laughs, "&l11;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = folder_.write(
        "tricks.osm", "<?xml version=\"1.0\"?>\n<!DOCTYPE osm [" + c.doctype +
                          "]>\n<osm><node id=\"1\" lat=\"47\" lon=\"8\"><tag k=\"amenity\" "
                          "v=\"cafe\"/><tag k=\"name\" v=\"Cafe " +
                          c.reference + "\"/></node></osm>");
    NVXUserPlacesImportReport report;
    auto error = tryImport(file, &report);
    ASSERT_NE(error, nullptr);
    // Both end as an ordinary parse error for the whole file, with no place stored.
    EXPECT_NE(error->localizedDescription().find("not well formed"), std::string::npos)
        << error->localizedDescription();
    EXPECT_TRUE(places().empty());
  }
}

TEST_F(NVXUserPlacesImporterTest, WaitsForADatabaseAnotherProgramHasLocked) {
  // Another connection holds the file's exclusive lock and lets it go a moment later.
  NVXSQLiteStatus status;
  auto other =
      NVXSQLiteDatabase::openWithPathAccess(path_, NVXSQLiteDatabase::Access::ReadWrite, &status);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(other->executeStatements("BEGIN EXCLUSIVE").ok());
  // The thread captures the connection by value and so has its own handle on it. The lock is held
  // for about 300 ms, during which the importer below is being opened.
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other->executeStatements("COMMIT");
  });
  std::shared_ptr<const NSError> error;
  // Runs into the exclusive lock and has to wait for the COMMIT instead of giving up at once.
  auto importer = NVXUserPlacesImporter::initWithDatabasePathError(path_, &error);
  // Joined before the assertion, because an ASSERT that returns early would destroy a thread still
  // joinable, which ends the whole program.
  release.join();
  ASSERT_NE(importer, nullptr) << error->localizedDescription();
  NVXUserPlacesImportReport report;
  EXPECT_TRUE(importer->importFileFormatOptionsReportError(
      folder_.write("late.csv", "id,name,lat,lon\nlate,Late,47,8\n"),
      NVXUserPlacesImporter::Format::CSV, {}, &report, &error));
  EXPECT_EQ(report.inserted, 1u);
}

TEST_F(NVXUserPlacesImporterTest, ImportingAgainReplacesThePlacesByID) {
  std::string file = folder_.write("mine.csv", "id,name,lat,lon\na,Old Name,47,8\nb,Other,47,9\n");
  EXPECT_EQ(importPlaces(path_, file).inserted, 2u);
  // Overwrites the file under the same name, so the path in file stays valid. The row for "b" is
  // gone from it.
  folder_.write("mine.csv", "id,name,lat,lon\na,New Name,47.5,8\n");
  NVXUserPlacesImportReport again = importPlaces(path_, file);
  // The known ID counts as updated, not inserted. "b" is missing from the second file but stays in
  // the database: importing adds and replaces, and does not delete.
  EXPECT_EQ(again.inserted, 0u);
  EXPECT_EQ(again.updated, 1u);
  auto stored = places();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored.at("user:a")->name(), "New Name");
  EXPECT_EQ(stored.at("user:a")->coordinate().latitude, 47.5);
  // The name index follows: the old name is gone from it.
  EXPECT_EQ(searchIDs("new"), std::vector<std::string>{"user:a"});
  EXPECT_TRUE(searchIDs("old").empty());
}

TEST_F(NVXUserPlacesImporterTest, ImportedPlacesAreKeptApartAndRemovedFromBoth) {
  // The imported places have a store of their own next to the database. An ending ".db" becomes
  // ".user.db", and a name without that ending gets it appended.
  EXPECT_EQ(NVXUserPlacesStore::storePathForDatabasePath("/a/places.db"), "/a/places.user.db");
  EXPECT_EQ(NVXUserPlacesStore::storePathForDatabasePath("/a/data"), "/a/data.user.db");
  std::string file = folder_.write("mine.csv",
                                   "id,name,lat,lon,category,address\n"
                                   "a,Alpha Bar,47,8,bar,Street 1\nb,Beta Bar,47.1,8,bar,\n");
  importPlaces(path_, file);
  std::string store = NVXUserPlacesStore::storePathForDatabasePath(path_);
  std::vector<NVXPlaceRecord> kept;
  std::shared_ptr<const NSError> error;
  // Reads the separate store directly, without the database, to show that the import wrote to
  // both. The store keeps the full ID, the added type, and the absence of an address.
  ASSERT_TRUE(NVXUserPlacesStore::readPlacesAtPathError(store, &kept, &error));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].placeID, "user:a");
  EXPECT_EQ(kept[0].formattedAddress, std::optional<std::string>("Street 1"));
  EXPECT_EQ(kept[0].types, (std::vector<std::string>{"bar", "establishment"}));
  EXPECT_EQ(kept[1].formattedAddress, std::nullopt);

  auto importer = NVXUserPlacesImporter::initWithDatabasePathError(path_, &error);
  ASSERT_NE(importer, nullptr);
  std::vector<std::string> inFile;
  // A static call that is given no database path: it lists the IDs the file stands for, with the
  // same "user:" prefix an import would give them.
  ASSERT_TRUE(NVXUserPlacesImporter::placeIDsInFileFormatOptionsError(
      file, NVXUserPlacesImporter::Format::CSV, {}, &inFile, &error));
  EXPECT_EQ(inFile, (std::vector<std::string>{"user:a", "user:b"}));
  NVXUserPlacesImporter::RemovalReport report;
  // An ID that is not there does not make the removal fail; it is listed in notFound while the
  // others are removed.
  ASSERT_TRUE(importer->removePlacesWithIDsReportError({"user:a", "user:zzz"}, &report, &error));
  EXPECT_EQ(report.removed, std::vector<std::string>{"user:a"});
  EXPECT_EQ(report.notFound, std::vector<std::string>{"user:zzz"});
  EXPECT_EQ(searchIDs("bar"), std::vector<std::string>{"user:b"}) << "the name index follows";
  EXPECT_FALSE(places().count("user:a"));
  // kept still holds the two records read earlier, so a size of 1 shows both that the place has
  // left the store and that reading replaces the list instead of adding to it.
  ASSERT_TRUE(NVXUserPlacesStore::readPlacesAtPathError(store, &kept, &error));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].placeID, "user:b");
}

TEST_F(NVXUserPlacesImporterTest, ProgressIsReportedThroughLargeFiles) {
  std::string csv = "id,name,lat,lon\n";
  // Latitudes run from -60 to 59.9 and longitudes from -179 to 178, so no row is out of range and
  // all 20000 have to go in.
  for (int i = 0; i < 20000; ++i)
    csv += std::to_string(i) + ",Place " + std::to_string(i) + "," +
           std::to_string(-60 + (i % 1200) * 0.1) + "," + std::to_string(-179 + (i % 358)) + "\n";
  std::string file = folder_.write("large.csv", csv);
  std::shared_ptr<const NSError> error;
  auto importer = NVXUserPlacesImporter::initWithDatabasePathError(path_, &error);
  ASSERT_NE(importer, nullptr);
  std::vector<std::pair<uint64_t, uint64_t>> reports;
  importer->setProgressHandler([&](uint64_t read, uint64_t total) {
    reports.push_back({read, total});
  });
  NVXUserPlacesImportReport report;
  ASSERT_TRUE(importer->importFileFormatOptionsReportError(file, NVXUserPlacesImporter::Format::CSV,
                                                           {}, &report, &error));
  EXPECT_EQ(report.inserted, 20000u);
  ASSERT_GE(reports.size(), 5u);
  // The bytes read may stay the same from one report to the next but must not go back.
  for (std::size_t i = 1; i < reports.size(); ++i)
    EXPECT_GE(reports[i].first, reports[i - 1].first);
  // The last report has to reach the full size of the file, so that a progress display ends at its
  // end.
  EXPECT_EQ(reports.back().first, csv.size());
  EXPECT_EQ(reports.back().second, csv.size());
}

}  // namespace
