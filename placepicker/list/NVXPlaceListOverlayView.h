#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

// The result list overlay's root view. Touches that land on the header view pass through, to
// whatever lies behind the overlay (the map); everything else is hit as usual.
class NVXPlaceListOverlayView final : public UIView {
 public:
  static std::shared_ptr<NVXPlaceListOverlayView> init();

  // The view whose touches pass through; none by default.
  const std::shared_ptr<UIView>& headerView() const { return headerView_; }
  void setHeaderView(std::shared_ptr<UIView> headerView) { headerView_ = std::move(headerView); }

  std::shared_ptr<UIView> hitTestWithEvent(CGPoint point, const UIEvent* event) override;

 private:
  NVXPlaceListOverlayView() = default;

  std::shared_ptr<UIView> headerView_;
};
