#include "platform/uikit/UITextView.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSAttributedString.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/PlatformTestCase.h"
#include "tests/support/TouchGenerator.h"

namespace {

using Events = std::vector<std::string>;
using URLs = std::vector<std::string>;

std::string rangeText(NSRange r) {
  return "{" + std::to_string(r.location) + ", " + std::to_string(r.length) + "}";
}

// Records what the view tells it; a test can act from inside the selection callback.
class RecordingDelegate : public UITextViewDelegate {
 public:
  bool allowLinks = true;
  std::function<void(UITextView&)> onSelection;
  Events events;

  bool textViewShouldInteractWithURLInRange(UITextView&, const std::string& url,
                                            NSRange range) override {
    events.push_back("link " + url + " " + rangeText(range));
    return allowLinks;
  }
  void textViewDidChangeSelection(UITextView& view) override {
    events.push_back("selection " + rangeText(view.selectedRange()));
    if (onSelection) onSelection(view);
  }
  void textViewDidChange(UITextView& view) override { events.push_back("change " + view.text()); }
};

NSTextAttributes linkTo(const std::string& url, std::optional<UIFont> font = std::nullopt) {
  NSTextAttributes attributes;
  attributes.link = url;
  attributes.font = font;
  return attributes;
}

const UIFont kFont = UIFont::systemFontOfSize(10);  // 6 points a letter, 3 a space, 12 a line
const std::string kTermsURL = "https://example.com/terms";

// "See Terms now" with "Terms" a link over two runs (its second half bold), so the link's
// range is wider than any one run.
std::shared_ptr<NSAttributedString> termsText() {
  auto text = NSMutableAttributedString::initWithString("See ");
  text->appendStringAttributes("Te", linkTo(kTermsURL));
  text->appendStringAttributes("rms", linkTo(kTermsURL, UIFont::boldSystemFontOfSize(10)));
  text->appendStringAttributes(" now", {});
  return text;
}
constexpr NSRange kTermsRange{4, 5};

// A non-editable text view with a link, on screen, as an attribution row shows one.
class TextViews : public PlatformTestCase {
 protected:
  void SetUp() override {
    root = UIViewController::init();
    window = showInWindow(root);
    view = UITextView::initWithFrame(CGRectMake(20, 100, 300, 100));
    view->setFont(kFont);
    view->setEditable(false);
    view->setAttributedText(termsText());
    view->setDelegate(delegate);
    root->view()->addSubview(view);
    runTurns();
  }

  // The middle of the range's first line, in the window.
  CGPoint windowPointIn(NSRange range) const {
    auto rects = view->rectsForRange(range);
    EXPECT_FALSE(rects.empty());
    if (rects.empty()) return {};
    CGRect r = rects.front();
    return view->convertPointToView(CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)), nullptr);
  }
  CGPoint windowPoint(CGPoint inView) const { return view->convertPointToView(inView, nullptr); }
  const URLs& opened() const { return UIApplication::sharedApplication()->openedURLs(); }

  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UITextView> view;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(TextViews, ATappedLinkAsksTheDelegateWithTheWholeLinkRangeAndOpensOnlyWhenAllowed) {
  struct Case {
    const char* name;
    bool withDelegate;
    bool allow;
    Events asked;
    URLs opened;
  };
  const std::string asked = "link " + kTermsURL + " {4, 5}";
  const Case cases[] = {
      {"allowed", true, true, {asked}, {kTermsURL}},
      {"refused", true, false, {asked}, {}},
      {"no delegate", false, true, {}, {kTermsURL}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UIApplication::sharedApplication()->reset();
    delegate->events.clear();
    delegate->allowLinks = c.allow;
    view->setDelegate(c.withDelegate ? delegate : nullptr);
    NSRange before = view->selectedRange();

    TouchGenerator(window).tap(windowPointIn({7, 1}));  // the bold half of the link

    EXPECT_EQ(delegate->events, c.asked);
    EXPECT_EQ(opened(), c.opened);
    EXPECT_EQ(view->selectedRange(), before) << "following a link places no caret";
  }
}

TEST_F(TextViews, ATapOffEveryLinkOpensNothingAndPlacesTheCaret) {
  TouchGenerator touches(window);
  // On "See": the caret goes to the nearer side of the letter tapped.
  CGRect e = view->rectsForRange({1, 1}).front();
  touches.tap(windowPoint(CGPointMake(CGRectGetMaxX(e) - 1, CGRectGetMidY(e))));
  // On the line of the link but past the end of the text.
  touches.tap(windowPoint(CGPointMake(250, CGRectGetMidY(e))));
  // Below the link, in the empty part of the view; twice, and the second changes nothing.
  CGRect r = view->rectsForRange({6, 1}).front();
  touches.tap(windowPoint(CGPointMake(CGRectGetMidX(r) - 1, 90)));
  advance(1);
  touches.tap(windowPoint(CGPointMake(CGRectGetMidX(r) - 1, 90)));

  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(delegate->events,
            (Events{"selection {2, 0}", "selection {13, 0}", "selection {6, 0}"}));
}

TEST_F(TextViews, ViewsThatAreNotSelectableOrInteractiveIgnoreTheUser) {
  struct Case {
    const char* name;
    std::function<void(UITextView&)> configure;
  };
  const Case cases[] = {
      {"not selectable", [](UITextView& v) { v.setSelectable(false); }},
      {"not interactive", [](UITextView& v) { v.setUserInteractionEnabled(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view->setSelectable(true);
    view->setUserInteractionEnabled(true);
    c.configure(*view);
    TouchGenerator(window).tap(windowPointIn(kTermsRange));
    view->simulateTapAtPoint(CGPointMake(10, 14));
    view->simulateUserSelection({0, 3});
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(delegate->events.empty());
  }
}

TEST_F(TextViews, LongPressSelectsTheWordAndDragSelectsFromDownToUp) {
  TouchGenerator touches(window);
  // Held on the link: the word is selected and the link does not open on release.
  CGPoint onLink = windowPointIn({5, 1});
  touches.down(onLink);
  advance(UITextView::kLongPressDuration - 0.1);
  EXPECT_TRUE(delegate->events.empty()) << "not a long press yet";
  advance(0.2);
  touches.up(onLink);
  EXPECT_EQ(view->selectedRange(), kTermsRange);

  // From the start of "See" to the middle of "now", quicker than a long press.
  CGRect s = view->rectsForRange({0, 1}).front();
  CGRect o = view->rectsForRange({11, 1}).front();
  touches.drag(windowPoint(CGPointMake(s.origin.x + 1, CGRectGetMidY(s))),
               windowPoint(CGPointMake(CGRectGetMaxX(o) - 1, CGRectGetMidY(o))));

  EXPECT_EQ(view->selectedRange(), NSMakeRange(0, 12));
  ASSERT_FALSE(delegate->events.empty());
  EXPECT_EQ(delegate->events.front(), "selection {4, 5}");
  EXPECT_EQ(delegate->events.back(), "selection {0, 12}");
  EXPECT_TRUE(opened().empty());
}

TEST_F(TextViews, SelectionIsAnnouncedOnlyForTheUserAndOnlyOnce) {
  // Programmatic changes are silent.
  view->setSelectedRange({1, 2});
  EXPECT_TRUE(delegate->events.empty());

  // A delegate that collapses the selection at once, as an attribution row does.
  delegate->onSelection = [](UITextView& v) { v.setSelectedRange({0, 0}); };
  view->simulateUserSelection({4, 5});
  EXPECT_EQ(view->selectedRange(), NSMakeRange(0, 0));
  EXPECT_EQ(delegate->events, (Events{"selection {4, 5}"}));

  // A delegate that answers with a user change of its own is not told about it again.
  delegate->events.clear();
  delegate->onSelection = [](UITextView& v) {
    v.simulateUserSelection({v.selectedRange().location, 0});
  };
  view->simulateUserSelection({2, 3});
  EXPECT_EQ(view->selectedRange(), NSMakeRange(2, 0));
  EXPECT_EQ(delegate->events, (Events{"selection {2, 3}"}));

  // Selecting what is already selected changes nothing.
  delegate->events.clear();
  view->simulateUserSelection({2, 0});
  EXPECT_TRUE(delegate->events.empty());
}

TEST(TextViewSelection, RangesAreClampedToTheTextAndNeverSplitACharacter) {
  auto view = UITextView::init();
  view->setText(
      "a\xF0\x9F\x98\x80"
      "b");  // a, an emoji of two UTF-16 units, b
  struct Case {
    NSRange asked;
    NSRange kept;
  };
  const Case cases[] = {
      {{1, 2}, {1, 2}},          {{2, 0}, {1, 0}}, {{2, 1}, {1, 2}},
      {{0, NSNotFound}, {0, 4}}, {{9, 3}, {4, 0}},
  };
  for (const auto& c : cases) {
    view->setSelectedRange(c.asked);
    EXPECT_EQ(view->selectedRange(), c.kept) << rangeText(c.asked);
  }
}

TEST(TextViewTyping, AnEditableViewInsertsAtTheSelectionAndANonEditableOneRefuses) {
  auto view = UITextView::init();
  auto delegate = std::make_shared<RecordingDelegate>();
  view->setDelegate(delegate);
  auto text = NSMutableAttributedString::initWithString("Open ");
  text->appendStringAttributes("map", linkTo("https://example.com/map"));
  view->setAttributedText(text);
  EXPECT_EQ(view->selectedRange(), NSMakeRange(8, 0)) << "a new text puts the caret at its end";

  EXPECT_TRUE(view->simulateTypeText(" here"));
  view->setSelectedRange({0, 4});
  EXPECT_TRUE(view->simulateTypeText("Voil\xC3\xA0"));  // "Voilà" replaces "Open"
  EXPECT_EQ(view->text(), "Voil\xC3\xA0 map here");
  EXPECT_EQ(view->selectedRange(), NSMakeRange(5, 0));
  EXPECT_EQ(delegate->events, (Events{"selection {13, 0}", "change Open map here",
                                      "selection {5, 0}", "change Voil\xC3\xA0 map here"}));
  NSRange link;
  EXPECT_TRUE(view->attributedText()->attributesAtIndexEffectiveRange(6, &link).link);
  EXPECT_EQ(link, NSMakeRange(6, 3)) << "the link moved with its text and typing did not extend it";

  delegate->events.clear();
  view->setEditable(false);
  EXPECT_FALSE(view->simulateTypeText("!"));
  EXPECT_EQ(view->text(), "Voil\xC3\xA0 map here");
  EXPECT_TRUE(delegate->events.empty());
}

TEST(TextViewText, NoTextShowsNothingAndATextIsCopiedWhenSet) {
  auto view = UITextView::initWithFrame(CGRectMake(0, 0, 200, 100));
  view->setFont(kFont);
  view->setText("Hello");
  view->setAttributedText(nullptr);
  ASSERT_NE(view->attributedText(), nullptr);
  EXPECT_EQ(view->text(), "");
  EXPECT_EQ(view->attributedText()->length(), 0u);
  EXPECT_TRUE(view->rectsForRange({0, 10}).empty());
  EXPECT_FALSE(view->characterIndexAtPoint(CGPointMake(6, 12)).has_value());
  view->simulateTapAtPoint(CGPointMake(6, 12));
  EXPECT_EQ(view->selectedRange(), NSMakeRange(0, 0));
  // Room for the caret: one line of the font between the insets, and the padding.
  EXPECT_EQ(view->sizeThatFits(CGSizeMake(200, 0)), CGSizeMake(10, 28));

  auto mutableText = NSMutableAttributedString::initWithString("Map data");
  view->setAttributedText(mutableText);
  mutableText->appendStringAttributes(" changed", {});
  EXPECT_EQ(view->text(), "Map data");
}

TEST(TextViewLayout, SizeWrapsAtTheWidthWithThePlatformInsetsAndFollowsTheBounds) {
  auto view = UITextView::init();
  view->setFont(kFont);
  view->setText("Places by Someone");  // 36 + 3 + 12 + 3 + 42 points
  EXPECT_EQ(view->textContainerInset(), UIEdgeInsetsMake(8, 0, 8, 0));
  EXPECT_EQ(view->lineFragmentPadding(), 5);
  // Unwrapped: the text plus 5 points of padding on each side, one line between the insets.
  EXPECT_EQ(view->sizeThatFits(CGSizeZero), CGSizeMake(106, 28));
  EXPECT_EQ(view->intrinsicContentSize(), CGSizeMake(106, 28));
  // At 70 points, 60 are left for the text: "Places by" fits (51), "Someone" goes below.
  EXPECT_EQ(view->sizeThatFits(CGSizeMake(70, 0)), CGSizeMake(61, 40));
  view->setFrame(CGRectMake(0, 0, 70, 10));
  EXPECT_EQ(view->intrinsicContentSize(), CGSizeMake(UIViewNoIntrinsicMetric, 40));
  // The second line starts at the padding, below the first.
  EXPECT_EQ(view->rectsForRange({10, 7}), (std::vector<CGRect>{CGRectMake(5, 20, 42, 12)}));
}

// Characters across wrapped lines: Latin with accents, an emoji (two UTF-16 units) and
// ideographs, which break without spaces. No insets or padding, so positions are plain sums.
TEST(TextViewLayout, PointsMapToCharactersInUTF16UnitsAcrossWrappedLines) {
  auto view = UITextView::initWithFrame(CGRectMake(0, 0, 50, 100));
  view->setFont(kFont);
  view->setTextContainerInset(UIEdgeInsetsZero);
  view->setLineFragmentPadding(0);
  // n é ␠ 😀 x ␠ 日 本 語 — units 0 1 2 3-4 5 6 7 8 9; widths 6 6 3 10 6 3 10 10 10.
  view->setText("n\xC3\xA9 \xF0\x9F\x98\x80x \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
  struct Case {
    CGPoint point;
    std::optional<std::size_t> index;
  };
  const Case cases[] = {
      {{1, 6}, 0},
      {{7, 6}, 1},
      {{20, 6}, 3},
      {{27, 6}, 5},
      {{40, 6}, 7},
      {{5, 18}, 8},
      {{15, 18}, 9},
      {{47, 6}, std::nullopt},
      {{25, 18}, std::nullopt},
      {{5, 30}, std::nullopt},
      {{5, -1}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(view->characterIndexAtPoint(c.point), c.index) << NSStringFromCGPoint(c.point);
  }
  // "日" still fits on the first line; "本" does not and starts the second.
  EXPECT_EQ(view->rectsForRange({7, 2}),
            (std::vector<CGRect>{CGRectMake(34, 0, 10, 12), CGRectMake(0, 12, 10, 12)}));
  EXPECT_EQ(view->rectsForRange({3, 2}), (std::vector<CGRect>{CGRectMake(15, 0, 10, 12)}));
  EXPECT_EQ(view->closestPositionToPoint(CGPointMake(21, 6)), 5u) << "after the emoji";
  EXPECT_EQ(view->closestPositionToPoint(CGPointMake(200, 200)), 10u);
  EXPECT_EQ(view->sizeThatFits(CGSizeMake(50, 0)), CGSizeMake(44, 24));

  // A word longer than a line breaks between its letters.
  view->setText("abcdefghij");
  EXPECT_EQ(view->characterIndexAtPoint(CGPointMake(3, 18)), 8u);
  EXPECT_EQ(view->rectsForRange({0, 10}),
            (std::vector<CGRect>{CGRectMake(0, 0, 48, 12), CGRectMake(0, 12, 12, 12)}));
}

}  // namespace
