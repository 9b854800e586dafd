#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

// What lies in the list's place while the picker waits for the device's first location fix:
// a spinning wheel, what is awaited, and what the user can do meanwhile, centred on the list's
// backdrop above the bottom bar.
class NVXAwaitingLocationView final : public UIView {
 public:
  static constexpr double kTitleFontSize = 15;
  static constexpr double kHintFontSize = 13;
  static constexpr double kSideMargin = 24;
  static constexpr double kSpinnerGap = 12;
  static constexpr double kLineGap = 6;
  // The hint wraps onto a second line where it must.
  static constexpr int kHintLines = 2;

  static std::shared_ptr<NVXAwaitingLocationView> initWithTitleHint(std::string title,
                                                                    std::string hint);

  // The height at the bottom covered by a bar: the content is centred above it.
  double bottomInset() const { return bottomInset_; }
  void setBottomInset(double inset);

  const std::shared_ptr<UIActivityIndicatorView>& spinner() const { return spinner_; }
  const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<UILabel>& hintLabel() const { return hintLabel_; }

  void layoutSubviews() override;

 private:
  NVXAwaitingLocationView() = default;

  double bottomInset_ = 0;
  std::shared_ptr<UIActivityIndicatorView> spinner_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UILabel> hintLabel_;
};
