/*
 * Drives buttons, a spinner, a label, the application object and the responder chain through small
 * scenes and compares what they report with fixed values. The touch scenes put a root controller
 * in a window and send touches at window points or at a view, while small recorder objects collect
 * what arrives. Records are compared as whole lists, so order and repetition count as well as
 * content. The layout scene needs no window: it sets a frame, forces layout and reads the frames
 * of the button's subviews.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/PlatformTestCase.h"
#include "tests/support/TouchGenerator.h"

namespace {

// Serves as a button's target and as a notification observer. The private constructor leaves
// make() as the only way in, so each instance is owned by a shared_ptr, the form in which the
// tests register it.
class Counter : public NSObject {
 public:
  static std::shared_ptr<Counter> make() { return std::shared_ptr<Counter>(new Counter()); }
  void hit() { ++count; }
  void heard(const NSNotification& n) { names.push_back(n.name); }
  int count = 0;
  std::vector<std::string> names;

 private:
  Counter() = default;
};

// Records the touches that reach it through the responder chain.
class TouchSink : public UIView {
 public:
  static std::shared_ptr<TouchSink> make(CGRect frame) {
    std::shared_ptr<TouchSink> view(new TouchSink());
    view->initWithFrameSteps(frame);
    return view;
  }
  void touchesBeganWithEvent(const UITouchList& t, const UIEvent&) override {
    // The point is converted to this view's own coordinates even when a subview was hit: a tap at
    // (115, 120) in a sink placed at (100, 100) is logged as {15, 20}.
    log.push_back("began@" + NSStringFromCGPoint(t.front()->locationInView(this)));
  }
  void touchesEndedWithEvent(const UITouchList& t, const UIEvent&) override {
    log.push_back("ended tap=" + std::to_string(t.front()->tapCount()));
  }
  std::vector<std::string> log;
};

class Controls : public PlatformTestCase {};

TEST_F(Controls, ButtonsFireOnTouchUpInsideOnly) {
  auto root = UIViewController::init();
  auto window = showInWindow(root);
  auto counter = Counter::make();
  auto button = UIButton::buttonWithType(UIButtonTypeSystem);
  button->setTitleForState("Try Again", UIControlStateNormal);
  // The font has to be set before sizeToFit, because the height of 30 checked below belongs to
  // 15-point text.
  button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
  button->sizeToFit();
  EXPECT_EQ(button->bounds().size.height, 30) << "a 15-point system button is 30 high";
  button->setCenter(CGPointMake(195, 400));
  button->addTargetActionForControlEvents(counter, &Counter::hit, UIControlEventTouchUpInside);
  root->view()->addSubview(button);
  runTurns();

  TouchGenerator touches(window);
  touches.tapView(*button);
  EXPECT_EQ(counter->count, 1);
  // Lifted far outside the button: no action.
  touches.drag(CGPointMake(195, 400), CGPointMake(195, 700));
  EXPECT_EQ(counter->count, 1);
  // A tap elsewhere goes to the view behind it.
  touches.tap(CGPointMake(20, 700));
  // The count is never reset, so staying at 1 shows that neither the drag nor the tap elsewhere
  // fired the action.
  EXPECT_EQ(counter->count, 1);
}

TEST_F(Controls, TouchesGoToTheViewHitAndUpItsResponderChain) {
  auto root = UIViewController::init();
  auto window = showInWindow(root);
  auto sink = TouchSink::make(CGRectMake(100, 100, 100, 100));
  // Covers 110 to 130 in both directions of the root view, so both taps below hit it and the sink
  // can hear of them only through the responder chain.
  auto inner = UIView::initWithFrame(CGRectMake(10, 10, 20, 20));  // does not handle touches
  sink->addSubview(inner);
  root->view()->addSubview(sink);
  TouchGenerator touches(window);
  touches.tap(CGPointMake(115, 120));
  // One point away and straight after the first, so it continues the same series: its tap count is
  // 2, not 1 again.
  touches.tap(CGPointMake(116, 121));
  EXPECT_EQ(sink->log, (std::vector<std::string>{"began@{15, 20}", "ended tap=1", "began@{16, 21}",
                                                 "ended tap=2"}));
}

TEST_F(Controls, BackgroundAndForegroundPostTheirNotifications) {
  auto app = UIApplication::sharedApplication();
  auto counter = Counter::make();
  auto center = NSNotificationCenter::defaultCenter();
  center->addObserverSelectorNameObject(counter, &Counter::heard,
                                        UIApplicationDidEnterBackgroundNotification, nullptr);
  center->addObserverSelectorNameObject(counter, &Counter::heard,
                                        UIApplicationWillEnterForegroundNotification, nullptr);
  EXPECT_EQ(app->applicationState(), UIApplicationStateActive);
  app->enterBackground();
  EXPECT_EQ(app->applicationState(), UIApplicationStateBackground);
  // Must post nothing: the list compared below holds one entry for each direction, so a repeated
  // background notification would fail it.
  app->enterBackground();  // already there
  app->enterForeground();
  EXPECT_EQ(app->applicationState(), UIApplicationStateActive);
  EXPECT_EQ(counter->names,
            (std::vector<std::string>{UIApplicationDidEnterBackgroundNotification,
                                      UIApplicationWillEnterForegroundNotification}));
  center->removeObserver(counter.get());
}

TEST_F(Controls, ActivityIndicatorShowsOnlyWhileAnimating) {
  auto spinner =
      UIActivityIndicatorView::initWithActivityIndicatorStyle(UIActivityIndicatorViewStyleGray);
  EXPECT_EQ(spinner->bounds().size, CGSizeMake(20, 20));
  // A spinner that was never started is hidden just like one that was stopped.
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_FALSE(spinner->isHidden());
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
}

// An image goes before the title, or alone in the middle; it follows the state like the title.
TEST_F(Controls, ButtonImagesSitBeforeTheTitle) {
  // At scale 1 a pixel is a point, so the argument is also the size in points. The buffer needs
  // four bytes a pixel, 1600 for a 20-point image.
  auto image = [](int points) {
    return UIImage::imageWithCGImageScaleOrientation(
        CGImage::createWithRGBA(points, points, std::vector<uint8_t>(points * points * 4, 255)), 1,
        UIImageOrientationUp);
  };
  auto normal = image(20), pressed = image(24);
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  button->setImageForState(normal, UIControlStateNormal);
  EXPECT_EQ(button->intrinsicContentSize(), CGSizeMake(20, 20)) << "as large as its image";
  button->setFrame(CGRectMake(0, 0, 40, 40));
  button->layoutIfNeeded();
  // Alone, the image is centred: (40 - 20) / 2 = 10 on both axes.
  EXPECT_EQ(button->imageView()->frame(), CGRectMake(10, 10, 20, 20));
  EXPECT_EQ(button->accessibilityLabel(), std::nullopt) << "an image says nothing by itself";

  button->setTitleForState("Go", UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(10));  // 11 x 12 points
  CGSize size = button->intrinsicContentSize();
  // The width is the image's 20 plus the title's 11. The height of 24 exceeds both parts, so the
  // 20-point image sits (24 - 20) / 2 = 2 down.
  EXPECT_EQ(size, CGSizeMake(31, 24));
  button->setFrame(CGRectMake(0, 0, size.width, size.height));
  button->layoutIfNeeded();
  EXPECT_EQ(button->imageView()->frame(), CGRectMake(0, 2, 20, 20));
  // The title starts exactly where the image ends, with no gap between them.
  EXPECT_EQ(button->titleLabel()->frame().origin.x, 20);
  EXPECT_EQ(button->accessibilityLabel(), "Go");

  button->setImageForState(pressed, UIControlStateHighlighted);
  EXPECT_EQ(button->imageForState(UIControlStateHighlighted), pressed);
  EXPECT_EQ(button->imageForState(UIControlStateDisabled), normal) << "falls back to normal";
  button->setImageForState(nullptr, UIControlStateNormal);
  // The highlighted image is still set, but the button is in its normal state and does not borrow
  // from another one; the fall-back runs only towards normal.
  EXPECT_EQ(button->currentImage(), nullptr);
}

// A label shows an attributed text's plain text; a plain text set later replaces both.
TEST_F(Controls, ALabelTakesAnAttributedTextUntilAPlainOne) {
  auto label = UILabel::init();
  auto text = NSMutableAttributedString::initWithString("Zürich HB");
  NSTextAttributes bold;
  bold.font = UIFont::boldSystemFontOfSize(17);
  text->addAttributesRange(bold, NSMakeRange(0, 3));
  label->setAttributedText(text);
  EXPECT_EQ(label->text(), "Zürich HB");
  EXPECT_EQ(label->attributedText(), text);
  EXPECT_EQ(label->accessibilityLabel(), "Zürich HB");
  // Sets the same words on purpose: a setter that returned early on equal text would leave the
  // attributed text in place.
  label->setText("Zürich HB");
  EXPECT_EQ(label->attributedText(), nullptr) << "the same words, no longer bold";
  // Null clears the plain text too, rather than leaving the words set just before.
  label->setAttributedText(nullptr);
  EXPECT_EQ(label->text(), "");
}

}  // namespace
