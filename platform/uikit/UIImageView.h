#pragma once

#include <memory>

#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIView.h"

// Shows an image, scaled to its bounds by the content mode.
class UIImageView : public UIView {
 public:
  static std::shared_ptr<UIImageView> init();
  // The frame is the image's size in points at the origin.
  static std::shared_ptr<UIImageView> initWithImage(const std::shared_ptr<UIImage>& image);

  // The image shown: for an image with appearances, the one of the view's appearance.
  std::shared_ptr<UIImage> image() const;
  // Does not resize the view, as on the platform.
  void setImage(const std::shared_ptr<UIImage>& image);

  CGSize intrinsicContentSize() const override;
  CGSize sizeThatFits(CGSize size) const override;

 protected:
  UIImageView();
  uint64_t defaultAccessibilityTraits() const override;
  void initWithImageSteps(const std::shared_ptr<UIImage>& image);

 private:
  std::shared_ptr<UIImage> image_;
};
