#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSBundle.h"

// The map component's texts, in the table "NVXMaps" of "NVXMaps.bundle" (sdk/maps/resources;
// installed beside the other bundles), in the user's language.
class NVXMapsResources {
 public:
  static constexpr const char* kBundleName = "NVXMaps.bundle";
  static constexpr const char* kStringTableName = "NVXMaps";

  // Found once, on first use; the empty bundle (and one log line) when it is missing, so that
  // texts fall back to their English keys.
  static std::shared_ptr<NSBundle> bundle();
  // The text for the key (the English text).
  static std::string localizedString(const std::string& key);

  NVXMapsResources() = delete;
};
