#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "placepicker/outside/Places.h"

// The identifiers of the picker's texts: positions in the key table below, named after the key.
enum NVXPlacePickerStringID : int32_t {
  NVXPlacePickerStringSearchBarPlaceholder = 0,
  NVXPlacePickerStringAddPlacePhoneNumberTitle = 1,
  NVXPlacePickerStringTryAgainButtonLabel = 2,
  NVXPlacePickerStringAddPlaceButtonLabel = 3,
  NVXPlacePickerStringUpdatingPlaces = 4,
  NVXPlacePickerStringAddPlaceConfirmButtonLabel = 5,
  NVXPlacePickerStringAddressPickerHelpText = 6,
  NVXPlacePickerStringSelectThisLocation = 7,
  NVXPlacePickerStringAddPlaceTypeTitle = 8,
  NVXPlacePickerStringTitle = 9,
  NVXPlacePickerStringSearchButtonAccessibilityLabel = 10,
  NVXPlacePickerStringAddPlaceTitle = 11,
  NVXPlacePickerStringAddPlacePhoneNumberPlaceholder = 12,
  NVXPlacePickerStringAddPlaceNamePlaceholder = 13,
  NVXPlacePickerStringCantLoadResults = 14,
  NVXPlacePickerStringAddPlaceAddressTitle = 15,
  NVXPlacePickerStringAddPlaceWebsitePlaceholder = 16,
  NVXPlacePickerStringNextButtonLabel = 17,
  NVXPlacePickerStringAddPlaceNameTitle = 18,
  NVXPlacePickerStringAddPlaceWebsiteTitle = 19,
  NVXPlacePickerStringAwaitingLocation = 20,
  NVXPlacePickerStringAwaitingLocationHint = 21,
  NVXPlacePickerStringCount = 22,
};

// The keys of the picker's strings table; a string identifier is a position in it. The
// table's type holds its length, so a key added or lost on either side does not compile.
inline constexpr int32_t kVorlenPlacePickerStringTableLength = NVXPlacePickerStringCount;
extern const std::array<const char*, kVorlenPlacePickerStringTableLength>
    kVorlenPlacePickerStringTable;

// The picker's texts and sprite sheets, from its resource bundle "VorlenPlacePicker.bundle".
// One object per process, made on first use.
class NVXPlacePickerResources final : public NVXBaseResources {
 public:
  static constexpr const char* kBundleName = "VorlenPlacePicker.bundle";
  static constexpr const char* kBundleIdentifier = "org.vorlen.VorlenPlacePicker";
  static constexpr const char* kStringTableName = "VorlenPlacePicker";
  static constexpr std::size_t kImageCacheSize = 5;

  static std::shared_ptr<NVXPlacePickerResources> sharedResources();

  // The display text of the identifier (0 to NVXPlacePickerStringCount - 1).
  std::string stringForID(int32_t identifier) const {
    return NVXBaseResources::stringForID(identifier);
  }
  std::string stringForID(NVXPlacePickerStringID identifier) const {
    return stringForID(static_cast<int32_t>(identifier));
  }

 private:
  NVXPlacePickerResources() = default;
};
