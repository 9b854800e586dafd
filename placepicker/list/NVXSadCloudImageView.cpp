/*
 * Re-decides the cloud's alpha each time its bounds are set.
 */
#include "placepicker/list/NVXSadCloudImageView.h"

std::shared_ptr<NVXSadCloudImageView> NVXSadCloudImageView::initWithImage(
    const std::shared_ptr<UIImage>& image) {
  std::shared_ptr<NVXSadCloudImageView> view(new NVXSadCloudImageView());
  view->initWithImageSteps(image);
  return view;
}

void NVXSadCloudImageView::setBounds(CGRect bounds) {
  UIImageView::setBounds(bounds);
  auto shown = image();
  double imageHeight = shown ? shown->size().height : 0;
  // With an image 100 high, a height of 49 hides the cloud and 50 shows it.
  setAlpha(bounds.size.height < 0.5 * imageHeight ? 0 : kVisibleAlpha);
}
