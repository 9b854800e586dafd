#include "placepicker/list/NVXPlaceListOverlayView.h"

std::shared_ptr<NVXPlaceListOverlayView> NVXPlaceListOverlayView::init() {
  std::shared_ptr<NVXPlaceListOverlayView> view(new NVXPlaceListOverlayView());
  view->initWithFrameSteps(CGRectZero);
  return view;
}

std::shared_ptr<UIView> NVXPlaceListOverlayView::hitTestWithEvent(CGPoint point,
                                                                  const UIEvent* event) {
  auto hit = UIView::hitTestWithEvent(point, event);
  // The header is a window onto the map: its touches belong to whatever lies behind.
  if (hit && hit == headerView_) return nullptr;
  return hit;
}
