/*
 * Checks which backend answers place queries: one on a database file when a usable path is found,
 * or the in-memory sample when none is. The cast to the expected backend type yields null for the
 * other kind, which is how the tests tell them apart. Tests that change the environment variable
 * keep its earlier value and put it back at their end.
 */
#include "sdk/places/NVXDefaultPlacesBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "sdk/places/NVXEmbeddedPlacesBackend.h"
#include "sdk/places/NVXInMemoryPlacesBackend.h"
#include "sdk/places/NVXPlacesDatabaseLocator.h"
#include "tests/sdk/places/PlacesDatabaseTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

TEST(NVXDefaultPlacesBackendTest, TheFirstDatabaseFileFoundIsAnsweredFrom) {
  FixturePlacesDatabase fixture;
  std::string missing = fixture.folder().string() + "/missing.db";
  // A directory carrying a database's name must not count as a file, so the search goes past it
  // and past the missing path to the third entry.
  std::string folder = fixture.folder().string() + "/a-folder.db";
  std::filesystem::create_directory(folder);
  LogCapture log;
  auto backend = std::dynamic_pointer_cast<NVXEmbeddedPlacesBackend>(
      NVXDefaultPlacesBackendForSearchPaths({missing, folder, fixture.path(), "/elsewhere.db"}));
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->databasePath(), fixture.path());
  EXPECT_EQ(log.count(), 0u);
}

TEST(NVXDefaultPlacesBackendTest, WithoutADatabaseTheSampleAnswersAndOneLineSaysWhy) {
  TemporaryFolder folder;
  std::string first = folder.string() + "/one.db";
  std::string second = folder.string() + "/two.db";
  LogCapture log;
  auto backend = std::dynamic_pointer_cast<NVXInMemoryPlacesBackend>(
      NVXDefaultPlacesBackendForSearchPaths({first, second}));
  ASSERT_NE(backend, nullptr);
  EXPECT_FALSE(backend->places().empty());
  // Falling back to the sample is reported once, in a line that names both tried paths and the
  // variable that would choose a database.
  ASSERT_EQ(log.count(), 1u);
  EXPECT_NE(log.lines()[0].find(first), std::string::npos);
  EXPECT_NE(log.lines()[0].find(second), std::string::npos);
  EXPECT_NE(log.lines()[0].find(NVXPlacesDatabaseLocator::kDatabasePathVariable),
            std::string::npos);
}

TEST(NVXDefaultPlacesBackendTest, ADatabaseTheVariableNamesIsUsedEvenWhenMissing) {
  const char* saved = std::getenv(NVXPlacesDatabaseLocator::kDatabasePathVariable);
  // Copied before setenv, which may invalidate the pointer from getenv.
  std::string savedValue = saved ? saved : "";
  // A path named by the variable is binding: the backend keeps it even though nothing is there,
  // and the log says so, instead of quietly answering from other data.
  setenv(NVXPlacesDatabaseLocator::kDatabasePathVariable, "/nonexistent/places.db", 1);
  LogCapture log;
  auto backend = std::dynamic_pointer_cast<NVXEmbeddedPlacesBackend>(NVXDefaultPlacesBackend());
  ASSERT_NE(backend, nullptr) << "no fall back to another database or the sample";
  EXPECT_EQ(backend->databasePath(), "/nonexistent/places.db");
  ASSERT_EQ(log.count(), 1u);
  EXPECT_NE(log.lines()[0].find("NVX_PLACES_DATABASE names /nonexistent/places.db"),
            std::string::npos)
      << log.lines()[0];
  if (saved)
    setenv(NVXPlacesDatabaseLocator::kDatabasePathVariable, savedValue.c_str(), 1);
  else
    unsetenv(NVXPlacesDatabaseLocator::kDatabasePathVariable);
}

TEST(NVXDefaultPlacesBackendTest, SearchOrderIsTheVariableThenBesideTheLibraryThenCompiledIn) {
  TemporaryFolder folder;
  auto library = NSBundle::bundleWithPath(folder.string());
  ASSERT_NE(library, nullptr);
  const char* saved = std::getenv(NVXPlacesDatabaseLocator::kDatabasePathVariable);
  std::string savedValue = saved ? saved : "";

  setenv(NVXPlacesDatabaseLocator::kDatabasePathVariable, "/chosen/places.db", 1);
  auto paths = NVXPlacesDatabaseLocator::searchPathsForLibraryBundleProductName(library, "Product");
  // At least four are needed: the variable's path, the one beside the library, the one under
  // share/Product next to the library's folder, and a compiled-in one.
  ASSERT_GE(paths.size(), 4u);
  EXPECT_EQ(paths[0], "/chosen/places.db");
  EXPECT_EQ(paths[1], folder.string() + "/places.db");
  EXPECT_EQ(paths[2], (folder.path().parent_path() / "share/Product/places.db").string());
  // The library knows its install prefix, not the source tree's data: that is the program's
  // to name.
  for (const auto& path : paths)
    EXPECT_EQ(path.find(NVX_SOURCE_DIR), std::string::npos) << path;

  unsetenv(NVXPlacesDatabaseLocator::kDatabasePathVariable);
  auto withoutVariable =
      NVXPlacesDatabaseLocator::searchPathsForLibraryBundleProductName(nullptr, "Product");
  // Without the variable the first entry goes, and without a library the next two go, so what was
  // paths[3] moves to the front.
  EXPECT_EQ(withoutVariable.front(), paths[3]);
  // When the variable was unset at the start nothing is left to do, since it was already removed
  // above.
  if (saved) setenv(NVXPlacesDatabaseLocator::kDatabasePathVariable, savedValue.c_str(), 1);
}

}  // namespace
