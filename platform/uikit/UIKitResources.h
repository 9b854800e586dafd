#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSBundle.h"

// The toolkit's own resources, in "UIKit.bundle" (platform/uikit/resources; installed beside
// the other bundles): the texts of its system controls ("Back", the system bar button items)
// in the table "UIKit", in the user's language, and its system images.
class UIKitResources {
 public:
  static constexpr const char* kBundleName = "UIKit.bundle";
  static constexpr const char* kStringTableName = "UIKit";

  // Found once, on first use; the empty bundle (and one log line) when it is missing, so
  // that texts fall back to their English keys.
  static std::shared_ptr<NSBundle> bundle();
  // The text for the key (the English text) in the user's language.
  static std::string localizedString(const std::string& key);

  UIKitResources() = delete;
};
