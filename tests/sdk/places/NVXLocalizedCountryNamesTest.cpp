/*
 * Checks that a stored place address shows its country in the language asked for. The fixture
 * writes a fresh places database for each test and commits it; two tests then read it back over
 * connections of their own, one through NVXLocalizedCountryNames and one through a snap on
 * NVXPlacesDatabase. The other two leave that database alone and check the text swap by itself and
 * the choice of language from a bundle's folders. The preferred-languages override is static, so
 * it would outlive a test if it were not cleared.
 */
#include "sdk/places/NVXLocalizedCountryNames.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSBundle.h"
#include "sdk/places/NVXPlace.h"
#include "sdk/places/NVXPlaceLikelihood.h"
#include "sdk/places/NVXPlacesDatabase.h"
#include "sdk/places/NVXPlacesDatabaseWriter.h"
#include "sdk/places/NVXSQLiteDatabase.h"
#include "sdk/places/NVXSnapToPlaceResponse.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// The first place is written at exactly this point and the last test snaps to it. The café lies
// only 0.00055 degrees of latitude and 0.00444 of longitude away, so the snap has a near neighbour
// to tell apart.
constexpr CLLocationCoordinate2D kZurich{47.36667, 8.55};

// Places as the open-data import writes them (the country last, its code beside it), a place
// whose importer left the country out, and one of the user's own without a code.
class NVXLocalizedCountryNamesTest : public ::testing::Test {
 protected:
  NVXLocalizedCountryNamesTest() : path_(folder_.string() + "/places.db") {
    std::shared_ptr<const NSError> error;
    auto writer = NVXPlacesDatabaseWriter::createDatabaseAtPathError(path_, &error);
    EXPECT_TRUE(writer && writer->beginTransactionError(&error));
    auto write = [&](const char* id, const char* name, const char* address, const char* code,
                     CLLocationCoordinate2D at) {
      NVXPlaceRecord record;
      record.placeID = id;
      record.name = name;
      record.formattedAddress = address;
      record.countryCode = code;
      record.coordinate = at;
      std::string reason;
      EXPECT_EQ(writer->writePlaceReason(record, &reason),
                NVXPlacesDatabaseWriter::WriteResult::Inserted)
          << reason;
    };
    // The order of these writes matters: addressesIn takes them to be rows 1, 2 and 3. A further
    // place belongs after them, or the row ids there no longer fit.
    write("geonames:2657896", "Zürich", "Zürich, Switzerland", "CH", kZurich);
    write("geonames:2063523", "Perth", "Western Australia", "AU", {-31.95224, 115.8614});
    write("user:odeon", "Café Odeon", "Limmatquai 2, Zürich, Switzerland", "",
          {47.36722, 8.54556});
    const char* names[][3] = {{"CH", "en", "Switzerland"}, {"CH", "de", "Schweiz"},
                              {"CH", "ja", "スイス"},      {"AU", "en", "Australia"},
                              {"AU", "de", "Australien"},  {"AU", "ja", "オーストラリア"}};
    for (const auto& [code, language, name] : names)
      EXPECT_TRUE(writer->setCountryNameForCodeLanguageError(name, code, language, &error));
    // Places and names go in under one transaction. The tests read over other connections, which
    // see none of it until this commit.
    EXPECT_TRUE(writer->commitTransactionError(&error));
  }
  // The override belongs to the class, not to one bundle, so one left in place would choose the
  // language for tests that run later.
  ~NVXLocalizedCountryNamesTest() override { NSBundle::setPreferredLanguagesOverride(std::nullopt); }

  // The addresses of the three places in `language`, as the names read from the file give them.
  std::vector<std::optional<std::string>> addressesIn(const std::string& language,
                                                      std::string* chosen) {
    NVXSQLiteStatus status;
    auto connection = NVXSQLiteDatabase::openWithPathAccess(
        path_, NVXSQLiteDatabase::Access::ReadOnly, &status);
    EXPECT_NE(connection, nullptr);
    if (!connection) return {};
    // A null result with an ok status is no failure: there are no names to swap in, so the
    // addresses stay as they are and `chosen` reads "(stored)".
    auto names = NVXLocalizedCountryNames::loadFromDatabaseLanguageStatus(*connection, language,
                                                                          &status);
    EXPECT_TRUE(status.ok()) << status.message;
    *chosen = names ? names->language() : "(stored)";
    std::vector<std::optional<std::string>> addresses{
        "Zürich, Switzerland", "Western Australia", "Limmatquai 2, Zürich, Switzerland"};
    // Vector positions count from 0 and row ids from 1, so position 0, the Zürich address, is
    // looked up as row 1.
    if (names)
      for (std::size_t i = 0; i < addresses.size(); ++i)
        addresses[i] = names->addressForRowID(int64_t(i + 1), addresses[i]);
    return addresses;
  }

  // Must stay declared before path_: members are initialised in the order of declaration, and the
  // constructor builds path_ from this folder.
  TemporaryFolder folder_;
  std::string path_;
};

}  // namespace

TEST_F(NVXLocalizedCountryNamesTest, SwapsTheCountryForTheLanguagesName) {
  struct Case {
    std::string language, chosen, zurich;
  };
  const Case cases[] = {
      {"de", "de", "Zürich, Schweiz"},
      {"ja", "ja", "Zürich, スイス"},
      // A regional localisation reads its base language's names.
      {"de-CH", "de", "Zürich, Schweiz"},
      {"ja_JP", "ja", "Zürich, スイス"},
      // English, and a language the file has no names in, keep the stored English addresses.
      {"en", "(stored)", "Zürich, Switzerland"},
      {"en-GB", "(stored)", "Zürich, Switzerland"},
      {"tlh", "(stored)", "Zürich, Switzerland"},
  };
  for (const auto& c : cases) {
    std::string chosen;
    auto addresses = addressesIn(c.language, &chosen);
    // addressesIn returns an empty list when the file does not open. The indexing below would then
    // run past its end, so this has to stop the test.
    ASSERT_EQ(addresses.size(), 3u);
    EXPECT_EQ(chosen, c.chosen) << c.language;
    EXPECT_EQ(addresses[0], c.zurich) << c.language;
    // No country part to swap, or no country code: as stored.
    EXPECT_EQ(addresses[1], "Western Australia") << c.language;
    EXPECT_EQ(addresses[2], "Limmatquai 2, Zürich, Switzerland") << c.language;
  }
}

TEST_F(NVXLocalizedCountryNamesTest, OnlyAWholeLastPartIsTheCountry) {
  struct Case {
    std::string address, expected;
  };
  // The country counts only as the whole address or after a comma and a space. "New Switzerland"
  // ends in the right word but is one part, "Zürich,Switzerland" lacks the space, and in
  // "Switzerland, Zürich" the country is not last, so these three come back unchanged.
  const Case cases[] = {
      {"Zürich, Switzerland", "Zürich, Schweiz"},
      {"Switzerland", "Schweiz"},
      {"New Switzerland", "New Switzerland"},
      {"Zürich,Switzerland", "Zürich,Switzerland"},
      {"Switzerland, Zürich", "Switzerland, Zürich"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NVXLocalizedCountryNames::addressWithCountry(c.address, "Switzerland", "Schweiz"),
              c.expected)
        << c.address;
  EXPECT_EQ(NVXLocalizedCountryNames::addressWithCountry("Zürich, Switzerland", "", "Schweiz"),
            "Zürich, Switzerland");
}

TEST_F(NVXLocalizedCountryNamesTest, TheLanguageIsTheFirstTheBundleLocalises) {
  TemporaryFolder bundleFolder;
  for (const char* folder : {"de", "ja", "en"})
    bundleFolder.write(std::string(folder) + ".lproj/NVXPlaces.strings", "");
  auto bundle = NSBundle::bundleWithPath(bundleFolder.string());
  ASSERT_NE(bundle, nullptr);
  struct Case {
    std::vector<std::string> preferred;
    std::string expected;
  };
  // The order of preference decides, not the order of the folders: ja-JP matches the ja folder
  // before de is tried, and fr has no folder, so de is next. With no match left the answer is en.
  const Case cases[] = {{{"ja-JP", "de"}, "ja"},
                        {{"fr", "de"}, "de"},
                        {{"fr"}, "en"},
                        {{}, "en"}};
  for (const auto& c : cases) {
    NSBundle::setPreferredLanguagesOverride(c.preferred);
    EXPECT_EQ(NVXLocalizedCountryNames::languageOfBundle(*bundle), c.expected)
        << testing::PrintToString(c.preferred);
  }
  EXPECT_EQ(NVXLocalizedCountryNames::languageOfBundle(*NSBundle::emptyBundle()), "en");
}

TEST_F(NVXLocalizedCountryNamesTest, TheDatabasesPlacesCarryTheCountryInThePlacesLanguage) {
  // Opens the database anew on each call, so each check reads the addresses under the override set
  // just before it.
  auto zurichAddress = [&] {
    std::shared_ptr<const NSError> error;
    auto database = NVXPlacesDatabase::openWithPathBusyTimeoutError(path_, 1000, &error);
    EXPECT_NE(database, nullptr) << (error ? error->description() : "");
    if (!database) return std::optional<std::string>();
    auto focused = database->snapToLocation(kZurich)->focusedPlace();
    EXPECT_EQ(focused->placeID(), "geonames:2657896");
    return focused->formattedAddress();
  };
  // The places library's own bundle localises German; a language it does not localise gives
  // its English texts, and English addresses with them.
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"de-CH"});
  EXPECT_EQ(zurichAddress(), "Zürich, Schweiz");
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"tlh"});
  EXPECT_EQ(zurichAddress(), "Zürich, Switzerland");
}
