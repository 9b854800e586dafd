#pragma once

#include <memory>

#include "platform/uikit/UIImageView.h"

// The cloud picture of the list's error panel. It fades out entirely once layout squeezes it
// below half its image's height, where a cramped cloud would only look broken.
class NVXSadCloudImageView final : public UIImageView {
 public:
  // The alpha of the cloud while it is shown.
  static constexpr double kVisibleAlpha = 0.18;

  static std::shared_ptr<NVXSadCloudImageView> initWithImage(const std::shared_ptr<UIImage>& image);

  // Stores the bounds, then sets the alpha to 0 below half the image's height (an image of
  // height 0 when there is none), else to kVisibleAlpha.
  void setBounds(CGRect bounds) override;

 private:
  NVXSadCloudImageView() = default;
};
