#pragma once

#include <cstdint>
#include <memory>

#include "sdk/places/NVXBaseResources.h"

// The ids of the places library's texts (table "NVXPlaces" in NVXPlaces.bundle).
enum NVXPlacesStringID : int32_t {
  NVXPlacesStringCancel = 1000,
  NVXPlacesStringSearchPlaceholder,
  NVXPlacesStringNoResults,
  NVXPlacesStringSearchFailed,
  NVXPlacesStringRecent,
  NVXPlacesStringClear,
  NVXPlacesStringClearRecentPlaces,
  NVXPlacesStringSearchFieldAccessibilityLabel,
};

// The places library's own texts and images, from NVXPlaces.bundle (found by NVXResourceUtils).
// Images: "sad_cloud" and "sad_cloud_dark", for screens that have nothing to show.
class NVXPlacesResources final : public NVXBaseResources {
 public:
  static constexpr const char* kBundleName = "NVXPlaces.bundle";
  static constexpr const char* kBundleIdentifier = "org.vorlen.places.resources";
  static constexpr const char* kStringTableName = "NVXPlaces";
  static constexpr std::size_t kImageCacheSize = 8;

  static std::shared_ptr<NVXPlacesResources> sharedResources();
  // Over another bundle (tests).
  static std::shared_ptr<NVXPlacesResources> initWithBundle(std::shared_ptr<NSBundle> bundle);

 private:
  NVXPlacesResources() = default;
};
