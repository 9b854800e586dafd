/*
 * Sets up the one object that serves the picker's texts and images. On first use it locates the
 * resource bundle, initialises the object with it and registers the key table, so that an integer
 * identifier leads to a key and from there to a text. The table's order must match the identifier
 * enum: the compiler checks the number of keys but not their order.
 */
#include "placepicker/resources/NVXPlacePickerResources.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSOnce.h"

#ifndef NVX_PLACEPICKER_INSTALLED_BUNDLES
// The build can define this and the next macro itself; the guards keep its values.
#define NVX_PLACEPICKER_INSTALLED_BUNDLES ""
#endif
#ifndef NVX_PLACEPICKER_SOURCE_BUNDLES
#define NVX_PLACEPICKER_SOURCE_BUNDLES ""
#endif

// In identifier order: each key is the name of its NVXPlacePickerStringID without the prefix.
const std::array<const char*, kVorlenPlacePickerStringTableLength> kVorlenPlacePickerStringTable =
    std::to_array<const char*>({
        "PlacePickerSearchBarPlaceholder",
        "PlacePickerAddPlacePhoneNumberTitle",
        "PlacePickerTryAgainButtonLabel",
        "PlacePickerAddPlaceButtonLabel",
        "PlacePickerUpdatingPlaces",
        "PlacePickerAddPlaceConfirmButtonLabel",
        "PlacePickerAddressPickerHelpText",
        "PlacePickerSelectThisLocation",
        "PlacePickerAddPlaceTypeTitle",
        "PlacePickerTitle",
        "PlacePickerSearchButtonAccessibilityLabel",
        "PlacePickerAddPlaceTitle",
        "PlacePickerAddPlacePhoneNumberPlaceholder",
        "PlacePickerAddPlaceNamePlaceholder",
        "PlacePickerCantLoadResults",
        "PlacePickerAddPlaceAddressTitle",
        "PlacePickerAddPlaceWebsitePlaceholder",
        "PlacePickerNextButtonLabel",
        "PlacePickerAddPlaceNameTitle",
        "PlacePickerAddPlaceWebsiteTitle",
        "PlacePickerAwaitingLocation",
        "PlacePickerAwaitingLocationHint",
    });

std::shared_ptr<NVXPlacePickerResources> NVXPlacePickerResources::sharedResources() {
  static dispatch_once_t once;
  static std::shared_ptr<NVXPlacePickerResources> instance;
  dispatch_once(once, [] {
    // The bundle that holds this class is passed to the search for the resource bundle.
    auto libraryBundle = NSBundle::bundleForClass<NVXPlacePickerResources>();
    std::string productName = NVXLocaraSDKName();
    auto bundle = NVXResourceUtils::findBundleWithNameIdentifierBundleForLibraryClassProductName(
        kBundleName, kBundleIdentifier, libraryBundle, productName,
        {NVX_PLACEPICKER_INSTALLED_BUNDLES, NVX_PLACEPICKER_SOURCE_BUNDLES});
    // The constructor is private, so make_shared could not call it.
    instance.reset(new NVXPlacePickerResources());
    instance->initWithBundleImageCacheSizeSteps(bundle, kImageCacheSize);
    // With offset 0 an identifier is directly the index into the table: 9 stands for
    // "PlacePickerTitle". The table has static storage, so the pointer stays valid for the whole
    // run.
    instance->registerStringTableTableLengthTableOffsetTableName(
        kVorlenPlacePickerStringTable.data(), kVorlenPlacePickerStringTableLength, 0,
        kStringTableName);
  });
  return instance;
}
