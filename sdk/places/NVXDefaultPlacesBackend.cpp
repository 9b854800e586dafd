/*
 * Picks a places backend in a fixed order: the path from the environment, then the first database
 * on a list of paths, then the in-memory sample. A path from the environment ends the choice even
 * when its file is missing, since the embedded backend opens the file only at a request. Falling
 * back to the sample goes through logFallback, which names the paths tried.
 */
#include "sdk/places/NVXDefaultPlacesBackend.h"

#include <atomic>
#include <filesystem>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "sdk/places/NVXEmbeddedPlacesBackend.h"
#include "sdk/places/NVXInMemoryPlacesBackend.h"
#include "sdk/places/NVXPlacesDatabaseLocator.h"
#include "sdk/places/NVXSDKName.h"

namespace {

void logFallback(const std::vector<std::string>& paths) {
  std::string searched;
  for (const auto& candidate : paths)
    searched += (searched.empty() ? "" : ", ") + candidate;
  NSLog(std::string("NVXPlacesClient: no places database found (searched ") +
        (searched.empty() ? "nowhere" : searched) + "; set " +
        NVXPlacesDatabaseLocator::kDatabasePathVariable +
        " to one); answering from the sample places of central Zurich.");
}

}  // namespace

std::shared_ptr<NVXPlacesBackend> NVXDefaultPlacesBackend() {
  // A database the environment names is used, or every request fails saying why: never a
  // silent fall back to another database.
  if (auto chosen = NVXPlacesDatabaseLocator::databasePathFromEnvironment()) {
    // The error_code overload keeps a failed lookup from throwing; the result decides only whether
    // to log, not which backend is returned.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(*chosen, ignored))
      NSLog(std::string("NVXPlacesClient: ") + NVXPlacesDatabaseLocator::kDatabasePathVariable +
            " names " + *chosen + ", which is not a file; every request fails until it is there.");
    return NVXEmbeddedPlacesBackend::initWithDatabasePath(*chosen);
  }
  static std::atomic<bool> loggedFallback{false};
  auto paths = NVXPlacesDatabaseLocator::searchPathsForLibraryBundleProductName(
      NSBundle::bundleForClass<NVXEmbeddedPlacesBackend>(), NVXLocaraSDKName());
  std::string path = NVXPlacesDatabaseLocator::firstDatabaseInPaths(paths);
  if (!path.empty()) return NVXEmbeddedPlacesBackend::initWithDatabasePath(path);
  // exchange returns the old value, so of several threads arriving together just the first sees
  // false and logs.
  if (!loggedFallback.exchange(true)) logFallback(paths);
  return NVXInMemoryPlacesBackend::sampleBackend();
}

// Skips the environment and the once-only flag: the given paths alone decide.
std::shared_ptr<NVXPlacesBackend> NVXDefaultPlacesBackendForSearchPaths(
    const std::vector<std::string>& paths) {
  std::string path = NVXPlacesDatabaseLocator::firstDatabaseInPaths(paths);
  if (!path.empty()) return NVXEmbeddedPlacesBackend::initWithDatabasePath(path);
  logFallback(paths);
  return NVXInMemoryPlacesBackend::sampleBackend();
}
