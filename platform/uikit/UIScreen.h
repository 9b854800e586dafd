#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UITraitCollection.h"

// The device's screen. Its size and scale can be set, to model other devices; the default is
// a 390 x 844 point screen at scale 3. Its appearance is the device's setting, light or dark
// (light by default), which every window and view shows unless one of them overrides it.
class UIScreen final : public NSObject {
 public:
  static std::shared_ptr<UIScreen> mainScreen();

  CGRect bounds() const { return bounds_; }
  double scale() const { return scale_; }

  void setBounds(CGRect bounds) { bounds_ = bounds; }
  void setScale(double scale) { scale_ = scale > 0 ? scale : 1; }
  UITraitCollection traitCollection() const {
    return UITraitCollection::traitCollectionWithUserInterfaceStyle(userInterfaceStyle_);
  }
  // Unspecified counts as light.
  void setUserInterfaceStyle(UIUserInterfaceStyle style) { userInterfaceStyle_ = style; }
  // Back to the default screen.
  void reset();

 private:
  UIScreen() = default;

  CGRect bounds_ = CGRectMake(0, 0, 390, 844);
  double scale_ = 3;
  UIUserInterfaceStyle userInterfaceStyle_ = UIUserInterfaceStyleLight;
};
