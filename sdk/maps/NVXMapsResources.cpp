/*
 * Finds the map component's resource bundle once and looks up the map's texts in it.
 */
#include "sdk/maps/NVXMapsResources.h"

#include "platform/foundation/NSOnce.h"
#include "platform/foundation/NSResourceBundleLocator.h"
#include "sdk/maps/NVXMapView.h"

#ifndef NVX_MAPS_RESOURCE_SEARCH_PATHS
#define NVX_MAPS_RESOURCE_SEARCH_PATHS ""
#endif
#ifndef NVX_MAPS_PRODUCT_NAME
#define NVX_MAPS_PRODUCT_NAME ""
#endif

std::shared_ptr<NSBundle> NVXMapsResources::bundle() {
  static dispatch_once_t once;
  static std::shared_ptr<NSBundle> shared;
  // The search runs for the first caller only, and later calls share its result. A bundle missing
  // at that moment is not searched for again.
  dispatch_once(once, [] {
    shared = NSResourceBundleLocator::bundleOrEmpty(
        kBundleName, NSBundle::bundleForClass<NVXMapView>(), NVX_MAPS_PRODUCT_NAME,
        NVX_MAPS_RESOURCE_SEARCH_PATHS, "NVXMaps", "the map's texts stay English");
  });
  return shared;
}

std::string NVXMapsResources::localizedString(const std::string& key) {
  return bundle()->localizedStringForKeyValueTable(key, "", kStringTableName);
}
