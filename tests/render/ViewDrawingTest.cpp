/*
 * Builds small view trees, renders them into bitmaps and checks single pixels or the box around
 * the ink. The images hold two pixels a point: pixel and inkBox take points, pixelAt takes pixels,
 * and the scanning loops step by 0.5 to visit each pixel once. Where nothing is painted the image
 * is opaque black, so tests that look for dark ink first lay white behind it. Animations and the
 * spinner are drawn for the time handed to render, so a test can ask for a chosen moment without
 * waiting. The image placement arithmetic is checked at the end without a renderer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/foundation/NSAttributedString.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIViewController.h"
#include "render/NVXImageLayout.h"
#include "tests/render/RenderTestCase.h"
#include "tests/support/LogCapture.h"

namespace {

const UIColor kRed{1, 0, 0, 1};
const UIColor kGreen{0, 1, 0, 1};
const UIColor kBlue{0, 0, 1, 1};
// Pixels are packed with red in the top byte and alpha in the lowest, so opaque black is
// 0x000000ff and not zero.
const uint32_t kBlack = 0x000000ff;
const uint32_t kWhite = 0xffffffff;

std::shared_ptr<UIView> box(CGRect frame, UIColor color) {
  auto view = UIView::initWithFrame(frame);
  view->setBackgroundColor(color);
  return view;
}

// A bitmap of one colour per column, width x height pixels.
std::shared_ptr<UIImage> stripes(const std::vector<UIColor>& columns, std::size_t height,
                                 double scale = 1) {
  // Bytes go in row by row from the top, four to a pixel. The cast cuts off fractions, which does
  // no harm to components of 0 and 1: they become exactly 0 and 255.
  std::vector<uint8_t> rgba;
  for (std::size_t y = 0; y < height; ++y) {
    for (const auto& c : columns) {
      for (double v : {c.red, c.green, c.blue, c.alpha})
        rgba.push_back(uint8_t(v * 255));
    }
  }
  return UIImage::imageWithCGImageScaleOrientation(
      CGImage::createWithRGBA(columns.size(), height, std::move(rgba)), scale,
      UIImageOrientationUp);
}

class ViewDrawing : public RenderTestCase {};

TEST_F(ViewDrawing, AlphaMultipliesDownTheTreeAndHiddenViewsAreLeftOut) {
  auto window = makeWindow(100, 100);
  auto parent = box(CGRectMake(0, 0, 100, 100), UIColor::whiteColor());
  parent->setAlpha(0.5);
  auto child = box(CGRectMake(10, 10, 20, 20), kRed);
  // The child is drawn at 0.5 * 0.5 = 0.25 straight over what is there: red 255 * 0.25 + 128 *
  // 0.75 = 160, green and blue 128 * 0.75 = 96. Blending the parent and child first and fading the
  // result as a group would give 128, 64, 64 instead.
  child->setAlpha(0.5);
  auto hidden = box(CGRectMake(50, 50, 20, 20), kBlue);
  hidden->setHidden(true);
  hidden->addSubview(box(CGRectMake(0, 0, 10, 10), kGreen));
  parent->addSubview(child);
  parent->addSubview(hidden);
  window->addSubview(parent);

  auto image = render(*window);
  ASSERT_NE(image, nullptr);
  // 100 points at two pixels a point.
  EXPECT_EQ(image->width(), 200u);
  EXPECT_TRUE(near(pixel(image, 5, 5), rgba(128, 128, 128)));  // white at 0.5 over black
  // Red at 0.5 x 0.5 over that.
  EXPECT_TRUE(near(pixel(image, 20, 20), rgba(160, 96, 96)));
  EXPECT_TRUE(near(pixel(image, 55, 55), rgba(128, 128, 128))) << "hidden with its subtree";
}

TEST_F(ViewDrawing, ClippingCutsTheSubtreeAndScrollViewsMoveTheirContent) {
  auto window = makeWindow(100, 100);
  for (bool clips : {false, true}) {
    SCOPED_TRACE(clips ? "clips to bounds" : "does not clip");
    for (const auto& view : window->subviews())
      view->removeFromSuperview();
    auto parent = box(CGRectMake(10, 10, 20, 20), kBlue);
    parent->setClipsToBounds(clips);
    // In window coordinates the parent covers 10 to 30 and this child 20 to 40. So (25, 25) lies
    // in both, while (35, 35) lies in the child alone and shows whether the parent clips.
    parent->addSubview(box(CGRectMake(10, 10, 20, 20), kGreen));
    window->addSubview(parent);
    auto image = render(*window);
    EXPECT_TRUE(near(pixel(image, 25, 25), rgbaOf(kGreen)));
    EXPECT_TRUE(near(pixel(image, 35, 35), clips ? kBlack : rgbaOf(kGreen)));
  }

  // The bounds origin is the content offset; the content outside the bounds is cut off, even
  // without clipsToBounds.
  auto scroll = UIScrollView::initWithFrame(CGRectMake(50, 10, 30, 30));
  scroll->addSubview(box(CGRectMake(0, 10, 30, 10), kRed));
  scroll->addSubview(box(CGRectMake(0, 45, 30, 10), kGreen));
  // With the offset of 10, content row y lands at 10 + y - 10 in the window. Red, at 10 to 20,
  // fills the top of the scroll view; green, at 45 to 55, falls below its end at 40 and would show
  // at (60, 45) if it were not cut off.
  scroll->setContentOffset(CGPointMake(0, 10));
  window->addSubview(scroll);
  auto image = render(*window);
  EXPECT_TRUE(near(pixel(image, 60, 12), rgbaOf(kRed))) << "the first row moved up to the top";
  EXPECT_TRUE(near(pixel(image, 60, 45), kBlack)) << "the second row lies below the bounds";
}

TEST_F(ViewDrawing, RunningAnimationsShowTheirInBetweenValues) {
  auto window = makeWindow(100, 40);
  auto moving = box(CGRectMake(0, 0, 20, 20), kRed);
  auto fading = box(CGRectMake(0, 20, 100, 20), UIColor::whiteColor());
  window->addSubview(moving);
  window->addSubview(fading);
  // Taken before the animation is added, so that the times rendered below count from its
  // beginning.
  double start = now();
  UIView::animateWithDurationAnimations(1.0, [&] {
    moving->setCenter(CGPointMake(90, 10));
    fading->setAlpha(0);
  });

  // Ease in and out passes the middle at half the time.
  auto middle = render(*window, start + 0.5);
  // Halfway, the centre has gone from 10 to 50, so the box covers 40 to 60 and has left its old
  // place at 15. The views already hold their final values by now; the drawing has to work out the
  // ones in between.
  EXPECT_TRUE(near(pixel(middle, 50, 10), rgbaOf(kRed)));
  EXPECT_TRUE(near(pixel(middle, 15, 10), kBlack));
  EXPECT_TRUE(near(pixel(middle, 50, 30), rgba(128, 128, 128)));

  // Going back to an earlier time after a later one shows that a frame depends on the time it is
  // given and not on the frame drawn before it.
  auto before = render(*window, start);
  EXPECT_TRUE(near(pixel(before, 10, 10), rgbaOf(kRed)));
  auto after = render(*window, start + 1.5);
  EXPECT_TRUE(near(pixel(after, 90, 10), rgbaOf(kRed)));
  EXPECT_TRUE(near(pixel(after, 50, 30), kBlack)) << "faded out";
}

TEST_F(ViewDrawing, TheNavigationBarRunsUpUnderTheStatusBar) {
  auto content = UIViewController::init();
  content->setTitle("Title");
  auto nav = UINavigationController::initWithRootViewController(content);
  auto window = showInWindow(nav);
  double statusBar = UIApplication::sharedApplication()->statusBarHeight();
  auto image = render(*window);
  uint32_t barColour = rgba(247, 247, 247);
  EXPECT_TRUE(near(pixel(image, 5, 2), barColour)) << "under the status bar";
  EXPECT_TRUE(near(pixel(image, 5, statusBar + 5), barColour));
  // The bar is 44 points high, and 43.75 falls within its last row of pixels, 43.5 to 44, which
  // holds the line.
  EXPECT_TRUE(near(pixel(image, 5, statusBar + 43.75), rgba(173, 173, 173))) << "its shadow line";
  // The title is drawn in the middle of the bar.
  CGRect title = inkBox(image, CGRectMake(0, statusBar, 390, 42), barColour);
  // The area searched for the title stops at 42 points, short of the shadow line. That line would
  // count as ink across the whole width and hide where the title really sits.
  ASSERT_FALSE(CGRectIsNull(title));
  EXPECT_NEAR(CGRectGetMidX(title), 195, 3);
  EXPECT_NEAR(CGRectGetMidY(title), statusBar + 22, 3);
}

TEST_F(ViewDrawing, LabelsAlignAndStayInsideTheirFrames) {
  struct Case {
    NSTextAlignment alignment;
    double expectedMidX;
  };
  auto window = makeWindow(300, 40);
  auto label = UILabel::initWithFrame(CGRectMake(50, 5, 200, 30));
  label->setBackgroundColor(UIColor::whiteColor());
  label->setText("Hello");
  window->addSubview(label);
  // The label spans 50 to 250 and "Hello" is taken to be about 44 points wide, so its middle lies
  // 22 points in from the edge it is aligned to. The tolerance of 8 leaves room for the real width
  // of the glyphs.
  for (Case c : {Case{NSTextAlignmentLeft, 50 + 22}, Case{NSTextAlignmentCenter, 150},
                 Case{NSTextAlignmentRight, 250 - 22}}) {
    label->setTextAlignment(c.alignment);
    CGRect ink = inkBox(render(*window), label->frame(), kWhite);
    ASSERT_FALSE(CGRectIsNull(ink));
    EXPECT_NEAR(CGRectGetMidX(ink), c.expectedMidX, 8) << "alignment " << c.alignment;
    EXPECT_NEAR(CGRectGetMidY(ink), 20, 4);
  }

  // Far too long for its frame: ellipsized inside it, reaching to its end.
  label->setTextAlignment(NSTextAlignmentLeft);
  label->setText("A very long text that cannot possibly fit into two hundred points");
  // White moves from the label to the window so that the whole window can be searched. Text
  // running out of the frame then counts as ink, and the surroundings, black until now, do not.
  label->setBackgroundColor(std::nullopt);
  window->setBackgroundColor(UIColor::whiteColor());
  auto image = render(*window);
  CGRect ink = inkBox(image, CGRectMake(0, 0, 300, 40), kWhite);
  ASSERT_FALSE(CGRectIsNull(ink));
  EXPECT_GE(ink.origin.x, 50);
  // Half a point, one pixel, is allowed beyond the frame's end at 250 for the soft edge of a
  // glyph. The lower limit of 235 catches a text that is cut much too early.
  EXPECT_LE(CGRectGetMaxX(ink), 250.5);
  EXPECT_GT(CGRectGetMaxX(ink), 235);
}

TEST_F(ViewDrawing, AHighlightedSystemButtonDims) {
  auto window = makeWindow(200, 60);
  window->setBackgroundColor(UIColor::whiteColor());
  auto button = UIButton::buttonWithType(UIButtonTypeSystem);
  button->setTitleForState("Search", UIControlStateNormal);
  button->setFrame(CGRectMake(20, 10, 160, 40));
  window->addSubview(button);
  runTurns();
  // Returns the lowest red value within the button's frame. White has red 255 and the blue title
  // almost none, so the lowest value belongs to a pixel that the ink covers best, not to a soft
  // glyph edge.
  auto darkestBlue = [&](const std::shared_ptr<CGImage>& image) {
    int darkest = 255;
    for (double y = 10; y < 50; y += 0.5) {
      for (double x = 20; x < 180; x += 0.5)
        darkest = std::min(darkest, red(pixel(image, x, y)));
    }
    return darkest;
  };
  int normal = darkestBlue(render(*window));
  // The touch stays down while the second image is drawn, since the highlight lasts only as long
  // as the touch; it is cancelled afterwards so that none is left open.
  window->sendTouchBegan(1, CGPointMake(100, 30));
  ASSERT_TRUE(button->isHighlighted());
  int highlighted = darkestBlue(render(*window));
  window->sendTouchCancelled(1);
  EXPECT_LT(normal, 30) << "system blue titles have almost no red";
  // Ink without red at a quarter strength over white leaves 255 * 0.75, about 191.
  EXPECT_GT(highlighted, 150) << "a quarter of the ink over white";
}

TEST_F(ViewDrawing, TextFieldsShowTheirTextOrAGreyPlaceholder) {
  auto window = makeWindow(200, 40);
  window->setBackgroundColor(UIColor::whiteColor());
  auto field = UITextField::initWithFrame(CGRectMake(10, 5, 180, 30));
  field->setPlaceholder("Search");
  window->addSubview(field);
  // The lowest green value in the field's frame tells grey from black ink: a placeholder stays
  // between the two limits below, while real text comes close to 0.
  auto darkest = [&](const std::shared_ptr<CGImage>& image) {
    int value = 255;
    for (double y = 5; y < 35; y += 0.5) {
      for (double x = 10; x < 190; x += 0.5)
        value = std::min(value, green(pixel(image, x, y)));
    }
    return value;
  };
  int placeholder = darkest(render(*window));
  field->setText("Zürich");
  int text = darkest(render(*window));
  EXPECT_GT(placeholder, 140);
  EXPECT_LT(placeholder, 220);
  EXPECT_LT(text, 40);
}

TEST_F(ViewDrawing, TextViewLinksAreBlueAndUnderlined) {
  auto window = makeWindow(300, 40);
  window->setBackgroundColor(UIColor::whiteColor());
  auto text = NSMutableAttributedString::initWithString("Data by ");
  // Only the link is set, with no colour and no underline, so the blue and the line looked for
  // below must follow from the link itself.
  NSTextAttributes link;
  link.link = "https://example.org";
  text->appendStringAttributes("Example Maps", link);
  auto view = UITextView::initWithFrame(CGRectMake(0, 0, 300, 40));
  view->setFont(UIFont::systemFontOfSize(14));
  view->setAttributedText(text);
  window->addSubview(view);
  auto image = render(*window);

  // Plain text in black, the link in blue: count both kinds of ink pixels.
  int black = 0, blueInk = 0;
  // Both start at values that no pixel gives. Without blue ink linkStart would still pass its
  // check, so the count of blueInk is what proves that there is a link; underlineRow would stay at
  // -1 and fail. It keeps the lowest row that qualifies, as rows are visited from the top.
  double linkStart = 1e9, underlineRow = -1;
  for (double y = 0; y < 40; y += 0.5) {
    int rowBlue = 0;
    for (double x = 0; x < 300; x += 0.5) {
      uint32_t p = pixel(image, x, y);
      if (red(p) < 60 && green(p) < 60 && blue(p) < 60) ++black;
      if (blue(p) > 200 && red(p) < 80) {
        ++blueInk;
        ++rowBlue;
        linkStart = std::min(linkStart, x);
      }
    }
    if (rowBlue > 100) underlineRow = y;  // a line under most of the link
  }
  EXPECT_GT(black, 20);
  EXPECT_GT(blueInk, 60);
  EXPECT_GT(linkStart, 40) << "the link follows the plain words";
  EXPECT_GT(underlineRow, 15) << "an underline below the middle of the line";
}

TEST_F(ViewDrawing, ImagesFollowTheirContentModeAndOrientation) {
  auto window = makeWindow(100, 100);
  auto view = UIImageView::initWithImage(stripes({kRed, kGreen}, 1));
  view->setFrame(CGRectMake(0, 0, 40, 20));
  window->addSubview(view);

  view->setContentMode(UIViewContentModeScaleAspectFit);  // 2:1 in 40 x 20: fills it
  auto image = render(*window);
  // The two pixels are stretched to 20 points each, with their centres at 10 and 30. Linear
  // smoothing blends only between those centres, so 5 and 35 still show the pure colours.
  EXPECT_TRUE(near(pixel(image, 5, 10), rgbaOf(kRed), 8));
  EXPECT_TRUE(near(pixel(image, 35, 10), rgbaOf(kGreen), 8));

  view->setContentMode(UIViewContentModeCenter);  // 2 x 1 points in the middle
  image = render(*window);
  EXPECT_TRUE(near(pixel(image, 5, 10), kBlack));
  // Unscaled, the image covers 19 to 21 across and 9.5 to 10.5 down. Its red half ends at 20, so
  // this point lies inside a red area only one point square.
  EXPECT_TRUE(near(pixel(image, 19.25, 10.25), rgbaOf(kRed), 8));

  // Turned: the bitmap's left column comes to the top (right) or the bottom (left).
  struct Case {
    UIImageOrientation orientation;
    UIColor top, bottom;
  };
  for (Case c :
       {Case{UIImageOrientationRight, kRed, kGreen}, Case{UIImageOrientationLeft, kGreen, kRed}}) {
    auto turned = UIImage::imageWithCGImageScaleOrientation(stripes({kRed, kGreen}, 1)->CGImage(),
                                                            1, c.orientation);
    view->setImage(turned);
    view->setContentMode(UIViewContentModeScaleToFill);
    // A quarter turn makes the 2 x 1 image 1 x 2, so the frame is turned as well and each colour
    // fills a square of 20 points, one above the other.
    view->setFrame(CGRectMake(0, 0, 20, 40));
    image = render(*window);
    EXPECT_TRUE(near(pixel(image, 10, 5), rgbaOf(c.top), 8)) << "orientation " << c.orientation;
    EXPECT_TRUE(near(pixel(image, 10, 35), rgbaOf(c.bottom), 8)) << "orientation " << c.orientation;
  }
}

TEST_F(ViewDrawing, TheActivityIndicatorTurnsWithTimeAndGoesWhenStopped) {
  auto window = makeWindow(60, 60);
  window->setBackgroundColor(UIColor::whiteColor());
  auto spinner =
      UIActivityIndicatorView::initWithActivityIndicatorStyle(UIActivityIndicatorViewStyleGray);
  spinner->setFrame(CGRectMake(0, 0, 60, 60));
  window->addSubview(spinner);
  spinner->startAnimating();
  auto first = render(*window, 10.0);
  // At one turn a second, a twelfth of a second is a twelfth of a turn. This must change the
  // picture, while a full second must bring back exactly the same pixels.
  auto later = render(*window, 10.0 + 1.0 / 12);
  auto aRound = render(*window, 11.0);
  CGRect ink = inkBox(first, CGRectMake(0, 0, 60, 60), kWhite);
  ASSERT_FALSE(CGRectIsNull(ink));
  EXPECT_LT(ink.size.width, 25) << "the wheel keeps its own size in a larger frame";
  EXPECT_NEAR(CGRectGetMidX(ink), 30, 1.5);
  std::size_t changed = 0, again = 0;
  for (double y = 0; y < 60; y += 0.5) {
    for (double x = 0; x < 60; x += 0.5) {
      changed += pixel(first, x, y) != pixel(later, x, y);
      again += pixel(first, x, y) != pixel(aRound, x, y);
    }
  }
  EXPECT_GT(changed, 20u) << "the bright spoke moved on";
  EXPECT_EQ(again, 0u) << "one turn a second";

  // Stopping must also take the wheel off the screen: frozen in place, it would still leave ink.
  spinner->stopAnimating();
  EXPECT_TRUE(CGRectIsNull(inkBox(render(*window), CGRectMake(0, 0, 60, 60), kWhite)));
}

TEST_F(ViewDrawing, TableRowsAreViewsWithSeparatorsWhenAsked) {
  class ThreeRows : public UITableViewDataSource {
   public:
    int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t) override { return 3; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&,
                                                                    const NSIndexPath&) override {
      return UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyleDefault, "");
    }
  };
  auto rows = std::make_shared<ThreeRows>();
  auto window = makeWindow(100, 150);
  auto table = UITableView::initWithFrameStyle(CGRectMake(0, 0, 100, 150), UITableViewStylePlain);
  table->setDataSource(rows);
  window->addSubview(table);
  runTurns();
  // The pixel checks below rely on three rows of 44 points, which end at 44, 88 and 132 and leave
  // white table beneath them in its 150 points.
  ASSERT_EQ(table->visibleCells().size(), 3u);

  auto image = render(*window);
  EXPECT_TRUE(near(pixel(image, 50, 20), kWhite)) << "white cells";
  EXPECT_TRUE(near(pixel(image, 50, 43.75), rgba(199, 199, 204))) << "a line at the row's bottom";
  EXPECT_TRUE(near(pixel(image, 8, 43.75), kWhite)) << "inset from the left";
  // 3 * 44 = 132, so the line under the last row is in the pixels from 131.5 to 132.
  EXPECT_TRUE(near(pixel(image, 50, 131.75), rgba(199, 199, 204))) << "the last row's too";

  table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
  // pixelAt counts pixels: (100, 87) is the point (50, 43.5), in the same row of pixels where the
  // line was found above.
  EXPECT_TRUE(near(render(*window)->pixelAt(100, 87), kWhite));
}

TEST_F(ViewDrawing, RenderingIntoABufferMatchesTheImage) {
  auto window = makeWindow(50, 30);
  // Red, green and blue differ, so a mix-up of the channels between the image and the BGRA buffer
  // would show.
  window->addSubview(
      box(CGRectMake(0, 0, 50, 30), UIColor::colorWithRedGreenBlueAlpha(0.2, 0.4, 0.6, 1)));
  window->addSubview(box(CGRectMake(10, 10, 10, 10), kRed));
  auto image = render(*window);

  // The window takes 100 x 60 pixels, and the buffer is larger both ways. Each row has 16 spare
  // bytes after its 480 of pixels, so code that took width * 4 for the stride would slant the
  // picture.
  int width = 120, height = 70, stride = width * 4 + 16;
  std::vector<uint8_t> buffer(static_cast<std::size_t>(stride) * height, 0x55);
  renderer.renderWindowIntoBGRA(*window, now(), buffer.data(), width, height, stride);
  // Reads the bytes blue, green, red, alpha and packs them as pixelAt does, red on top, so that
  // the two can be compared directly.
  auto at = [&](int x, int y) {
    const uint8_t* p = &buffer[static_cast<std::size_t>(y) * stride + x * 4];
    return (uint32_t(p[2]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[0]) << 8) | p[3];
  };
  for (int y = 0; y < 60; y += 7) {
    for (int x = 0; x < 100; x += 9)
      EXPECT_EQ(at(x, y), image->pixelAt(x, y)) << x << "," << y;
  }
  EXPECT_EQ(at(110, 10), kBlack) << "beyond the window: opaque black";
  EXPECT_EQ(at(10, 65), kBlack);

  LogCapture log;
  // Copied after the good render, so any byte written by the three refused calls shows up as a
  // difference.
  std::vector<uint8_t> untouched(buffer);
  // Refused in turn: a stride of 476, shorter than the 480 bytes of a row; one of 497, which is no
  // whole number of pixels; and a null buffer. Each call logs one line.
  renderer.renderWindowIntoBGRA(*window, now(), buffer.data(), width, height, width * 4 - 4);
  renderer.renderWindowIntoBGRA(*window, now(), buffer.data(), width, height, stride + 1);
  renderer.renderWindowIntoBGRA(*window, now(), nullptr, width, height, stride);
  EXPECT_EQ(buffer, untouched);
  EXPECT_EQ(log.countContaining("NVXViewRenderer: cannot render into a buffer"), 3u);
}

TEST_F(ViewDrawing, AWindowWithoutAreaRendersNothing) {
  LogCapture log;
  // A height alone is not enough: with no width there is no bitmap to make, so the result is null,
  // with one line in the log.
  auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 0, 100));
  EXPECT_EQ(render(*window), nullptr);
  EXPECT_EQ(log.countContaining("no area"), 1u);
}

}  // namespace

namespace {

TEST(ImageLayout, EachContentModePlacesTheImageInTheBounds) {
  struct Case {
    UIViewContentMode mode;
    CGSize image;
    CGRect expected;
  };
  // Fit takes the smaller of 40 / 10 and 20 / 10: a square of 20, centred at x = 10 + (40 - 20) /
  // 2 = 20. Fill takes the larger: a square of 40, which starts at y = 20 + (20 - 40) / 2 = 10,
  // above the bounds. Center keeps the size, so the 60 x 30 image sticks out by 10 at each side
  // and by 5 above and below.
  const CGRect bounds = CGRectMake(10, 20, 40, 20);
  const Case cases[] = {
      {UIViewContentModeScaleToFill, {10, 10}, bounds},
      {UIViewContentModeScaleAspectFit, {10, 10}, CGRectMake(20, 20, 20, 20)},
      {UIViewContentModeScaleAspectFill, {10, 10}, CGRectMake(10, 10, 40, 40)},
      {UIViewContentModeCenter, {10, 4}, CGRectMake(25, 28, 10, 4)},
      {UIViewContentModeCenter, {60, 30}, CGRectMake(0, 15, 60, 30)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NVXImageRectForContentMode(c.image, bounds, c.mode), c.expected) << c.mode;
  }
  // An image without width, or bounds with a width that is not a number, give the null rectangle,
  // which callers can test for before drawing.
  EXPECT_TRUE(CGRectIsNull(NVXImageRectForContentMode({0, 10}, bounds, UIViewContentModeCenter)));
  EXPECT_TRUE(CGRectIsNull(NVXImageRectForContentMode({10, 10}, CGRectMake(0, 0, NAN, 5),
                                                      UIViewContentModeScaleToFill)));
}

}  // namespace
