/*
 * Makes images from bitmaps, PNG files and bundle names, and pairs light images with dark ones. A
 * name is narrowed down to a file, the file is decoded, and imageWithCGImageScaleOrientation makes
 * the scale valid before size() divides by it. A paired image holds a whole image for each
 * appearance, and imageWithTraitCollection picks between them.
 */
#include "platform/uikit/UIImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/foundation/NSLog.h"
#include "platform/graphics/CGImagePNG.h"
#include "platform/uikit/UIKitResources.h"
#include "platform/uikit/UIScreen.h"

namespace {

// The largest scale image files are made for.
constexpr int kLargestScale = 3;

// The length test must come first: without it the unsigned subtraction would wrap for a text
// shorter than the suffix.
bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The scale written as "@<digit>x" at the end of a base name such as "pin@2x".
std::optional<int> scaleSuffix(const std::string& stem) {
  // Read from the end: "pin@2x" gives 2, while "pin@10x" has '1' where the '@' must be and so
  // carries no scale.
  if (stem.size() < 3 || stem[stem.size() - 3] != '@' || stem.back() != 'x') return std::nullopt;
  char digit = stem[stem.size() - 2];
  if (digit < '1' || digit > '9') return std::nullopt;
  return digit - '0';
}

}  // namespace

UIImage::UIImage(std::shared_ptr<::CGImage> image, double scale, UIImageOrientation orientation)
    : image_(std::move(image)), scale_(scale), orientation_(orientation) {}

std::shared_ptr<UIImage> UIImage::imageWithCGImageScaleOrientation(std::shared_ptr<::CGImage> image,
                                                                   double scale,
                                                                   UIImageOrientation orientation) {
  if (!image) return nullptr;
  // Written as a negation because NaN fails every comparison: scale <= 0 would let it through.
  // Infinity needs its own test.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  return std::shared_ptr<UIImage>(new UIImage(std::move(image), scale, orientation));
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
  CGImageDecodeResult decoded = CGImageCreateWithPNGFile(path);
  if (!decoded.image) {
    NSLog("UIImage: cannot load an image from " + decoded.error);
    return nullptr;
  }
  std::string stem = std::filesystem::path(path).stem().string();
  double scale = scaleSuffix(stem).value_or(1);
  return imageWithCGImageScaleOrientation(std::move(decoded.image), scale, UIImageOrientationUp);
}

std::shared_ptr<UIImage> UIImage::imageNamedInBundle(const std::string& name,
                                                     const std::shared_ptr<NSBundle>& bundle) {
  if (!bundle || name.empty()) return nullptr;
  bool isFileName = endsWith(name, ".png");
  // The bundle takes the extension separately, so the four characters of ".png" are cut off.
  std::string stem = isFileName ? name.substr(0, name.size() - 4) : name;
  if (isFileName || scaleSuffix(stem)) {
    std::optional<std::string> path = bundle->pathForResourceOfType(stem, "png");
    return path ? imageWithContentsOfFile(*path) : nullptr;
  }

  // The screen's own scale first; at scale 1 that is the plain name.
  double screenScale = std::clamp(UIScreen::mainScreen()->scale(), 1.0, 9.0);
  // A screen scale of 2.6 counts as 3. The clamp keeps the number to one digit, the only form
  // scaleSuffix reads back from the file name.
  int preferred = static_cast<int>(std::lround(screenScale));
  auto fileFor = [&](int scale) {
    return scale == 1 ? name : name + "@" + std::to_string(scale) + "x";
  };
  // For "icon" at scale 2 the order is icon@2x, icon@3x, icon; at scale 1 it is icon, icon@3x,
  // icon@2x.
  std::vector<std::string> candidates{fileFor(preferred)};
  for (int scale = kLargestScale; scale >= 2; --scale) {
    if (scale != preferred) candidates.push_back(fileFor(scale));
  }
  if (preferred != 1) candidates.push_back(name);
  for (const auto& candidate : candidates) {
    if (std::optional<std::string> path = bundle->pathForResourceOfType(candidate, "png")) {
      // The first file found decides: if it cannot be decoded the answer is nullptr, and no
      // further candidate is tried.
      return imageWithContentsOfFile(*path);
    }
  }
  return nullptr;
}

std::shared_ptr<UIImage> UIImage::imageWithLightImageDarkImage(
    const std::shared_ptr<UIImage>& light, const std::shared_ptr<UIImage>& dark) {
  if (!light || !dark || light == dark) return light;
  // Images given with appearances of their own count with the appearance they are given for.
  auto lightShown = light->imageWithTraitCollection({UIUserInterfaceStyleLight});
  auto darkShown = dark->imageWithTraitCollection({UIUserInterfaceStyleDark});
  // A new object sharing the light image's bitmap, so neither given image is changed.
  std::shared_ptr<UIImage> asset(
      new UIImage(lightShown->image_, lightShown->scale_, lightShown->orientation_));
  // The two appearances are set together, which is why testing lightAppearance_ alone tells
  // whether there are any.
  asset->lightAppearance_ = lightShown;
  asset->darkAppearance_ = darkShown;
  return asset;
}

std::shared_ptr<UIImage> UIImage::imageWithTraitCollection(const UITraitCollection& traits) const {
  // Answers with this very object, not a copy, so pointer comparisons still hold; the cast is
  // needed because the method is const.
  if (!lightAppearance_) return std::const_pointer_cast<UIImage>(selfPtr<UIImage>());
  return traits.isDark() ? darkAppearance_ : lightAppearance_;
}

CGSize UIImage::size() const {
  double width = static_cast<double>(image_->width()) / scale_;
  double height = static_cast<double>(image_->height()) / scale_;
  // 200 by 100 pixels at scale 2 measure 100 by 50 points, or 50 by 100 when turned left or right.
  bool turned = orientation_ == UIImageOrientationLeft || orientation_ == UIImageOrientationRight;
  return turned ? CGSizeMake(height, width) : CGSizeMake(width, height);
}

std::string UIImage::description() const {
  return "<UIImage: " + NSStringFromCGSize(size()) + " scale " + NSStringFromCGFloat(scale_) + ">";
}

std::shared_ptr<UIImage> UIImage::systemImageNamed(const std::string& name) {
  // Every text field asks for its clear button's: each is read from disk once per scale.
  static std::mutex mutex;
  // The scale is part of the key because it decides which file is chosen. A failed lookup is
  // stored too, as nullptr, so that name is not searched for again at that scale.
  static std::map<std::pair<std::string, double>, std::shared_ptr<UIImage>> cache;
  auto key = std::make_pair(name, UIScreen::mainScreen()->scale());
  // Held through the load as well, so two threads asking for the same image cannot both read it.
  std::lock_guard<std::mutex> lock(mutex);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  auto image = imageNamedInBundle(name, UIKitResources::bundle());
  cache.emplace(key, image);
  return image;
}
