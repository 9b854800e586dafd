/*
 * Lists the paths where the database may lie, in order of preference, and picks the first that
 * exists. Building the list does not look at the disk, so it may name files that are absent.
 */
#include "sdk/places/NVXPlacesDatabaseLocator.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#ifndef NVX_PLACES_DATABASE_SEARCH_PATHS
#define NVX_PLACES_DATABASE_SEARCH_PATHS ""
#endif

std::vector<std::string> NVXPlacesDatabaseLocator::searchPathsForLibraryBundleProductName(
    const std::shared_ptr<NSBundle>& libraryBundle, const std::string& productName) {
  std::vector<std::string> paths;
  if (const char* path = std::getenv(kDatabasePathVariable); path && *path) paths.push_back(path);
  if (libraryBundle && !libraryBundle->bundlePath().empty()) {
    std::filesystem::path library(libraryBundle->bundlePath());
    // Normalising works on the text alone: "/opt/lib/../share/x/places.db" becomes
    // "/opt/share/x/places.db", without resolving symbolic links.
    paths.push_back((library / kDatabaseFileName).lexically_normal().string());
    paths.push_back(
        (library / ".." / "share" / productName / kDatabaseFileName).lexically_normal().string());
  }
  std::string_view compiledIn = NVX_PLACES_DATABASE_SEARCH_PATHS;
  while (!compiledIn.empty()) {
    std::size_t colon = compiledIn.find(':');
    // Empty pieces are skipped: "/a::/b" adds "/a" and "/b".
    if (std::string_view path = compiledIn.substr(0, colon); !path.empty())
      paths.emplace_back(path);
    if (colon == std::string_view::npos) break;
    compiledIn.remove_prefix(colon + 1);
  }
  return paths;
}

std::string NVXPlacesDatabaseLocator::firstDatabaseInPaths(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    std::error_code error;
    // With the error code a path that cannot be examined counts as no match instead of throwing,
    // and the search goes on.
    if (std::filesystem::is_regular_file(path, error)) return path;
  }
  return {};
}

std::optional<std::string> NVXPlacesDatabaseLocator::databasePathFromEnvironment() {
  const char* path = std::getenv(kDatabasePathVariable);
  if (!path || !*path) return std::nullopt;
  return std::string(path);
}
