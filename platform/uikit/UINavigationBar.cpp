/*
 * Draws one navigation item as a title between two buttons and turns taps on them into the item's
 * actions or a step back. showItem stores the item with the back title and action and listens to
 * the item; that call and each later change of the item run refresh, which rewrites texts and
 * visibility and asks for a layout. layoutSubviews then places the buttons first, because the
 * title's room depends on their frames. Taps read the item again, so they act on its present
 * buttons.
 */
#include "platform/uikit/UINavigationBar.h"

#include <algorithm>

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"

namespace {
// One value shared by all bars in the process. Setting it moves no existing bar; a navigation
// controller reads it when it loads its view and whenever that view is laid out.
double gBarHeight = 44;
constexpr double kSideMargin = 8;
}  // namespace

double UINavigationBar::barHeight() {
  return gBarHeight;
}
void UINavigationBar::setBarHeight(double height) {
  gBarHeight = std::max(0.0, height);
}

std::shared_ptr<UINavigationBar> UINavigationBar::initWithFrame(CGRect frame) {
  std::shared_ptr<UINavigationBar> bar(new UINavigationBar());
  bar->initWithFrameSteps(frame);
  bar->setBackgroundColor(UIColor::colorWithLightDark(UIColor::colorWithWhiteAlpha(0.97, 1),
                                                     UIColor::colorWithWhiteAlpha(0.11, 1)));
  bar->titleLabel_ = UILabel::init();
  bar->titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
  bar->titleLabel_->setTextAlignment(NSTextAlignmentCenter);
  bar->addSubview(bar->titleLabel_);
  bar->leftButton_ = UIButton::buttonWithType(UIButtonTypeSystem);
  bar->leftButton_->titleLabel()->setFont(UIFont::systemFontOfSize(17));
  bar->leftButton_->addTargetActionForControlEvents(bar, &UINavigationBar::leftTapped,
                                                    UIControlEventTouchUpInside);
  bar->addSubview(bar->leftButton_);
  bar->rightButton_ = UIButton::buttonWithType(UIButtonTypeSystem);
  bar->rightButton_->titleLabel()->setFont(UIFont::systemFontOfSize(17));
  bar->rightButton_->addTargetActionForControlEvents(bar, &UINavigationBar::rightTapped,
                                                     UIControlEventTouchUpInside);
  bar->addSubview(bar->rightButton_);
  // No item is set yet, so this empties the title and hides both buttons.
  bar->refresh();
  return bar;
}

UINavigationBar::~UINavigationBar() {
  // The item may outlive the bar, and the entry would otherwise stay in its listener list.
  if (item_) item_->removeChangeListener(itemListener_);
}

void UINavigationBar::showItem(const std::shared_ptr<UINavigationItem>& item,
                               std::optional<std::string> backTitle,
                               std::function<void()> backAction) {
  // Showing the same item again keeps the listener already registered; only the back title and
  // action are replaced.
  if (item_ != item) {
    if (item_) item_->removeChangeListener(itemListener_);
    item_ = item;
    itemListener_ = 0;
    if (item_) {
      // The bar owns the item and the item owns this listener, so a strong capture would be a
      // cycle that keeps both alive.
      std::weak_ptr<UINavigationBar> weakBar = selfPtr<UINavigationBar>();
      itemListener_ = item_->addChangeListener([weakBar] {
        if (auto bar = weakBar.lock()) bar->refresh();
      });
    }
  }
  backTitle_ = std::move(backTitle);
  backAction_ = std::move(backAction);
  refresh();
}

bool UINavigationBar::showsBackControl() const {
  // An item's own left button takes the place of the back control, even when a back title was
  // given.
  return backTitle_.has_value() && item_ && !item_->leftBarButtonItem() &&
         !item_->hidesBackButton();
}

void UINavigationBar::refresh() {
  titleLabel_->setText(item_ ? item_->title() : "");
  auto left = item_ ? item_->leftBarButtonItem() : nullptr;
  auto right = item_ ? item_->rightBarButtonItem() : nullptr;
  if (left) {
    leftButton_->setTitleForState(left->title(), UIControlStateNormal);
    leftButton_->setAccessibilityIdentifier(left->accessibilityIdentifier());
    leftButton_->setAccessibilityLabel(left->accessibilityLabel());
    leftButton_->setHidden(false);
  } else if (showsBackControl()) {
    // The arrow is for the eye only: for "Inbox" the button shows it before the word, while the
    // accessibility label is plain "Inbox".
    leftButton_->setTitleForState("\u2039 " + *backTitle_, UIControlStateNormal);
    leftButton_->setAccessibilityIdentifier("Back");
    leftButton_->setAccessibilityLabel(*backTitle_);
    leftButton_->setHidden(false);
  } else {
    leftButton_->setHidden(true);
    leftButton_->setAccessibilityIdentifier("");
  }
  if (right) {
    rightButton_->setTitleForState(right->title(), UIControlStateNormal);
    rightButton_->setAccessibilityIdentifier(right->accessibilityIdentifier());
    rightButton_->setAccessibilityLabel(right->accessibilityLabel());
    rightButton_->setHidden(false);
  } else {
    rightButton_->setHidden(true);
    rightButton_->setAccessibilityIdentifier("");
  }
  setNeedsLayout();
}

void UINavigationBar::layoutSubviews() {
  UIView::layoutSubviews();
  CGRect b = bounds();
  // A negative x means the right edge: in a bar 320 wide, a view 50 wide lands at 320 - 8 - 50 =
  // 262.
  auto place = [&](const std::shared_ptr<UIView>& view, double x) {
    CGSize s = view->sizeThatFits(b.size);
    view->setFrame(CGRectMake(x < 0 ? b.size.width - kSideMargin - s.width : x,
                              (b.size.height - s.height) / 2, s.width, s.height));
  };
  place(leftButton_, kSideMargin);
  place(rightButton_, -1);
  // The title is centred on the bar, moved aside when a button would cover it, and gets all
  // the room it can have around its centre between the buttons: a measured size is only an
  // estimate of what the drawn text takes.
  double left =
      leftButton_->isHidden() ? kSideMargin : CGRectGetMaxX(leftButton_->frame()) + kSideMargin;
  double right = rightButton_->isHidden() ? b.size.width - kSideMargin
                                          : CGRectGetMinX(rightButton_->frame()) - kSideMargin;
  // Wide buttons can leave no gap. Raising right to left makes the title's width 0 and keeps the
  // clamp's lower bound from passing its upper one.
  right = std::max(right, left);
  CGSize t = titleLabel_->sizeThatFits(b.size);
  double width = std::min(t.width, right - left);
  // With a bar 320 wide, left = 116, right = 312 and a title 60 wide, x is 130 and the centre 160.
  // The nearer limit is 44 away, so the frame runs from 116 to 204. A title 100 wide would start
  // at 110, is pushed to 116, and gets exactly its 100.
  double x = std::clamp((b.size.width - width) / 2, left, right - width);
  double centre = x + width / 2;
  double half = std::min(centre - left, right - centre);
  titleLabel_->setFrame(
      CGRectMake(centre - half, (b.size.height - t.height) / 2, 2 * half, t.height));
}

void UINavigationBar::leftTapped() {
  // The action may drop the last other reference to the bar while this method is still running.
  auto keep = selfPtr<UINavigationBar>();
  if (auto left = item_ ? item_->leftBarButtonItem() : nullptr) {
    left->performAction();
  } else if (showsBackControl() && backAction_) {
    // Going back ends in showItem, which assigns backAction_; calling a copy keeps the running
    // function from being destroyed under itself.
    auto action = backAction_;
    action();
  }
}

void UINavigationBar::rightTapped() {
  if (auto right = item_ ? item_->rightBarButtonItem() : nullptr) right->performAction();
}
