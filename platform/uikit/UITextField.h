#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSAttributedString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIFont.h"

class UIButton;
class UITextField;

// When the field shows a view such as its clear button.
enum UITextFieldViewMode : int {
  UITextFieldViewModeNever = 0,
  UITextFieldViewModeWhileEditing = 1,
  UITextFieldViewModeUnlessEditing = 2,
  UITextFieldViewModeAlways = 3,
};

// The title of the keyboard's return key (the platform's values).
enum UIReturnKeyType : int {
  UIReturnKeyDefault = 0,
  UIReturnKeyGo = 1,
  UIReturnKeyJoin = 3,
  UIReturnKeyNext = 4,
  UIReturnKeyRoute = 5,
  UIReturnKeySearch = 6,
  UIReturnKeySend = 7,
  UIReturnKeyDone = 9,
  UIReturnKeyContinue = 11,
};

// Hears and steers a text field's editing. Every operation is optional.
class UITextFieldDelegate {
 public:
  virtual ~UITextFieldDelegate() = default;
  // Whether editing may begin. Default: yes.
  virtual bool textFieldShouldBeginEditing(UITextField&) { return true; }
  // After editing began.
  virtual void textFieldDidBeginEditing(UITextField&) {}
  // Whether editing may end when the field is asked to resign. Default: yes.
  virtual bool textFieldShouldEndEditing(UITextField&) { return true; }
  // After editing ended.
  virtual void textFieldDidEndEditing(UITextField&) {}
  // Whether the user may replace the range (UTF-16 units) with the string. Default: yes.
  virtual bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField&, NSRange,
                                                                       const std::string&) {
    return true;
  }
  // Whether the clear button may empty the field. Default: yes.
  virtual bool textFieldShouldClear(UITextField&) { return true; }
  // Whether the return key ends editing. Default: yes.
  virtual bool textFieldShouldReturn(UITextField&) { return true; }
};

// A single line of editable text.
//
// Editing: a tap (touch up inside) makes the field the first responder, which begins editing;
// only one field edits at a time, so beginning takes it from the field that had it. A field
// needs a window and must be enabled to begin, and leaving the window ends its editing.
// The delegate's did-operations come before the control events of the same step.
//
// The user's typing is simulated, always at the end of the text: each call is one change that
// sends UIControlEventEditingChanged once (as a paste would), after the delegate allowed it.
// The return key sends UIControlEventEditingDidEndOnExit and then resigns (so
// UIControlEventEditingDidEnd follows). Programmatic changes (setText) send nothing.
class UITextField : public UIControl {
 public:
  // Between the field's edges, its left view, its text and its clear button.
  static constexpr double kSideInset = 8;
  // The system image of the clear button.
  static constexpr const char* kClearButtonImageName = "xmark.circle.fill";

  static std::shared_ptr<UITextField> init();
  static std::shared_ptr<UITextField> initWithFrame(CGRect frame);

  const std::string& text() const { return text_; }
  void setText(std::string text);
  // Shown while the text is empty; empty for none.
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  UIFont font() const { return font_; }
  void setFont(UIFont font);
  UIColor textColor() const { return resolvedColor(textColor_); }
  void setTextColor(UIColor color) { textColor_ = color; }
  // The clear button shows, by its mode, while there is text; a tap on it empties the field as
  // simulateClear() does.
  UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(UITextFieldViewMode mode);
  std::shared_ptr<UIButton> clearButton() const { return clearButton_; }
  // A view before the text (a search field's magnifier), shown by its mode; nullptr for none.
  std::shared_ptr<UIView> leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<UIView> view);
  UITextFieldViewMode leftViewMode() const { return leftViewMode_; }
  void setLeftViewMode(UITextFieldViewMode mode);
  UIReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }

  // Not owned.
  std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::weak_ptr<UITextFieldDelegate>& delegate) { delegate_ = delegate; }

  // Begins editing: sends UIControlEventEditingDidBegin. Returns whether the field edits now.
  bool becomeFirstResponder();
  // Ends editing: sends UIControlEventEditingDidEnd. Returns false when the delegate keeps it.
  bool resignFirstResponder();
  bool isFirstResponder() const { return editing_; }
  bool isEditing() const { return editing_; }

  // The user's actions while editing; each returns whether the text changed. Typed text that
  // is not valid UTF-8 has the bad bytes replaced by U+FFFD.
  bool simulateTypeText(const std::string& text);
  // Removes the last character (code point).
  bool simulateBackspace();
  // The clear button: empties the field, editing or not.
  bool simulateClear();
  // Returns whether the return key ended editing.
  bool simulateReturnKey();

  // Where the parts go in the bounds: the left view at the left edge, the clear button at the
  // right, each centred vertically at its own size, and the text between whatever shows.
  CGRect leftViewRectForBounds(CGRect bounds) const;
  CGRect clearButtonRectForBounds(CGRect bounds) const;
  CGRect textRectForBounds(CGRect bounds) const;

  // As wide as the text (or the placeholder when there is none), one line of the font tall.
  CGSize intrinsicContentSize() const override;
  CGSize sizeThatFits(CGSize size) const override;
  void didMoveToWindow() override;
  void layoutSubviews() override;

 protected:
  UITextField() = default;
  // The initialiser's steps: subclasses' factories call this first.
  void initWithFrameSteps(CGRect frame);
  // Read as its placeholder, its value the text typed.
  bool defaultIsAccessibilityElement() const override { return true; }
  std::optional<std::string> defaultAccessibilityLabel() const override;
  std::optional<std::string> defaultAccessibilityValue() const override;

 private:
  bool userChangesCharacters(NSRange range, const std::string& replacement);
  void endEditing();
  bool showsInMode(UITextFieldViewMode mode) const;
  // Shows or hides the clear button and the left view for the text and the editing state.
  void updateAccessoryViews();

  std::string text_;
  std::string placeholder_;
  UIFont font_ = UIFont::systemFontOfSize(17);
  UIColor textColor_ = UIColor::labelColor();
  UITextFieldViewMode clearButtonMode_ = UITextFieldViewModeNever;
  UITextFieldViewMode leftViewMode_ = UITextFieldViewModeNever;
  std::shared_ptr<UIButton> clearButton_;
  std::shared_ptr<UIView> leftView_;
  UIReturnKeyType returnKeyType_ = UIReturnKeyDefault;
  std::weak_ptr<UITextFieldDelegate> delegate_;
  bool editing_ = false;
};
