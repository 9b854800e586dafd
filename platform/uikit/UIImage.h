#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSObject.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/UITraitCollection.h"

// How a bitmap is turned for display; the numbers are the platform's.
enum UIImageOrientation : int {
  UIImageOrientationUp = 0,
  UIImageOrientationDown = 1,
  UIImageOrientationLeft = 2,
  UIImageOrientationRight = 3,
};

// A bitmap with the scale (pixels per point) and orientation it is shown with.
class UIImage final : public NSObject {
 public:
  // nullptr for a nullptr bitmap; a scale that is not positive (or NaN) counts as 1.
  static std::shared_ptr<UIImage> imageWithCGImageScaleOrientation(std::shared_ptr<::CGImage> image,
                                                                   double scale,
                                                                   UIImageOrientation orientation);

  // A PNG file; the scale comes from an "@2x" or "@3x" at the end of the file's base name.
  // nullptr and one NSLog line when the file cannot be read or decoded.
  static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);

  // The bundle's image "name@<s>x.png" for the main screen's scale s (rounded; "name.png" for
  // scale 1), else the other scales from high to low, else "name.png" at scale 1. A name ending in
  // ".png" or carrying a scale
  // ("icon@2x") is looked up as given. nullptr when there is no such file (not logged) and
  // when it is corrupt (logged once by imageWithContentsOfFile).
  static std::shared_ptr<UIImage> imageNamedInBundle(const std::string& name,
                                                     const std::shared_ptr<NSBundle>& bundle);

  // One of the toolkit's own images, from UIKit.bundle ("magnifyingglass",
  // "xmark.circle.fill"); nullptr for a name it does not have.
  static std::shared_ptr<UIImage> systemImageNamed(const std::string& name);

  // An image that shows as `light` in the light appearance and as `dark` in the dark one, as
  // an image asset with both appearances does; its bitmap, size and scale are the light
  // image's. nullptr without a light image; the light image itself without a dark one.
  static std::shared_ptr<UIImage> imageWithLightImageDarkImage(const std::shared_ptr<UIImage>& light,
                                                               const std::shared_ptr<UIImage>& dark);
  // The very image given for the traits' appearance, or this image when it has no appearances.
  std::shared_ptr<UIImage> imageWithTraitCollection(const UITraitCollection& traits) const;
  bool hasAppearances() const { return lightAppearance_ != nullptr; }

  std::shared_ptr<::CGImage> CGImage() const { return image_; }
  double scale() const { return scale_; }
  UIImageOrientation imageOrientation() const { return orientation_; }
  // In points: pixels divided by the scale, width and height exchanged for a bitmap shown
  // turned to the left or right.
  CGSize size() const;

  std::string description() const override;

 private:
  UIImage(std::shared_ptr<::CGImage> image, double scale, UIImageOrientation orientation);

  std::shared_ptr<::CGImage> image_;
  double scale_;
  UIImageOrientation orientation_;
  std::shared_ptr<UIImage> lightAppearance_;
  std::shared_ptr<UIImage> darkAppearance_;
};
