/*
 * Turns touches, long presses and typing on an attributed text into selection changes, edits and
 * link openings. Touches and the simulate methods meet in userTappedAtPoint and
 * userChangedSelection, where the selection is clamped and the delegate told, while the setters
 * write state silently. No layout is kept: geometric questions build one from the current text,
 * font, width and padding, and the insets convert between view and container coordinates. One
 * touch at a time is tracked, with a timer telling a long press from a tap.
 */
#include "platform/uikit/UITextView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSUnicode.h"
#include "platform/uikit/UIAccessibility.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITouch.h"

namespace {

// Sums of fractional line heights land a hair off whole points; that must not add a point.
double roundUpToPoints(double value) {
  return std::ceil(value - 1e-9);
}

double finiteOrZero(double value) {
  return std::isfinite(value) ? value : 0;
}

// The range from one caret position to another, whichever comes first.
NSRange rangeBetween(std::size_t a, std::size_t b) {
  return {std::min(a, b), a > b ? a - b : b - a};
}

// Copies the text between two UTF-16 offsets run by run, trimming the runs at the edges so that
// attributes survive. A run outside the span gives s >= e and adds nothing.
void appendRuns(NSMutableAttributedString& out, const NSAttributedString& from, std::size_t start,
                std::size_t end) {
  for (const auto& run : from.runs()) {
    std::size_t s = std::max(run.range.location, start);
    std::size_t e = std::min(run.range.end(), end);
    if (s < e) out.appendStringAttributes(from.substringWithRange({s, e - s}), run.attributes);
  }
}

// Clears a flag when the scope ends, even when a delegate throws.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

UITextView::UITextView() : attributedText_(NSAttributedString::initWithString("")) {}

UITextView::~UITextView() {
  if (longPressTimer_) longPressTimer_->invalidate();
}

std::shared_ptr<UITextView> UITextView::init() {
  return initWithFrame(CGRectZero);
}

std::shared_ptr<UITextView> UITextView::initWithFrame(CGRect frame) {
  std::shared_ptr<UITextView> view(new UITextView());
  view->initWithFrameSteps(frame);
  return view;
}

// ---- Text and appearance

void UITextView::setAttributedText(std::shared_ptr<NSAttributedString> text) {
  if (!text) {
    text = NSAttributedString::initWithString("");
  } else if (text->isKindOfClass<NSMutableAttributedString>()) {
    text = NSMutableAttributedString::initWithAttributedString(*text);
  }
  attributedText_ = std::move(text);
  selectedRange_ = {attributedText_->length(), 0};
  invalidateIntrinsicContentSize();
}

void UITextView::setText(std::string text) {
  setAttributedText(NSAttributedString::initWithString(std::move(text)));
}

void UITextView::setFont(UIFont font) {
  if (font == font_) return;
  font_ = font;
  invalidateIntrinsicContentSize();
}

void UITextView::setEditable(bool editable) {
  editable_ = editable;
  if (editable) selectable_ = true;
}

void UITextView::setSelectable(bool selectable) {
  selectable_ = selectable;
  if (!selectable) {
    editable_ = false;
    stopTracking();
  }
}

void UITextView::setTextContainerInset(UIEdgeInsets inset) {
  // The comparison below needs the cleaned values: a NaN never equals itself and would count as a
  // change on every call.
  inset = {finiteOrZero(inset.top), finiteOrZero(inset.left), finiteOrZero(inset.bottom),
           finiteOrZero(inset.right)};
  if (inset == textContainerInset_) return;
  textContainerInset_ = inset;
  invalidateIntrinsicContentSize();
}

void UITextView::setLineFragmentPadding(double padding) {
  padding = std::isfinite(padding) && padding > 0 ? padding : 0;
  if (padding == lineFragmentPadding_) return;
  lineFragmentPadding_ = padding;
  invalidateIntrinsicContentSize();
}

// ---- Selection

std::size_t UITextView::characterBoundary(std::size_t position, bool roundUp) const {
  // Counts UTF-16 units from the start until the position is reached, so the cost grows with it.
  // With "a", U+1F600 and "b", position 2 is inside the pair spanning 1 to 3 and becomes 3 when
  // rounding up, 1 otherwise.
  const std::string& s = attributedText_->string();
  std::size_t units = 0;
  for (std::size_t i = 0; i < s.size() && units < position;) {
    std::size_t width = NSUnicodeDecodeUTF8(s, i) >= 0x10000 ? 2 : 1;
    if (units + width > position) return roundUp ? units + width : units;
    units += width;
  }
  return std::min(position, attributedText_->length());
}

NSRange UITextView::clampedRange(NSRange range) const {
  std::size_t length = attributedText_->length();
  std::size_t start = std::min(range.location, length);
  std::size_t end = start + std::min(range.length, length - start);
  // A caret rounds one way only. Rounding its two ends apart would turn a caret inside a surrogate
  // pair into a selection of that character.
  if (start == end) return {characterBoundary(start, false), 0};
  start = characterBoundary(start, false);
  end = characterBoundary(end, true);
  return {start, end - start};
}

void UITextView::setSelectedRange(NSRange range) {
  selectedRange_ = clampedRange(range);
}

void UITextView::userChangedSelection(NSRange range) {
  NSRange clamped = clampedRange(range);
  if (clamped == selectedRange_) return;
  selectedRange_ = clamped;
  if (announcingSelection_) return;
  auto delegate = delegate_.lock();
  if (!delegate) return;
  // The delegate may drop the last reference to the view. Locals are destroyed in reverse order,
  // so the flag is cleared while this pointer still keeps the view alive.
  auto keep = selfPtr<UITextView>();
  FlagScope announcing(announcingSelection_);
  delegate->textViewDidChangeSelection(*this);
}

// ---- Layout

double UITextView::containerWidth(double boundsWidth) const {
  // A view that has no width yet is set unwrapped; intrinsicContentSize relies on this when it
  // passes a zero size. The negated test also catches NaN.
  if (!(boundsWidth > 0) || !std::isfinite(boundsWidth)) {
    return std::numeric_limits<double>::infinity();
  }
  return std::max(0.0, boundsWidth - textContainerInset_.left - textContainerInset_.right);
}

CGPoint UITextView::containerPoint(CGPoint point) const {
  return CGPointMake(point.x - textContainerInset_.left, point.y - textContainerInset_.top);
}

UITextLayout UITextView::textLayout() const {
  return UITextLayout(*attributedText_, font_, containerWidth(bounds().size.width),
                      lineFragmentPadding_);
}

CGSize UITextView::sizeThatFits(CGSize size) const {
  UITextLayout layout(*attributedText_, font_, containerWidth(size.width), lineFragmentPadding_);
  CGSize used = layout.usedSize();
  const auto& inset = textContainerInset_;
  // Negative insets may outweigh the text, hence the floor at 0. A used height of 14.4 with insets
  // of 8 and 8 makes 30.4 and becomes 31.
  return CGSizeMake(roundUpToPoints(std::max(0.0, used.width + inset.left + inset.right)),
                    roundUpToPoints(std::max(0.0, used.height + inset.top + inset.bottom)));
}

CGSize UITextView::intrinsicContentSize() const {
  double width = bounds().size.width;
  if (width > 0) return CGSizeMake(UIViewNoIntrinsicMetric, sizeThatFits({width, 0}).height);
  return sizeThatFits(CGSizeZero);
}

void UITextView::setBounds(CGRect bounds) {
  double oldWidth = this->bounds().size.width;
  UIView::setBounds(bounds);
  // The text wraps at the width, so the natural height follows it.
  if (this->bounds().size.width != oldWidth) invalidateIntrinsicContentSize();
}

std::optional<std::size_t> UITextView::characterIndexAtPoint(CGPoint point) const {
  return textLayout().characterIndexAtPoint(containerPoint(point));
}

std::size_t UITextView::closestPositionToPoint(CGPoint point) const {
  return textLayout().closestPositionToPoint(containerPoint(point));
}

std::vector<CGRect> UITextView::rectsForRange(NSRange range) const {
  auto rects = textLayout().rectsForRange(range);
  for (auto& rect : rects)
    rect = CGRectOffset(rect, textContainerInset_.left, textContainerInset_.top);
  return rects;
}

// ---- The user's actions

bool UITextView::takesUserActions() const {
  return selectable_ && isUserInteractionEnabled() && !isHidden();
}

// Widens one run to the whole link by walking to both sides while neighbours touch and carry an
// equal link. Runs {0, 4} and {4, 3} with the same link give {0, 7}, which is the range the
// delegate sees.
NSRange UITextView::linkRangeAround(std::size_t runIndex) const {
  const auto& runs = attributedText_->runs();
  const auto& link = runs[runIndex].attributes.link;
  // Runs also split where other attributes change; the link spans every neighbour that shares it.
  std::size_t first = runIndex;
  std::size_t last = runIndex;
  while (first > 0 && runs[first - 1].attributes.link == link &&
         runs[first - 1].range.end() == runs[first].range.location) {
    --first;
  }
  while (last + 1 < runs.size() && runs[last + 1].attributes.link == link &&
         runs[last].range.end() == runs[last + 1].range.location) {
    ++last;
  }
  std::size_t location = runs[first].range.location;
  return {location, runs[last].range.end() - location};
}

// Returns true when the index lies on a non-empty link, even if the delegate refuses to open it,
// so the caller does not move the caret.
bool UITextView::interactWithLinkAtIndex(std::size_t index) {
  const auto& runs = attributedText_->runs();
  auto it =
      std::upper_bound(runs.begin(), runs.end(), index,
                       [](std::size_t i, const NSAttributedRun& r) { return i < r.range.end(); });
  if (it == runs.end() || index < it->range.location) return false;
  const auto& link = it->attributes.link;
  // An empty link leads nowhere; the tap counts as one on plain text.
  if (!link || link->empty()) return false;
  NSRange range = linkRangeAround(static_cast<std::size_t>(it - runs.begin()));
  // The delegate may change the text; keep what it is asked about.
  std::string url = *link;
  auto keep = selfPtr<UITextView>();
  auto delegate = delegate_.lock();
  if (!delegate || delegate->textViewShouldInteractWithURLInRange(*this, url, range)) {
    UIApplication::sharedApplication()->openURL(url);
  }
  return true;
}

// The link comes first. characterIndexAtPoint answers only inside a character's box, so a tap in
// the empty space beside a link places the caret instead of opening it.
void UITextView::userTappedAtPoint(CGPoint point) {
  auto index = characterIndexAtPoint(point);
  if (index && interactWithLinkAtIndex(*index)) return;
  userChangedSelection({closestPositionToPoint(point), 0});
}

void UITextView::simulateTapAtPoint(CGPoint point) {
  if (takesUserActions()) userTappedAtPoint(point);
}

void UITextView::simulateUserSelection(NSRange range) {
  if (takesUserActions()) userChangedSelection(range);
}

bool UITextView::simulateTypeText(const std::string& text) {
  if (!editable_ || !isUserInteractionEnabled()) return false;
  std::string typed = NSUnicodeReplacingInvalidUTF8(text);
  NSRange selection = selectedRange_;
  if (typed.empty() && selection.length == 0) return true;
  auto keep = selfPtr<UITextView>();
  // Refers to the string that attributedText_ holds until the assignment below, so it must not be
  // used after that.
  const NSAttributedString& old = *attributedText_;
  // Typed text continues the attributes before the caret, but never a link.
  NSTextAttributes typing;
  if (old.length() > 0) {
    typing =
        old.attributesAtIndexEffectiveRange(selection.location > 0 ? selection.location - 1 : 0);
    typing.link.reset();
  }
  // The new text is the part before the selection, the typed text and the part after it. Typing
  // "ipp" over {1, 3} in "hello" gives "hippo" with the caret at 1 + 3 = 4.
  auto edited = NSMutableAttributedString::initWithString("");
  appendRuns(*edited, old, 0, selection.location);
  edited->appendStringAttributes(typed, typing);
  appendRuns(*edited, old, selection.end(), old.length());
  attributedText_ = std::move(edited);
  invalidateIntrinsicContentSize();
  // Must follow the text assignment, because the caret is clamped against the current string and
  // one past the old end would be pulled back.
  userChangedSelection({selection.location + NSUnicodeUTF16Length(typed), 0});
  if (auto delegate = delegate_.lock()) delegate->textViewDidChange(*this);
  return true;
}

// ---- Touches

bool UITextView::isTracked(const UITouchList& touches) const {
  // A true result also means the touch is alive, held by the list, so callers can lock the weak
  // pointer without testing it.
  if (!tracking_) return false;
  auto tracked = tracking_->touch.lock();
  return tracked && std::find(touches.begin(), touches.end(), tracked) != touches.end();
}

void UITextView::stopTracking() {
  tracking_.reset();
  if (longPressTimer_) {
    longPressTimer_->invalidate();
    longPressTimer_.reset();
  }
}

void UITextView::touchesBeganWithEvent(const UITouchList& touches, const UIEvent& event) {
  // A finger the window forgot without ending it must not block the next one.
  if (tracking_ && tracking_->touch.expired()) stopTracking();
  if (!takesUserActions() || touches.empty() || tracking_) {
    UIView::touchesBeganWithEvent(touches, event);
    return;
  }
  const auto& touch = touches.front();
  CGPoint point = touch->locationInView(this);
  tracking_ = TouchTracking{touch, point, closestPositionToPoint(point)};
  // The view holds the timer and the timer holds the block, so a strong pointer here would keep
  // the view alive for as long as the timer keeps its block.
  std::weak_ptr<UITextView> weak = weakSelf<UITextView>();
  longPressTimer_ = NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(
      kLongPressDuration, false, [weak](NSTimer&) {
        if (auto self = weak.lock()) self->longPressFired();
      });
}

void UITextView::longPressFired() {
  longPressTimer_.reset();
  if (!tracking_ || tracking_->dragging || !takesUserActions()) return;
  // Marks the touch as used: lifting the finger no longer counts as a tap, and later movement no
  // longer starts a drag.
  tracking_->longPressed = true;
  CGPoint point = tracking_->start;
  auto index = characterIndexAtPoint(point);
  userChangedSelection(index ? textLayout().wordRangeAtIndex(*index)
                             : NSRange{closestPositionToPoint(point), 0});
}

void UITextView::touchesMovedWithEvent(const UITouchList& touches, const UIEvent& event) {
  if (!isTracked(touches)) {
    UIView::touchesMovedWithEvent(touches, event);
    return;
  }
  if (!takesUserActions()) return;
  auto& tracking = *tracking_;
  CGPoint point = tracking.touch.lock()->locationInView(this);
  // The distance must exceed the threshold of 10: a move of (6, 8) is exactly 10 and is not a drag
  // yet, while (7, 8) is about 10.6. Once dragging, moving back closer does not end it.
  if (!tracking.dragging && !tracking.longPressed &&
      std::hypot(point.x - tracking.start.x, point.y - tracking.start.y) > kDragThreshold) {
    tracking.dragging = true;
    if (longPressTimer_) {
      longPressTimer_->invalidate();
      longPressTimer_.reset();
    }
  }
  if (!tracking.dragging) return;
  // The anchor stays put while the other end follows the finger; anchor 7 and position 3 give {3,
  // 4}. Nothing may use the tracking reference after this call, since a delegate can end tracking
  // and destroy it.
  userChangedSelection(rangeBetween(tracking.anchor, closestPositionToPoint(point)));
}

void UITextView::touchesEndedWithEvent(const UITouchList& touches, const UIEvent& event) {
  if (!isTracked(touches)) {
    UIView::touchesEndedWithEvent(touches, event);
    return;
  }
  // Copied because stopTracking destroys the original. Tracking ends before the check below, so
  // the long press timer is cancelled even when the view no longer takes user actions.
  TouchTracking tracking = *tracking_;
  CGPoint point = tracking.touch.lock()->locationInView(this);
  stopTracking();
  if (!takesUserActions()) return;
  if (tracking.dragging) {
    userChangedSelection(rangeBetween(tracking.anchor, closestPositionToPoint(point)));
  } else if (!tracking.longPressed) {
    userTappedAtPoint(point);
  }
}

void UITextView::touchesCancelledWithEvent(const UITouchList& touches, const UIEvent& event) {
  if (!isTracked(touches)) {
    UIView::touchesCancelledWithEvent(touches, event);
    return;
  }
  // A selection already reached by dragging or a long press stays; nothing is rolled back.
  stopTracking();
}

bool UITextView::defaultIsAccessibilityElement() const {
  return attributedText_ && attributedText_->length() > 0;
}

std::optional<std::string> UITextView::defaultAccessibilityLabel() const {
  if (!defaultIsAccessibilityElement()) return std::nullopt;
  return attributedText_->string();
}

uint64_t UITextView::defaultAccessibilityTraits() const {
  bool links = false;
  if (attributedText_) {
    // One linked run is enough to add the link trait for the whole view.
    for (const auto& run : attributedText_->runs())
      links = links || run.attributes.link.has_value();
  }
  return UIAccessibilityTraitStaticText | (links ? UIAccessibilityTraitLink : 0);
}
