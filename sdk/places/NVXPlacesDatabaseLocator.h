#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSBundle.h"

// Where the places database file of the embedded service is looked for.
class NVXPlacesDatabaseLocator {
 public:
  // A database file to use before any other.
  static constexpr const char* kDatabasePathVariable = "NVX_PLACES_DATABASE";
  static constexpr const char* kDatabaseFileName = "places.db";

  // The files looked at, in order:
  //   1. $NVX_PLACES_DATABASE;
  //   2. beside the library: <libraryBundle>/places.db;
  //   3. in the install prefix: <libraryBundle>/../share/<productName>/places.db;
  //   4. the paths the build compiled in (NVX_PLACES_DATABASE_SEARCH_PATHS): the install
  //      prefix's share folder. A program run from a build tree names the data it was built
  //      with through $NVX_PLACES_DATABASE, or looks on its own paths.
  // `libraryBundle` may be null (steps 2 and 3 are skipped).
  static std::vector<std::string> searchPathsForLibraryBundleProductName(
      const std::shared_ptr<NSBundle>& libraryBundle, const std::string& productName);
  // The first path that is a regular file, or empty.
  static std::string firstDatabaseInPaths(const std::vector<std::string>& paths);
  // The file $NVX_PLACES_DATABASE names, when it is set and not empty. Whoever is told to use
  // a database this way uses that file or fails: a missing file is an error, never a reason
  // to look elsewhere.
  static std::optional<std::string> databasePathFromEnvironment();

  NVXPlacesDatabaseLocator() = delete;
};
