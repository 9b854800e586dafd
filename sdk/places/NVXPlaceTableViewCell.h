#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIView.h"

// A row showing a place: its type icon on a grey badge at the left (so that a white icon shows
// on a white row), then the name over the address, which takes two lines when it needs them
// and the row has the room. A screen reader reads the name and the address.
class NVXPlaceTableViewCell final : public UITableViewCell {
 public:
  static constexpr double kRowHeight = 72;
  static constexpr double kBadgeSize = 40;
  static constexpr double kIconSize = 24;
  static constexpr double kPrimaryFontSize = 16;
  static constexpr double kSecondaryFontSize = 13;
  static constexpr double kLabelSpacing = 2;
  // The least room kept above and below the texts.
  static constexpr double kVerticalMargin = 6;

  static std::shared_ptr<NVXPlaceTableViewCell> initWithReuseIdentifier(
      std::string reuseIdentifier);

  const std::shared_ptr<UILabel>& primaryTextLabel() const { return primaryTextLabel_; }
  const std::shared_ptr<UILabel>& secondaryTextLabel() const { return secondaryTextLabel_; }
  const std::shared_ptr<UIImageView>& typeIcon() const { return typeIcon_; }
  // The grey badge behind the icon.
  const std::shared_ptr<UIView>& iconBadge() const { return iconBadge_; }

  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  NVXPlaceTableViewCell() = default;

  std::shared_ptr<UIView> iconBadge_;
  std::shared_ptr<UIImageView> typeIcon_;
  std::shared_ptr<UILabel> primaryTextLabel_;
  std::shared_ptr<UILabel> secondaryTextLabel_;
};
