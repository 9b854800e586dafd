/*
 * Runs a single-line text field: which field is editing, how simulated user input changes the
 * text, and where the parts sit. User actions ask the delegate first, then change the state, then
 * tell listeners. One weak register shared by the fields records the one that is editing, and
 * becomeFirstResponder makes the previous holder resign before taking its place. Changes to the
 * text, the view modes or the editing state go through updateAccessoryViews, which sets the hidden
 * flags that textRectForBounds reads.
 */
#include "platform/uikit/UITextField.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSUnicode.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIKitResources.h"
#include "platform/uikit/UITextMeasure.h"
#include "platform/uikit/UIWindow.h"

namespace {

// The field being edited: the platform has one first responder for text at a time.
std::weak_ptr<UITextField>& editingField() {
  // Weak, so the register does not keep a field alive; once that field is destroyed, lock() gives
  // null and the place is free.
  static std::weak_ptr<UITextField> field;
  return field;
}

}  // namespace

std::shared_ptr<UITextField> UITextField::init() {
  return initWithFrame(CGRectZero);
}

std::shared_ptr<UITextField> UITextField::initWithFrame(CGRect frame) {
  // A shared pointer must own the field before the steps run, because they take a weak pointer to
  // it.
  std::shared_ptr<UITextField> field(new UITextField());
  field->initWithFrameSteps(frame);
  return field;
}

void UITextField::initWithFrameSteps(CGRect frame) {
  UIControl::initWithFrameSteps(frame);
  // The actions are kept by the field and by a button it owns, so capturing a strong pointer would
  // form a cycle and the field would not be freed.
  std::weak_ptr<UITextField> weak = weakSelf<UITextField>();
  addActionForControlEvents(
      [weak] {
        if (auto self = weak.lock()) self->becomeFirstResponder();
      },
      UIControlEventTouchUpInside);
  clearButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  clearButton_->setImageForState(UIImage::systemImageNamed(kClearButtonImageName),
                                 UIControlStateNormal);
  clearButton_->setAccessibilityLabel(UIKitResources::localizedString("Clear text"));
  clearButton_->addActionForControlEvents(
      [weak] {
        if (auto self = weak.lock()) self->simulateClear();
      },
      UIControlEventTouchUpInside);
  addSubview(clearButton_);
  updateAccessoryViews();
}

void UITextField::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  invalidateIntrinsicContentSize();
  updateAccessoryViews();
}

void UITextField::setClearButtonMode(UITextFieldViewMode mode) {
  clearButtonMode_ = mode;
  updateAccessoryViews();
}

void UITextField::setLeftView(std::shared_ptr<UIView> view) {
  // Setting the same view again must not detach it and add it back.
  if (view == leftView_) return;
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  if (leftView_) addSubview(leftView_);
  updateAccessoryViews();
}

void UITextField::setLeftViewMode(UITextFieldViewMode mode) {
  leftViewMode_ = mode;
  updateAccessoryViews();
}

bool UITextField::showsInMode(UITextFieldViewMode mode) const {
  switch (mode) {
    case UITextFieldViewModeNever:
      return false;
    case UITextFieldViewModeWhileEditing:
      return editing_;
    case UITextFieldViewModeUnlessEditing:
      return !editing_;
    case UITextFieldViewModeAlways:
      return true;
  }
  // Reached only by a value outside the enumerators, which an enum based on int can hold.
  return false;
}

void UITextField::updateAccessoryViews() {
  if (clearButton_) clearButton_->setHidden(text_.empty() || !showsInMode(clearButtonMode_));
  if (leftView_) leftView_->setHidden(!showsInMode(leftViewMode_));
  setNeedsLayout();
}

void UITextField::setPlaceholder(std::string placeholder) {
  if (placeholder == placeholder_) return;
  placeholder_ = std::move(placeholder);
  invalidateIntrinsicContentSize();
}

void UITextField::setFont(UIFont font) {
  if (font == font_) return;
  font_ = font;
  invalidateIntrinsicContentSize();
}

// ---- Editing

bool UITextField::becomeFirstResponder() {
  if (editing_) return true;
  if (!isEnabled() || !window()) return false;
  // Holds the field through the calls below, since a delegate or an action may drop its last other
  // owner.
  auto keep = selfPtr<UITextField>();
  if (auto delegate = delegate_.lock(); delegate && !delegate->textFieldShouldBeginEditing(*this)) {
    return false;
  }
  if (auto other = editingField().lock(); other && other != keep) {
    // The other field's delegate can refuse, and then this field has not changed its own state
    // yet. When it agrees, its end callbacks run before this field's begin callbacks.
    if (!other->resignFirstResponder()) return false;
  }
  editing_ = true;
  editingField() = keep;
  updateAccessoryViews();
  // Locked again because the callbacks above may have released or replaced the delegate.
  if (auto delegate = delegate_.lock()) delegate->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(UIControlEventEditingDidBegin);
  return true;
}

bool UITextField::resignFirstResponder() {
  if (!editing_) return true;
  auto keep = selfPtr<UITextField>();
  if (auto delegate = delegate_.lock(); delegate && !delegate->textFieldShouldEndEditing(*this)) {
    return false;
  }
  endEditing();
  return true;
}

// Ends editing without asking the delegate; resignFirstResponder asks before it calls this. The
// flag and the register are cleared before anyone is told, so a callback finds the field not
// editing, and a resign from inside it returns true at once.
void UITextField::endEditing() {
  auto keep = selfPtr<UITextField>();
  editing_ = false;
  if (editingField().lock() == keep) editingField().reset();
  updateAccessoryViews();
  if (auto delegate = delegate_.lock()) delegate->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(UIControlEventEditingDidEnd);
}

void UITextField::didMoveToWindow() {
  UIControl::didMoveToWindow();
  // Without a window there is no keyboard: editing ends whatever the delegate would say.
  if (editing_ && !window()) endEditing();
}

// ---- The user's actions

bool UITextField::userChangesCharacters(NSRange range, const std::string& replacement) {
  auto keep = selfPtr<UITextField>();
  if (auto delegate = delegate_.lock();
      delegate && !delegate->textFieldShouldChangeCharactersInRangeReplacementString(*this, range,
                                                                                     replacement)) {
    return false;
  }
  // The range counts UTF-16 units while text_ holds UTF-8 bytes, so both ends are converted. In
  // "é!" the range {1, 1} becomes bytes 2 to 3, the "!".
  std::size_t from = NSUnicodeUTF8OffsetForUTF16Offset(text_, range.location);
  std::size_t to = NSUnicodeUTF8OffsetForUTF16Offset(text_, range.end());
  text_.replace(from, to - from, replacement);
  invalidateIntrinsicContentSize();
  updateAccessoryViews();
  sendActionsForControlEvents(UIControlEventEditingChanged);
  return true;
}

bool UITextField::simulateTypeText(const std::string& text) {
  if (!editing_) return false;
  std::string typed = NSUnicodeReplacingInvalidUTF8(text);
  if (typed.empty()) return false;
  // A range of length 0 at the end makes the change an insertion; its location is in UTF-16 units,
  // not bytes.
  return userChangesCharacters({NSUnicodeUTF16Length(text_), 0}, typed);
}

bool UITextField::simulateBackspace() {
  if (!editing_ || text_.empty()) return false;
  std::size_t units = 0;
  std::size_t lastUnits = 0;
  // Decoding moves i on by one code point. Those from 0x10000 up take two UTF-16 units: for "a"
  // and an emoji, units goes to 1, then 3, and lastUnits ends at 2, so the range is {1, 2}.
  for (std::size_t i = 0; i < text_.size();) {
    lastUnits = NSUnicodeDecodeUTF8(text_, i) >= 0x10000 ? 2 : 1;
    units += lastUnits;
  }
  return userChangesCharacters({units - lastUnits, lastUnits}, "");
}

bool UITextField::simulateClear() {
  if (text_.empty()) return false;
  auto keep = selfPtr<UITextField>();
  if (auto delegate = delegate_.lock(); delegate && !delegate->textFieldShouldClear(*this)) {
    return false;
  }
  // Empties the text directly, so the delegate is asked only textFieldShouldClear and not about a
  // change of characters.
  text_.clear();
  invalidateIntrinsicContentSize();
  updateAccessoryViews();
  sendActionsForControlEvents(UIControlEventEditingChanged);
  return true;
}

bool UITextField::simulateReturnKey() {
  if (!editing_) return false;
  auto keep = selfPtr<UITextField>();
  if (auto delegate = delegate_.lock(); delegate && !delegate->textFieldShouldReturn(*this)) {
    return false;
  }
  sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
  // This can still return false, because textFieldShouldEndEditing is asked after the exit event
  // has gone out. If an action has already ended editing, it returns true at once.
  return resignFirstResponder();
}

// ---- Sizing

CGSize UITextField::intrinsicContentSize() const {
  const std::string& shown = text_.empty() ? placeholder_ : text_;
  double width = shown.empty() ? 0 : UITextMeasure(shown, font_).width;
  return CGSizeMake(width, std::ceil(font_.lineHeight()));
}

CGSize UITextField::sizeThatFits(CGSize) const {
  return intrinsicContentSize();
}

// ---- Parts

CGRect UITextField::leftViewRectForBounds(CGRect bounds) const {
  if (!leftView_) return CGRectMake(bounds.origin.x, bounds.origin.y, 0, bounds.size.height);
  CGSize size = leftView_->intrinsicContentSize();
  // A negative intrinsic size means that the view has none of its own, so its current size is
  // used.
  if (size.width < 0 || size.height < 0) size = leftView_->bounds().size;
  return CGRectMake(bounds.origin.x + kSideInset,
                    bounds.origin.y + std::round((bounds.size.height - size.height) / 2),
                    size.width, size.height);
}

CGRect UITextField::clearButtonRectForBounds(CGRect bounds) const {
  CGSize size = clearButton_ ? clearButton_->intrinsicContentSize() : CGSizeZero;
  return CGRectMake(bounds.origin.x + bounds.size.width - kSideInset - size.width,
                    bounds.origin.y + std::round((bounds.size.height - size.height) / 2),
                    size.width, size.height);
}

// Only shown parts take room. With bounds 200 wide from 0 and both parts 20 wide, the text starts
// at 8 + 20 + 8 = 36 and ends at 200 - 8 - 20 - 8 = 164, which leaves 128. A missing or hidden
// part leaves its side at the edge of the bounds, without an inset. When the parts would meet, the
// width stops at 0.
CGRect UITextField::textRectForBounds(CGRect bounds) const {
  double left = bounds.origin.x;
  double right = bounds.origin.x + bounds.size.width;
  if (leftView_ && !leftView_->isHidden())
    left = CGRectGetMaxX(leftViewRectForBounds(bounds)) + kSideInset;
  if (clearButton_ && !clearButton_->isHidden())
    right = CGRectGetMinX(clearButtonRectForBounds(bounds)) - kSideInset;
  return CGRectMake(left, bounds.origin.y, std::max(0.0, right - left), bounds.size.height);
}

void UITextField::layoutSubviews() {
  UIControl::layoutSubviews();
  // Hidden parts get their frames too, so they are already in place when they show.
  if (leftView_) leftView_->setFrame(leftViewRectForBounds(bounds()));
  if (clearButton_) clearButton_->setFrame(clearButtonRectForBounds(bounds()));
}

std::optional<std::string> UITextField::defaultAccessibilityLabel() const {
  if (placeholder_.empty()) return std::nullopt;
  return placeholder_;
}

std::optional<std::string> UITextField::defaultAccessibilityValue() const {
  if (text_.empty()) return std::nullopt;
  return text_;
}
