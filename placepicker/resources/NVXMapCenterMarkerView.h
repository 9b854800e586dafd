#pragma once

#include <memory>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIView.h"

// The pin that stands over the map's centre: the map component's standard marker image, as
// large as the image, with its layer anchored at the image's ground point. Its center is
// therefore the point the pin's tip designates.
class NVXMapCenterMarkerView final : public UIView {
 public:
  static std::shared_ptr<NVXMapCenterMarkerView> init();

  std::shared_ptr<UIImageView> markerView() const { return markerView_; }

 private:
  NVXMapCenterMarkerView() = default;

  std::shared_ptr<UIImageView> markerView_;
};
