#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "placepicker/outside/Places.h"

// The 20 keys of the picker's strings table; a string identifier is a position in it.
inline constexpr int32_t kVorlenPlacePickerStringTableLength = 20;
extern const char* const kVorlenPlacePickerStringTable[kVorlenPlacePickerStringTableLength];

// The picker's texts and sprite sheets, from its resource bundle "VorlenPlacePicker.bundle".
// One object per process, made on first use.
class NVXPlacePickerResources final : public NVXBaseResources {
 public:
  static constexpr const char* kBundleName = "VorlenPlacePicker.bundle";
  static constexpr const char* kBundleIdentifier = "org.vorlen.VorlenPlacePicker";
  static constexpr const char* kStringTableName = "VorlenPlacePicker";
  static constexpr std::size_t kImageCacheSize = 5;

  static std::shared_ptr<NVXPlacePickerResources> sharedResources();

  // The display text of the identifier (0 to 19).
  std::string stringForID(int32_t identifier) const {
    return NVXBaseResources::stringForID(identifier);
  }

 private:
  NVXPlacePickerResources() = default;
};
