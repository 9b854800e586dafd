#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>

#include "placepicker/outside/Places.h"
#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIImage.h"

// The categories of the sprite sheets, in sheet order (position 0 is the leftmost icon):
// the places service's category table. "establishment" is also the fallback.
inline constexpr std::size_t kNVXCategoryCount = kNVXPlaceCategoryCount;
inline constexpr const std::array<const char*, kNVXCategoryCount>& categoryNames =
    kNVXPlaceCategoryTable;

using NVXCategoryIconMap = std::unordered_map<std::string, std::shared_ptr<UIImage>>;

// Cuts the two sprite sheets, each one strip of kNVXCategoryCount icons of equal width, into
// maps from category name to icon. One helper per process, made on first use from the
// picker's bundle; the maps never change after that.
class NVXPlaceIconHelper final : public NSObject {
 public:
  static std::shared_ptr<NVXPlaceIconHelper> sharedInstance();
  // A missing sheet gives an empty map: its lookups find no icon.
  static std::shared_ptr<NVXPlaceIconHelper> initWithRedIconSheetWhiteIconSheet(
      const std::shared_ptr<UIImage>& redIconSheet, const std::shared_ptr<UIImage>& whiteIconSheet);

  const std::shared_ptr<const NVXCategoryIconMap>& categoryToRedIcon() const {
    return categoryToRedIcon_;
  }
  void setCategoryToRedIcon(std::shared_ptr<const NVXCategoryIconMap> map) {
    categoryToRedIcon_ = std::move(map);
  }
  const std::shared_ptr<const NVXCategoryIconMap>& categoryToWhiteIcon() const {
    return categoryToWhiteIcon_;
  }
  void setCategoryToWhiteIcon(std::shared_ptr<const NVXCategoryIconMap> map) {
    categoryToWhiteIcon_ = std::move(map);
  }

 private:
  NVXPlaceIconHelper() = default;

  std::shared_ptr<const NVXCategoryIconMap> categoryToRedIcon_;
  std::shared_ptr<const NVXCategoryIconMap> categoryToWhiteIcon_;
};

// The icon of the first of the place's types that has one (the place's own order, exact and
// case-sensitive), else the "establishment" icon; an empty place gets that too. Nothing when
// the sheet gave no such icon.
std::shared_ptr<UIImage> NVXRedIconForPlace(const std::shared_ptr<NVXPlace>& place);
std::shared_ptr<UIImage> NVXWhiteIconForPlace(const std::shared_ptr<NVXPlace>& place);
