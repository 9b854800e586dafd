/*
 * Keeps a spinner's visibility in step with its animating flag and its hides-when-stopped setting,
 * and sizes it by style.
 */
#include "platform/uikit/UIActivityIndicatorView.h"

std::shared_ptr<UIActivityIndicatorView> UIActivityIndicatorView::initWithActivityIndicatorStyle(
    UIActivityIndicatorViewStyle style) {
  std::shared_ptr<UIActivityIndicatorView> view(new UIActivityIndicatorView());
  view->style_ = style;
  // The style must be stored first, because the size is derived from it.
  CGSize size = view->intrinsicContentSize();
  view->initWithFrameSteps(CGRectMake(0, 0, size.width, size.height));
  view->setHidden(true);
  return view;
}

void UIActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  // While animating, the setting is only stored; stopAnimating() applies it later.
  if (!animating_) setHidden(hides);
}

CGSize UIActivityIndicatorView::intrinsicContentSize() const {
  double side = style_ == UIActivityIndicatorViewStyleWhiteLarge ? 37 : 20;
  return CGSizeMake(side, side);
}
