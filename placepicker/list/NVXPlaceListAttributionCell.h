#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSAttributedString.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextView.h"

class NVXPlaceListOverlayTestAccess;

// The list row that credits the sources of the listed places. Its links open; its text cannot
// stay selected. The text view keeps the row's initial height (it resizes in width only), and
// the list takes the row's height from the row itself.
class NVXPlaceListAttributionCell final : public UITableViewCell, public UITextViewDelegate {
 public:
  static std::shared_ptr<NVXPlaceListAttributionCell> initWithReuseIdentifier(
      std::string reuseIdentifier);

  // The text shown, or nothing; the row's accessibility label is its plain text.
  const std::shared_ptr<NSAttributedString>& attributions() const { return attributions_; }
  void setAttributions(std::shared_ptr<NSAttributedString> attributions);

  // UITextViewDelegate: links follow the platform's own handling.
  bool textViewShouldInteractWithURLInRange(UITextView& textView, const std::string& url,
                                            NSRange range) override;
  // Collapses any selection the user makes, at once.
  void textViewDidChangeSelection(UITextView& textView) override;

 private:
  friend class NVXPlaceListOverlayTestAccess;
  NVXPlaceListAttributionCell() = default;

  std::shared_ptr<UITextView> textView_;
  std::shared_ptr<NSAttributedString> attributions_;
};
