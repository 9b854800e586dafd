/*
 * Declares a progress spinner that tracks whether it is animating and takes a fixed square size
 * from its style.
 */
#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

enum UIActivityIndicatorViewStyle : int {
  UIActivityIndicatorViewStyleWhiteLarge = 0,
  UIActivityIndicatorViewStyleWhite = 1,
  UIActivityIndicatorViewStyleGray = 2,
};

// The spinning wheel that shows work in progress; hidden while stopped unless told otherwise.
class UIActivityIndicatorView final : public UIView {
 public:
  static std::shared_ptr<UIActivityIndicatorView> initWithActivityIndicatorStyle(
      UIActivityIndicatorViewStyle style);

  UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);

  CGSize intrinsicContentSize() const override;
  // The offered size is ignored: the wheel neither shrinks nor grows to fit.
  CGSize sizeThatFits(CGSize) const override { return intrinsicContentSize(); }

 private:
  UIActivityIndicatorView() = default;

  UIActivityIndicatorViewStyle style_ = UIActivityIndicatorViewStyleWhite;
  bool animating_ = false;
  // Together with animating_ being false, this default means a new spinner must start hidden,
  // which the factory sees to.
  bool hidesWhenStopped_ = true;
};
