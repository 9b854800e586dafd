#include "sdk/places/NVXResourceUtils.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/foundation/NSLog.h"

#ifndef NVX_RESOURCE_SEARCH_PATHS
#define NVX_RESOURCE_SEARCH_PATHS ""
#endif

namespace {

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

bool isDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

std::vector<std::string> NVXResourceUtils::searchPathsForBundleNameLibraryBundleProductName(
    const std::string& name, const std::shared_ptr<NSBundle>& libraryBundle,
    const std::string& productName) {
  std::vector<std::string> paths;
  if (const char* override = std::getenv(kResourcePathVariable)) {
    for (const auto& folder : splitPathList(override))
      paths.push_back((std::filesystem::path(folder) / name).lexically_normal().string());
  }
  if (libraryBundle && !libraryBundle->bundlePath().empty()) {
    std::filesystem::path library(libraryBundle->bundlePath());
    paths.push_back((library / name).lexically_normal().string());
    paths.push_back((library / ".." / "share" / productName / name).lexically_normal().string());
  }
  for (const auto& folder : splitPathList(NVX_RESOURCE_SEARCH_PATHS))
    paths.push_back((std::filesystem::path(folder) / name).lexically_normal().string());
  return paths;
}

std::shared_ptr<NSBundle>
NVXResourceUtils::findBundleWithNameIdentifierBundleForLibraryClassProductName(
    const std::string& name, const std::string& identifier,
    const std::shared_ptr<NSBundle>& libraryBundle, const std::string& productName) {
  auto paths = searchPathsForBundleNameLibraryBundleProductName(name, libraryBundle, productName);
  for (const auto& path : paths) {
    if (!isDirectory(path)) continue;
    if (auto bundle = NSBundle::bundleWithPath(path)) return bundle;
  }
  std::string searched;
  for (const auto& path : paths)
    searched += (searched.empty() ? "" : ", ") + path;
  NSLog("NVXResourceUtils: the resource bundle " + name + " (" + identifier + ") of " +
        productName + " was not found; searched " + (searched.empty() ? "nowhere" : searched) +
        " (set " + kResourcePathVariable +
        " to the folder holding it). Texts fall back to their keys and images are missing.");
  return NSBundle::emptyBundle();
}
