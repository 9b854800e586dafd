/*
 * Drives a text field with simulated taps, typing, backspace and return, then checks its text,
 * editing state, geometry and the exact order of what it sends. The fixture puts one field in a
 * window and hooks its control events to a log; the scripted delegate writes to that log too, so a
 * single comparison shows how delegate questions and control events interleave. Beginning to edit
 * writes an entry of its own, so tests that care only about later steps clear the log first.
 */
#include "platform/uikit/UITextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/PlatformTestCase.h"
#include "tests/support/TouchGenerator.h"

namespace {

using Events = std::vector<std::string>;

std::string rangeText(NSRange r) {
  return "{" + std::to_string(r.location) + ", " + std::to_string(r.length) + "}";
}

// Answers as told and records what it was asked, into the same log as the control events.
class ScriptedDelegate : public UITextFieldDelegate {
 public:
  // The log is borrowed, not copied, so it must outlive the delegate; the fixture's own log does.
  explicit ScriptedDelegate(Events& log) : log_(log) {}
  // Read afresh at each question, so a test can flip an answer midway. Everything is allowed by
  // default.
  bool allowChange = true;
  bool allowReturn = true;
  bool allowEnd = true;

  bool textFieldShouldEndEditing(UITextField&) override {
    log_.push_back("shouldEnd");
    return allowEnd;
  }
  bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField&, NSRange range,
                                                               const std::string& s) override {
    // Logged before answering, so a refused change still leaves its question behind, just with no
    // "changed" after it.
    log_.push_back("shouldChange " + rangeText(range) + " '" + s + "'");
    return allowChange;
  }
  bool textFieldShouldReturn(UITextField&) override {
    log_.push_back("shouldReturn");
    return allowReturn;
  }

 private:
  Events& log_;
};

// A search field on screen, its editing events logged by name.
class TextFields : public PlatformTestCase {
 protected:
  void SetUp() override {
    root = UIViewController::init();
    window = showInWindow(root);
    field = makeField("field", CGRectMake(20, 100, 300, 30));
  }

  // Needs `root` to be set, since the field goes into its view. The field named "field" logs bare
  // event names; others get a prefix, as in "other.begin".
  std::shared_ptr<UITextField> makeField(const std::string& name, CGRect frame) {
    auto f = UITextField::initWithFrame(frame);
    const std::pair<const char*, UIControlEvents> events[] = {
        {"begin", UIControlEventEditingDidBegin},
        {"changed", UIControlEventEditingChanged},
        {"endOnExit", UIControlEventEditingDidEndOnExit},
        {"end", UIControlEventEditingDidEnd},
    };
    for (const auto& [event, mask] : events) {
      std::string entry = name == "field" ? event : name + "." + event;
      // `entry` is captured by value because it dies with each loop pass, while the action lives
      // on with the field.
      f->addActionForControlEvents([this, entry] { log.push_back(entry); }, mask);
    }
    root->view()->addSubview(f);
    return f;
  }

  // Declared first, so it is destroyed last: the actions still have a live log while the other
  // members are released.
  Events log;
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UITextField> field;
};

TEST_F(TextFields, ATapBeginsEditingAndTypingAndReturnSendTheirEventsInOrder) {
  EXPECT_FALSE(field->simulateTypeText("pizza")) << "no typing before editing begins";
  EXPECT_EQ(field->text(), "");

  TouchGenerator(window).tapView(*field);
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(field->simulateTypeText("pi"));
  EXPECT_TRUE(field->simulateTypeText("zza"));
  // A backspace sends "changed" as well. Each call counts once, however many letters it carries:
  // "pi", "zza" and this make the three entries below.
  EXPECT_TRUE(field->simulateBackspace());
  EXPECT_EQ(field->text(), "pizz");
  EXPECT_TRUE(field->simulateReturnKey());

  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(log, (Events{"begin", "changed", "changed", "changed", "endOnExit", "end"}));
}

TEST_F(TextFields, TheDelegateSeesUTF16RangesAndCanRefuseChangesAndReturn) {
  auto scripted = std::make_shared<ScriptedDelegate>(log);
  auto& delegate = *scripted;
  field->setDelegate(scripted);
  ASSERT_TRUE(field->becomeFirstResponder());
  // Drops the "begin" that becoming first responder has just logged.
  log.clear();

  EXPECT_TRUE(field->simulateTypeText("a\xF0\x9F\x8D\x95"));  // "a" and a pizza emoji
  // The emoji is four UTF-8 bytes but two UTF-16 units, so with "a" at 0 the delegate is asked
  // about {1, 2}.
  EXPECT_TRUE(field->simulateBackspace());                    // the whole emoji goes
  delegate.allowChange = false;
  EXPECT_FALSE(field->simulateTypeText("b"));
  delegate.allowReturn = false;
  EXPECT_FALSE(field->simulateReturnKey());
  delegate.allowReturn = true;
  delegate.allowEnd = false;
  // "endOnExit" goes out before the delegate is asked whether editing may end, so it is logged
  // even though the refusal holds back "end".
  EXPECT_FALSE(field->simulateReturnKey()) << "the delegate keeps the field editing";

  EXPECT_EQ(field->text(), "a");
  EXPECT_TRUE(field->isEditing());
  EXPECT_EQ(log, (Events{"shouldChange {0, 0} 'a\xF0\x9F\x8D\x95'", "changed",
                         "shouldChange {1, 2} ''", "changed", "shouldChange {1, 0} 'b'",
                         "shouldReturn", "shouldReturn", "endOnExit", "shouldEnd"}));
}

TEST_F(TextFields, OneFieldEditsAtATimeAndOnlyInAWindow) {
  auto other = makeField("other", CGRectMake(20, 200, 300, 30));
  ASSERT_TRUE(field->becomeFirstResponder());
  // The first field gives up editing before the second begins, hence "end" ahead of "other.begin".
  ASSERT_TRUE(other->becomeFirstResponder());
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(log, (Events{"begin", "end", "other.begin"}));

  log.clear();
  other->removeFromSuperview();
  EXPECT_FALSE(other->isEditing()) << "leaving the window ends editing";
  EXPECT_EQ(log, (Events{"other.end"}));
  EXPECT_FALSE(other->becomeFirstResponder());
  // This field is still in the window, so being disabled is the only reason for the refusal.
  field->setEnabled(false);
  EXPECT_FALSE(field->becomeFirstResponder());
}

TEST_F(TextFields, ClearEmptiesTheFieldOnceAndSizeFollowsTheTextOrPlaceholder) {
  field->setFont(UIFont::systemFontOfSize(10));  // 5.5 points a letter, a line of 12
  field->setPlaceholder("Search");
  // Six letters of 5.5 make 33. Once there is text, it is measured instead of the placeholder:
  // four letters, 22.
  EXPECT_EQ(field->intrinsicContentSize(), CGSizeMake(33, 12));
  field->setText("Cafe");
  EXPECT_TRUE(log.empty()) << "a programmatic change sends nothing";
  EXPECT_EQ(field->intrinsicContentSize(), CGSizeMake(22, 12));

  EXPECT_TRUE(field->simulateClear());
  EXPECT_FALSE(field->simulateClear()) << "nothing left to clear";
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(log, (Events{"changed"}));
}

// The clear button shows by its mode while there is text, lies at the right edge, reads as
// "Clear text" and empties the field when tapped; the left view shows by its own mode. The
// text lies between whatever shows.
TEST_F(TextFields, TheClearButtonAndLeftViewShowByTheirModes) {
  struct Case {
    UITextFieldViewMode mode;
    bool editing;
    bool shown;
  };
  // Editing state carries over from one case to the next. The last case leaves the field not
  // editing and the left view shown, which the layout checks below rely on.
  const Case cases[] = {
      {UITextFieldViewModeNever, true, false},
      {UITextFieldViewModeWhileEditing, true, true},
      {UITextFieldViewModeWhileEditing, false, false},
      {UITextFieldViewModeUnlessEditing, false, true},
      {UITextFieldViewModeUnlessEditing, true, false},
      {UITextFieldViewModeAlways, false, true},
  };
  // Text must be present, or the clear button would stay hidden whatever its mode.
  field->setText("Zürich");
  for (const Case& c : cases) {
    // Packs mode and editing into one number; the last digit is 1 while editing.
    SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.editing);
    field->setClearButtonMode(c.mode);
    field->setLeftViewMode(c.mode);
    field->setLeftView(UIView::initWithFrame(CGRectMake(0, 0, 18, 18)));
    if (c.editing)
      field->becomeFirstResponder();
    else
      field->resignFirstResponder();
    EXPECT_EQ(!field->clearButton()->isHidden(), c.shown);
    EXPECT_EQ(!field->leftView()->isHidden(), c.shown);
  }
  field->setClearButtonMode(UITextFieldViewModeAlways);
  field->setText("");
  EXPECT_TRUE(field->clearButton()->isHidden()) << "nothing to clear";
  field->setText("Zürich");
  EXPECT_FALSE(field->clearButton()->isHidden());
  EXPECT_EQ(field->clearButton()->accessibilityLabel(), "Clear text");

  field->layoutIfNeeded();
  CGRect bounds = field->bounds();
  CGRect clear = field->clearButton()->frame();
  CGRect left = field->leftView()->frame();
  EXPECT_DOUBLE_EQ(CGRectGetMaxX(clear), bounds.size.width - UITextField::kSideInset);
  EXPECT_DOUBLE_EQ(CGRectGetMidY(clear), CGRectGetMidY(bounds));
  // The field is 30 high and the view 18, so centring it leaves 6 above.
  EXPECT_EQ(left, CGRectMake(UITextField::kSideInset, 6, 18, 18));
  CGRect text = field->textRectForBounds(bounds);
  EXPECT_DOUBLE_EQ(text.origin.x, CGRectGetMaxX(left) + UITextField::kSideInset);
  EXPECT_DOUBLE_EQ(CGRectGetMaxX(text), CGRectGetMinX(clear) - UITextField::kSideInset);
  field->setLeftView(nullptr);
  // With no left view the side inset goes too, and text starts at the very edge.
  EXPECT_DOUBLE_EQ(field->textRectForBounds(bounds).origin.x, 0);

  log.clear();
  TouchGenerator touches(window);
  touches.tapView(*field->clearButton());
  EXPECT_EQ(field->text(), "");
  // No "begin" here: tapping the button clears the text without starting an edit.
  EXPECT_EQ(log, (Events{"changed"}));
  EXPECT_TRUE(field->clearButton()->isHidden());
}

}  // namespace
