/*
 * Finds the toolkit's resource bundle on first use and reads its texts from there; localizedString
 * goes through bundle(), so whichever is called first triggers the search.
 */
#include "platform/uikit/UIKitResources.h"

#include "platform/foundation/NSOnce.h"
#include "platform/foundation/NSResourceBundleLocator.h"
#include "platform/uikit/UIView.h"

#ifndef NVX_PLATFORM_RESOURCE_SEARCH_PATHS
// A build that defines either macro itself keeps its own value; these are fallbacks.
#define NVX_PLATFORM_RESOURCE_SEARCH_PATHS ""
#endif
#ifndef NVX_PLATFORM_PRODUCT_NAME
#define NVX_PLATFORM_PRODUCT_NAME ""
#endif

std::shared_ptr<NSBundle> UIKitResources::bundle() {
  static dispatch_once_t once;
  static std::shared_ptr<NSBundle> shared;
  dispatch_once(once, [] {
    shared = NSResourceBundleLocator::bundleOrEmpty(
        kBundleName, NSBundle::bundleForClass<UIView>(), NVX_PLATFORM_PRODUCT_NAME,
        NVX_PLATFORM_RESOURCE_SEARCH_PATHS, "UIKit", "system texts stay English");
  });
  return shared;
}

std::string UIKitResources::localizedString(const std::string& key) {
  return bundle()->localizedStringForKeyValueTable(key, "", kStringTableName);
}
