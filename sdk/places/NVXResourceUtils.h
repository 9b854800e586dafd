#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSResourceBundleLocator.h"

// Finding an SDK module's resource bundle wherever the module was installed or built.
class NVXResourceUtils {
 public:
  // The environment variable that lists folders (colon-separated) holding resource bundles,
  // searched before anything else.
  static constexpr const char* kResourcePathVariable =
      NSResourceBundleLocator::kResourcePathVariable;

  // The bundle folder `name`, searched in order:
  //   1. in each folder of $NVX_RESOURCE_PATH;
  //   2. beside the library: <libraryBundle>/<name>;
  //   3. in the install prefix: <libraryBundle>/../share/<productName>/<name>;
  //   4. in the folders the library's build compiled in for its own bundles
  //      (NVX_RESOURCE_SEARCH_PATHS: the install prefix's share folder, its source tree);
  //   5. in the caller's folders, given with the call: where a module's build and install put
  //      its own bundle, which the library does not know.
  // A missing bundle gives NSBundle::emptyBundle() (texts fall back to their keys, images are
  // null) and one NSLog line naming the bundle, its identifier and every folder searched.
  // `libraryBundle` may be null (steps 2 and 3 are skipped).
  static std::shared_ptr<NSBundle> findBundleWithNameIdentifierBundleForLibraryClassProductName(
      const std::string& name, const std::string& identifier,
      const std::shared_ptr<NSBundle>& libraryBundle, const std::string& productName,
      const std::vector<std::string>& callerFolders = {});

  // The folders findBundle... looks at, in order.
  static std::vector<std::string> searchPathsForBundleNameLibraryBundleProductName(
      const std::string& name, const std::shared_ptr<NSBundle>& libraryBundle,
      const std::string& productName, const std::vector<std::string>& callerFolders = {});

  NVXResourceUtils() = delete;
};
