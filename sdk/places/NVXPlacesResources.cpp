#include "sdk/places/NVXPlacesResources.h"

#include <iterator>

#include "platform/foundation/NSOnce.h"
#include "sdk/places/NVXResourceUtils.h"
#include "sdk/places/NVXSDKName.h"

namespace {

// In NVXPlacesStringID order; the keys are the English texts, so that a missing table still
// reads well.
const char* const kStringKeys[] = {
    "Cancel", "Search", "No results",          "Can't load search results",
    "Recent", "Clear",  "Clear recent places", "Search for a place",
};

}  // namespace

std::shared_ptr<NVXPlacesResources> NVXPlacesResources::initWithBundle(
    std::shared_ptr<NSBundle> bundle) {
  std::shared_ptr<NVXPlacesResources> resources(new NVXPlacesResources());
  resources->initWithBundleImageCacheSizeSteps(std::move(bundle), kImageCacheSize);
  resources->registerStringTableTableLengthTableOffsetTableName(
      kStringKeys, std::size(kStringKeys), NVXPlacesStringCancel, kStringTableName);
  return resources;
}

std::shared_ptr<NVXPlacesResources> NVXPlacesResources::sharedResources() {
  static dispatch_once_t once;
  // Lives for the whole process: a places worker still loading a database while the process
  // exits asks for it after the static destructors have run.
  static std::shared_ptr<NVXPlacesResources>* shared = nullptr;
  dispatch_once(once, [] {
    shared = new std::shared_ptr<NVXPlacesResources>(initWithBundle(
        NVXResourceUtils::findBundleWithNameIdentifierBundleForLibraryClassProductName(
            kBundleName, kBundleIdentifier, NSBundle::bundleForClass<NVXPlacesResources>(),
            NVXLocaraSDKName())));
  });
  return *shared;
}
