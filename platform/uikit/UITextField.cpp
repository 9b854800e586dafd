#include "platform/uikit/UITextField.h"

#include <cmath>

#include "platform/foundation/NSUnicode.h"
#include "platform/uikit/UITextMeasure.h"
#include "platform/uikit/UIWindow.h"

namespace {

// The field being edited: the platform has one first responder for text at a time.
std::weak_ptr<UITextField>& editingField() {
  static std::weak_ptr<UITextField> field;
  return field;
}

}  // namespace

std::shared_ptr<UITextField> UITextField::init() {
  return initWithFrame(CGRectZero);
}

std::shared_ptr<UITextField> UITextField::initWithFrame(CGRect frame) {
  std::shared_ptr<UITextField> field(new UITextField());
  field->initWithFrameSteps(frame);
  return field;
}

void UITextField::initWithFrameSteps(CGRect frame) {
  UIControl::initWithFrameSteps(frame);
  std::weak_ptr<UITextField> weak = weakSelf<UITextField>();
  addActionForControlEvents(
      [weak] {
        if (auto self = weak.lock()) self->becomeFirstResponder();
      },
      UIControlEventTouchUpInside);
}

void UITextField::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  invalidateIntrinsicContentSize();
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
  auto keep = selfPtr<UITextField>();
  if (auto delegate = delegate_.lock(); delegate && !delegate->textFieldShouldBeginEditing(*this)) {
    return false;
  }
  if (auto other = editingField().lock(); other && other != keep) {
    if (!other->resignFirstResponder()) return false;
  }
  editing_ = true;
  editingField() = keep;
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

void UITextField::endEditing() {
  auto keep = selfPtr<UITextField>();
  editing_ = false;
  if (editingField().lock() == keep) editingField().reset();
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
  std::size_t from = NSUnicodeUTF8OffsetForUTF16Offset(text_, range.location);
  std::size_t to = NSUnicodeUTF8OffsetForUTF16Offset(text_, range.end());
  text_.replace(from, to - from, replacement);
  invalidateIntrinsicContentSize();
  sendActionsForControlEvents(UIControlEventEditingChanged);
  return true;
}

bool UITextField::simulateTypeText(const std::string& text) {
  if (!editing_) return false;
  std::string typed = NSUnicodeReplacingInvalidUTF8(text);
  if (typed.empty()) return false;
  return userChangesCharacters({NSUnicodeUTF16Length(text_), 0}, typed);
}

bool UITextField::simulateBackspace() {
  if (!editing_ || text_.empty()) return false;
  std::size_t units = 0;
  std::size_t lastUnits = 0;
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
  text_.clear();
  invalidateIntrinsicContentSize();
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
