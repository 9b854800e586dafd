/*
 * Holds an image and reports that image's size as its own natural size. The image is stored as
 * given and its appearance chosen only when image() is called, so a change of traits needs no new
 * setImage.
 */
#include "platform/uikit/UIImageView.h"

#include "platform/uikit/UIAccessibility.h"
UIImageView::UIImageView() {
  setUserInteractionEnabled(false);
}

std::shared_ptr<UIImageView> UIImageView::init() {
  return initWithImage(nullptr);
}

std::shared_ptr<UIImageView> UIImageView::initWithImage(const std::shared_ptr<UIImage>& image) {
  std::shared_ptr<UIImageView> view(new UIImageView());
  view->initWithImageSteps(image);
  return view;
}

void UIImageView::initWithImageSteps(const std::shared_ptr<UIImage>& image) {
  CGSize size = image ? image->size() : CGSizeZero;
  initWithFrameSteps(CGRectMake(0, 0, size.width, size.height));
  image_ = image;
}

std::shared_ptr<UIImage> UIImageView::image() const {
  return image_ ? image_->imageWithTraitCollection(traitCollection()) : nullptr;
}

void UIImageView::setImage(const std::shared_ptr<UIImage>& image) {
  // Compares pointers: another object with the same bitmap still invalidates the size.
  if (image == image_) return;
  image_ = image;
  invalidateIntrinsicContentSize();
}

CGSize UIImageView::intrinsicContentSize() const {
  // Without an image there is no natural size to offer layout, whereas sizeThatFits answers zero.
  if (!image_) return CGSizeMake(UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric);
  // A paired image measures as its light one, in the dark appearance too.
  return image_->size();
}

CGSize UIImageView::sizeThatFits(CGSize) const {
  return image_ ? image_->size() : CGSizeZero;
}

uint64_t UIImageView::defaultAccessibilityTraits() const {
  return UIAccessibilityTraitImage;
}
