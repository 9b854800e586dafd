/*
 * Builds an ordered list of candidate paths for a resource bundle and opens the first one that
 * works. The order is the precedence: the environment variable, then the library's surroundings,
 * then the built-in folders. Building the list does not check that a path exists; that is left to
 * the opening step, and if it finds nothing the caller gets a logged line and the empty bundle.
 */
#include "platform/foundation/NSResourceBundleLocator.h"

#include <cstdlib>
#include <filesystem>

#include "platform/foundation/NSLog.h"

namespace {

// Empty entries are dropped, so "/a::/b:" gives "/a" and "/b", and an empty list gives no folders.
std::vector<std::string> splitPathList(std::string_view list) {
  std::vector<std::string> folders;
  while (!list.empty()) {
    std::size_t colon = list.find(':');
    std::string_view folder = list.substr(0, colon);
    if (!folder.empty()) folders.emplace_back(folder);
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return folders;
}

std::string joined(const std::filesystem::path& path) {
  // Normalizing is purely textual and follows no symbolic links: "/opt/lib/../share/App/X.bundle"
  // becomes "/opt/share/App/X.bundle".
  return path.lexically_normal().string();
}

}  // namespace

std::vector<std::string> NSResourceBundleLocator::searchPaths(
    const std::string& name, const std::shared_ptr<NSBundle>& libraryBundle,
    const std::string& productName, std::string_view builtInFolders) {
  std::vector<std::string> paths;
  if (const char* override = std::getenv(kResourcePathVariable)) {
    for (const auto& folder : splitPathList(override))
      paths.push_back(joined(std::filesystem::path(folder) / name));
  }
  if (libraryBundle && !libraryBundle->bundlePath().empty()) {
    std::filesystem::path library(libraryBundle->bundlePath());
    paths.push_back(joined(library / name));
    if (!productName.empty())
      paths.push_back(joined(library / ".." / "share" / productName / name));
  }
  for (const auto& folder : splitPathList(builtInFolders))
    paths.push_back(joined(std::filesystem::path(folder) / name));
  return paths;
}

std::shared_ptr<NSBundle> NSResourceBundleLocator::firstBundleAtPaths(
    const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    std::error_code error;
    // The error_code overload reports failure instead of throwing, so an unreadable or missing
    // path just moves the search on.
    if (!std::filesystem::is_directory(path, error)) continue;
    if (auto bundle = NSBundle::bundleWithPath(path)) return bundle;
  }
  return nullptr;
}

std::shared_ptr<NSBundle> NSResourceBundleLocator::bundleOrEmpty(
    const std::string& name, const std::shared_ptr<NSBundle>& libraryBundle,
    const std::string& productName, std::string_view builtInFolders, const std::string& owner,
    const std::string& consequence) {
  if (auto bundle =
          firstBundleAtPaths(searchPaths(name, libraryBundle, productName, builtInFolders)))
    return bundle;
  NSLog(owner + ": " + name + " was not found (set " + kResourcePathVariable +
        " to the folder holding it); " + consequence + ".");
  return NSBundle::emptyBundle();
}
