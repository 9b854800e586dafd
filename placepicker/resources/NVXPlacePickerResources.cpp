#include "placepicker/resources/NVXPlacePickerResources.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSOnce.h"

const char* const kVorlenPlacePickerStringTable[kVorlenPlacePickerStringTableLength] = {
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
};

std::shared_ptr<NVXPlacePickerResources> NVXPlacePickerResources::sharedResources() {
  static dispatch_once_t once;
  static std::shared_ptr<NVXPlacePickerResources> instance;
  dispatch_once(once, [] {
    auto libraryBundle = NSBundle::bundleForClass<NVXPlacePickerResources>();
    std::string productName = NVXLocaraSDKName();
    auto bundle = NVXResourceUtils::findBundleWithNameIdentifierBundleForLibraryClassProductName(
        kBundleName, kBundleIdentifier, libraryBundle, productName);
    instance.reset(new NVXPlacePickerResources());
    instance->initWithBundleImageCacheSizeSteps(bundle, kImageCacheSize);
    instance->registerStringTableTableLengthTableOffsetTableName(
        kVorlenPlacePickerStringTable, kVorlenPlacePickerStringTableLength, 0, kStringTableName);
  });
  return instance;
}
