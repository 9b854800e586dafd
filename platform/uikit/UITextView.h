#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSAttributedString.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UITextLayout.h"
#include "platform/uikit/UIView.h"

class NSTimer;
class UITextView;

// Hears what the user does in a text view. Every operation is optional.
class UITextViewDelegate {
 public:
  virtual ~UITextViewDelegate() = default;
  // Whether a tapped link may open; the range is the link's whole extent. Default: yes.
  virtual bool textViewShouldInteractWithURLInRange(UITextView&, const std::string& url, NSRange) {
    (void)url;
    return true;
  }
  // After the user changed the selection; never after setSelectedRange.
  virtual void textViewDidChangeSelection(UITextView&) {}
  // After the user changed the text by typing.
  virtual void textViewDidChange(UITextView&) {}
};

// A view of attributed text that the user can select, follow links in and, when editable, type
// into.
//
// The text is set by UITextLayout in a container inset from the bounds by textContainerInset,
// with lineFragmentPadding on both sides of each line; `font` and `textColor` apply where a run
// sets none. sizeThatFits: and hit testing use the same layout.
//
// The delegate hears only what the user does (taps, long presses, drags, typing and the
// simulate* operations that stand for them); programmatic changes are silent, as on the
// platform. A selection change announced to the delegate is announced once: a change made from
// inside textViewDidChangeSelection: (the usual way to collapse a selection at once) takes effect
// without a second announcement, so a delegate cannot recurse. Selection changes that leave the
// range as it was are not announced.
//
// Touches: a tap on a link asks the delegate and opens the link through UIApplication; a tap
// elsewhere places the caret; holding still for kLongPressDuration selects the word under the
// finger; moving more than kDragThreshold selects from where the finger went down to where it
// is. Views that are not selectable pass their touches on and ignore the simulated actions.
class UITextView : public UIView {
 public:
  static std::shared_ptr<UITextView> init();
  static std::shared_ptr<UITextView> initWithFrame(CGRect frame);
  ~UITextView() override;

  static constexpr double kLongPressDuration = 0.5;
  static constexpr double kDragThreshold = 10;

  // Never null: setting null shows no text. A mutable string is copied, so later changes to it
  // do not reach the view. Setting the text puts the caret at its end.
  std::shared_ptr<NSAttributedString> attributedText() const { return attributedText_; }
  void setAttributedText(std::shared_ptr<NSAttributedString> text);
  // The plain text, UTF-8.
  const std::string& text() const { return attributedText_->string(); }
  // Text without attributes, shown in `font` and `textColor`.
  void setText(std::string text);
  UIFont font() const { return font_; }
  void setFont(UIFont font);
  UIColor textColor() const { return resolvedColor(textColor_); }
  void setTextColor(UIColor color) { textColor_ = color; }

  // An editable view is also selectable; a view that is not selectable is not editable.
  bool isEditable() const { return editable_; }
  void setEditable(bool editable);
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool selectable);

  // In UTF-16 units; clamped to the text and widened so it never splits a character.
  NSRange selectedRange() const { return selectedRange_; }
  void setSelectedRange(NSRange range);

  // Default top 8, left 0, bottom 8, right 0; components that are not finite count as 0.
  UIEdgeInsets textContainerInset() const { return textContainerInset_; }
  void setTextContainerInset(UIEdgeInsets inset);
  // Space before and after the text on each line; default 5. Negative or non-finite: 0.
  double lineFragmentPadding() const { return lineFragmentPadding_; }
  void setLineFragmentPadding(double padding);

  // Not owned.
  std::shared_ptr<UITextViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::weak_ptr<UITextViewDelegate>& delegate) { delegate_ = delegate; }

  // The text set at a width (a non-positive one: without wrapping) plus the insets, rounded up
  // to whole points.
  CGSize sizeThatFits(CGSize size) const override;
  // Once the view has a width, the height of its text at that width (the width is left to the
  // layout); before, the size of the unwrapped text.
  CGSize intrinsicContentSize() const override;
  void setBounds(CGRect bounds) override;

  // The layout at the current width, in the text container's coordinates: add the inset's left
  // and top to reach the view's.
  UITextLayout textLayout() const;
  // In the view's coordinates.
  std::optional<std::size_t> characterIndexAtPoint(CGPoint point) const;
  std::size_t closestPositionToPoint(CGPoint point) const;
  std::vector<CGRect> rectsForRange(NSRange range) const;

  // The user's actions without touches, going the same way as the touches do.
  // A tap at a point in the view's coordinates.
  void simulateTapAtPoint(CGPoint point);
  // A long press or drag that ends with the range selected.
  void simulateUserSelection(NSRange range);
  // Replaces the selection with the text (invalid UTF-8 becomes U+FFFD) and puts the caret
  // after it, then tells the delegate the selection and the text changed. Returns false, and
  // changes nothing, when the view is not editable or takes no user interaction.
  bool simulateTypeText(const std::string& text);

  void touchesBeganWithEvent(const UITouchList& touches, const UIEvent& event) override;
  void touchesMovedWithEvent(const UITouchList& touches, const UIEvent& event) override;
  void touchesEndedWithEvent(const UITouchList& touches, const UIEvent& event) override;
  void touchesCancelledWithEvent(const UITouchList& touches, const UIEvent& event) override;

 protected:
  UITextView();
  // Read as its plain text.
  bool defaultIsAccessibilityElement() const override;
  std::optional<std::string> defaultAccessibilityLabel() const override;
  uint64_t defaultAccessibilityTraits() const override;

 private:
  struct TouchTracking {
    std::weak_ptr<UITouch> touch;
    CGPoint start;
    std::size_t anchor = 0;
    bool dragging = false;
    bool longPressed = false;
  };

  bool takesUserActions() const;
  CGPoint containerPoint(CGPoint point) const;
  double containerWidth(double boundsWidth) const;
  NSRange clampedRange(NSRange range) const;
  std::size_t characterBoundary(std::size_t position, bool roundUp) const;
  NSRange linkRangeAround(std::size_t runIndex) const;

  void userChangedSelection(NSRange range);
  void userTappedAtPoint(CGPoint point);
  bool interactWithLinkAtIndex(std::size_t index);
  void longPressFired();
  void stopTracking();
  bool isTracked(const UITouchList& touches) const;

  std::shared_ptr<NSAttributedString> attributedText_;
  UIFont font_ = UIFont::systemFontOfSize(12);
  UIColor textColor_ = UIColor::labelColor();
  bool editable_ = true;
  bool selectable_ = true;
  NSRange selectedRange_;
  UIEdgeInsets textContainerInset_{8, 0, 8, 0};
  double lineFragmentPadding_ = 5;
  std::weak_ptr<UITextViewDelegate> delegate_;
  bool announcingSelection_ = false;

  std::optional<TouchTracking> tracking_;
  std::shared_ptr<NSTimer> longPressTimer_;
};
