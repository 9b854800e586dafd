/*
 * Builds a table row for a place and positions its parts by calculation. The views are created and
 * attached once, in the initialiser; whoever shows a place then fills the labels and the icon
 * through the accessors. layoutSubviews derives the frames from the row's current size and texts,
 * so it has to run again after a text changes. prepareForReuse empties the row before it shows
 * another place.
 */
#include "sdk/places/NVXPlaceTableViewCell.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UITextMeasure.h"

std::shared_ptr<NVXPlaceTableViewCell> NVXPlaceTableViewCell::initWithReuseIdentifier(
    std::string reuseIdentifier) {
  std::shared_ptr<NVXPlaceTableViewCell> cell(new NVXPlaceTableViewCell());
  cell->initWithStyleReuseIdentifierSteps(UITableViewCellStyleDefault, std::move(reuseIdentifier));
  cell->setFrame(CGRectMake(0, 0, kDefaultWidth, kRowHeight));

  cell->iconBadge_ = UIView::init();
  cell->iconBadge_->setBackgroundColor(UIColor::colorWithWhiteAlpha(0.62, 1));
  cell->iconBadge_->setClipsToBounds(true);
  cell->typeIcon_ = UIImageView::init();
  cell->typeIcon_->setContentMode(UIViewContentModeScaleAspectFit);
  cell->iconBadge_->addSubview(cell->typeIcon_);

  cell->primaryTextLabel_ = UILabel::init();
  cell->primaryTextLabel_->setFont(UIFont::systemFontOfSize(kPrimaryFontSize));
  cell->primaryTextLabel_->setTextColor(UIColor::labelColor());
  cell->secondaryTextLabel_ = UILabel::init();
  cell->secondaryTextLabel_->setFont(UIFont::systemFontOfSize(kSecondaryFontSize));
  cell->secondaryTextLabel_->setTextColor(
      UIColor::colorWithLightDark(UIColor::grayColor(), UIColor::colorWithWhiteAlpha(0.6, 1)));

  auto content = cell->contentView();
  content->addSubview(cell->iconBadge_);
  content->addSubview(cell->primaryTextLabel_);
  content->addSubview(cell->secondaryTextLabel_);
  return cell;
}

// The accessibility label is cleared as well, or a reused row could still be read out as the
// previous place.
void NVXPlaceTableViewCell::prepareForReuse() {
  UITableViewCell::prepareForReuse();
  primaryTextLabel_->setText("");
  secondaryTextLabel_->setText("");
  typeIcon_->setImage(nullptr);
  setAccessibilityLabel(std::nullopt);
}

void NVXPlaceTableViewCell::layoutSubviews() {
  UITableViewCell::layoutSubviews();
  CGRect bounds = contentView()->bounds();
  double height = bounds.size.height;

  iconBadge_->setFrame(
      CGRectMake(kTextInset, std::round((height - kBadgeSize) / 2), kBadgeSize, kBadgeSize));
  // The icon is a subview of the badge, so its frame counts from the badge's corner: (40 - 24) / 2
  // leaves 8 on each side.
  double iconInset = (kBadgeSize - kIconSize) / 2;
  typeIcon_->setFrame(CGRectMake(iconInset, iconInset, kIconSize, kIconSize));

  double left = kTextInset + kBadgeSize + kTextInset;
  // A row narrower than the badge and its insets gives the texts no width instead of a negative
  // one.
  double width = std::max(0.0, bounds.size.width - left - kTextInset);
  double primaryHeight = primaryTextLabel_->font().lineHeight();
  double secondaryHeight = secondaryTextLabel_->font().lineHeight();
  // Without an address the name sits alone in the middle of the row. An address too long for
  // one line takes a second one where the row has the room, rather than being cut.
  bool showsSecondary = !secondaryTextLabel_->text().empty();
  secondaryTextLabel_->setHidden(!showsSecondary);
  int secondaryLines = 1;
  if (showsSecondary &&
      UITextMeasure(secondaryTextLabel_->text(), secondaryTextLabel_->font()).width > width &&
      primaryHeight + kLabelSpacing + 2 * secondaryHeight <= height - 2 * kVerticalMargin) {
    secondaryLines = 2;
  }
  secondaryTextLabel_->setNumberOfLines(secondaryLines);
  double blockHeight = showsSecondary
                           ? primaryHeight + kLabelSpacing + secondaryLines * secondaryHeight
                           : primaryHeight;
  // The texts are centred as one block, so a second address line moves the name up. With those
  // same heights the block starts at 17 for one address line and at 9 for two. Rounding keeps it
  // on whole points.
  double top = std::round((height - blockHeight) / 2);
  primaryTextLabel_->setFrame(CGRectMake(left, top, width, primaryHeight));
  secondaryTextLabel_->setFrame(CGRectMake(left, top + primaryHeight + kLabelSpacing, width,
                                           secondaryLines * secondaryHeight));
}
