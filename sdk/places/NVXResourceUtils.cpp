/*
 * Builds the ordered list of places where a resource bundle may be, and returns the first bundle
 * found there. The search and the log line for a missing bundle use the same list, so the log
 * names exactly what was tried.
 */
#include "sdk/places/NVXResourceUtils.h"

#include <filesystem>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSResourceBundleLocator.h"

#ifndef NVX_RESOURCE_SEARCH_PATHS
// Lets the file compile when the build does not define the macro.
#define NVX_RESOURCE_SEARCH_PATHS ""
#endif

std::vector<std::string> NVXResourceUtils::searchPathsForBundleNameLibraryBundleProductName(
    const std::string& name, const std::shared_ptr<NSBundle>& libraryBundle,
    const std::string& productName, const std::vector<std::string>& callerFolders) {
  auto paths = NSResourceBundleLocator::searchPaths(name, libraryBundle, productName,
                                                    NVX_RESOURCE_SEARCH_PATHS);
  // Added last, so a caller's folder is used only if no earlier one has the bundle. The cleanup
  // works on the text alone, without the disk: "/opt/app/../share" and "A.bundle" give
  // "/opt/share/A.bundle".
  for (const auto& folder : callerFolders)
    paths.push_back((std::filesystem::path(folder) / name).lexically_normal().string());
  return paths;
}

// The identifier serves only the log line; a bundle is found by its folder name.
std::shared_ptr<NSBundle>
NVXResourceUtils::findBundleWithNameIdentifierBundleForLibraryClassProductName(
    const std::string& name, const std::string& identifier,
    const std::shared_ptr<NSBundle>& libraryBundle, const std::string& productName,
    const std::vector<std::string>& callerFolders) {
  auto paths = searchPathsForBundleNameLibraryBundleProductName(name, libraryBundle, productName,
                                                                callerFolders);
  if (auto bundle = NSResourceBundleLocator::firstBundleAtPaths(paths)) return bundle;
  std::string searched;
  for (const auto& path : paths)
    searched += (searched.empty() ? "" : ", ") + path;
  NSLog("NVXResourceUtils: the resource bundle " + name + " (" + identifier + ") of " +
        productName + " was not found; searched " + (searched.empty() ? "nowhere" : searched) +
        " (set " + kResourcePathVariable +
        " to the folder holding it). Texts fall back to their keys and images are missing.");
  return NSBundle::emptyBundle();
}
