/*
 * Turns two sprite strips, red and white, into maps from category name to icon, then answers which
 * icon a place gets. The shared helper loads both strips from the picker's resources on first use
 * and cuts them in one pass each. Later lookups only read those maps, so drawing a place's icon
 * crops nothing. Both public functions run the same search and differ only in the map they hand to
 * it.
 */
#include "placepicker/resources/NVXPlaceIconHelper.h"

#include "placepicker/resources/NVXPlacePickerResources.h"
#include "platform/foundation/NSOnce.h"
#include "platform/graphics/CGImage.h"

namespace {

// One strip of icons: the slice width is computed in single precision, as the sheets were
// made for, and the slice rectangle moves right in double precision.
std::shared_ptr<const NVXCategoryIconMap> cutSheet(const std::shared_ptr<UIImage>& sheet) {
  auto icons = std::make_shared<NVXCategoryIconMap>();
  auto bitmap = sheet ? sheet->CGImage() : nullptr;
  // A missing sheet or bitmap yields an empty map rather than null, so lookups still run and
  // simply find nothing.
  if (!bitmap) return icons;
  // The division keeps its fraction: a strip 100 pixels wide holding 8 icons would give slices of
  // 12.5, starting at 0, 12.5, 25 and so on.
  float sliceWidth =
      static_cast<float>(CGImageGetWidth(bitmap)) / static_cast<float>(categoryNames.size());
  CGRect slice = CGRectMake(0, 0, static_cast<double>(sliceWidth),
                            static_cast<double>(CGImageGetHeight(bitmap)));
  for (const char* name : categoryNames) {
    if (auto cropped = CGImageCreateWithImageInRect(bitmap, slice)) {
      if (auto icon = UIImage::imageWithCGImageScaleOrientation(cropped, sheet->scale(),
                                                                UIImageOrientationUp)) {
        // A name listed twice keeps its first icon, since emplace does not overwrite.
        icons->emplace(name, std::move(icon));
      }
    }
    // The slice moves on even when a crop failed, so one lost icon does not shift the names of
    // those after it.
    slice = CGRectOffset(slice, static_cast<double>(sliceWidth), 0);
  }
  return icons;
}

std::shared_ptr<UIImage> iconForPlace(const NVXCategoryIconMap* icons,
                                      const std::shared_ptr<NVXPlace>& place) {
  if (!icons) return nullptr;
  if (place) {
    for (const auto& type : place->types()) {
      auto it = icons->find(type);
      if (it != icons->end()) return it->second;
    }
  }
  // Reached for a null place as well as for one whose types all lack an icon.
  auto fallback = icons->find("establishment");
  return fallback != icons->end() ? fallback->second : nullptr;
}

}  // namespace

std::shared_ptr<NVXPlaceIconHelper> NVXPlaceIconHelper::initWithRedIconSheetWhiteIconSheet(
    const std::shared_ptr<UIImage>& redIconSheet, const std::shared_ptr<UIImage>& whiteIconSheet) {
  std::shared_ptr<NVXPlaceIconHelper> helper(new NVXPlaceIconHelper());
  helper->categoryToRedIcon_ = cutSheet(redIconSheet);
  helper->categoryToWhiteIcon_ = cutSheet(whiteIconSheet);
  return helper;
}

std::shared_ptr<NVXPlaceIconHelper> NVXPlaceIconHelper::sharedInstance() {
  static dispatch_once_t once;
  static std::shared_ptr<NVXPlaceIconHelper> iconHelper;
  dispatch_once(once, [] {
    auto resources = NVXPlacePickerResources::sharedResources();
    auto red = resources->imageNamed("red_icons");
    auto white = resources->imageNamed("white_icons");
    iconHelper = initWithRedIconSheetWhiteIconSheet(red, white);
  });
  return iconHelper;
}

std::shared_ptr<UIImage> NVXRedIconForPlace(const std::shared_ptr<NVXPlace>& place) {
  return iconForPlace(NVXPlaceIconHelper::sharedInstance()->categoryToRedIcon().get(), place);
}

std::shared_ptr<UIImage> NVXWhiteIconForPlace(const std::shared_ptr<NVXPlace>& place) {
  return iconForPlace(NVXPlaceIconHelper::sharedInstance()->categoryToWhiteIcon().get(), place);
}
