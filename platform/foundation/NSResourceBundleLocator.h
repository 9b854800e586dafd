#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSBundle.h"

// Finding a library's resource bundle (a folder such as "UIKit.bundle") wherever the library
// was installed or built.
class NSResourceBundleLocator {
 public:
  // The environment variable that lists folders (colon-separated) holding resource bundles,
  // searched before anything else.
  static constexpr const char* kResourcePathVariable = "NVX_RESOURCE_PATH";

  // The folders that may hold the bundle `name`, in order:
  //   1. in each folder of $NVX_RESOURCE_PATH;
  //   2. beside the library: <libraryBundle>/<name>;
  //   3. in the install prefix: <libraryBundle>/../share/<productName>/<name>;
  //   4. in each of `builtInFolders` (colon-separated; the build and source trees a library
  //      compiled in).
  // `libraryBundle` may be null and `productName` empty (the steps that need them are skipped).
  static std::vector<std::string> searchPaths(const std::string& name,
                                              const std::shared_ptr<NSBundle>& libraryBundle,
                                              const std::string& productName,
                                              std::string_view builtInFolders);

  // The first of the paths that is a folder, as a bundle; nullptr when none is.
  static std::shared_ptr<NSBundle> firstBundleAtPaths(const std::vector<std::string>& paths);

  // The bundle at the first of searchPaths(...) that holds it; else one NSLog line (by `owner`,
  // naming the bundle and saying what follows) and the empty bundle, whose texts fall back to
  // their keys.
  static std::shared_ptr<NSBundle> bundleOrEmpty(const std::string& name,
                                                 const std::shared_ptr<NSBundle>& libraryBundle,
                                                 const std::string& productName,
                                                 std::string_view builtInFolders,
                                                 const std::string& owner,
                                                 const std::string& consequence);

  NSResourceBundleLocator() = delete;
};
