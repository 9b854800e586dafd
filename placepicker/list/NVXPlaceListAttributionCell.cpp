/*
 * Shows attribution text in a table row through a read-only text view whose links stay active. The
 * cell is the text view's delegate, so it answers the link question and undoes selections itself.
 * Setting new text updates the visible text and the accessibility label together.
 */
#include "placepicker/list/NVXPlaceListAttributionCell.h"

std::shared_ptr<NVXPlaceListAttributionCell> NVXPlaceListAttributionCell::initWithReuseIdentifier(
    std::string reuseIdentifier) {
  std::shared_ptr<NVXPlaceListAttributionCell> cell(new NVXPlaceListAttributionCell());
  // Has to come first: the text view takes its frame from the cell's bounds and is added to its
  // content view.
  cell->initWithStyleReuseIdentifierSteps(UITableViewCellStyleDefault, std::move(reuseIdentifier));

  cell->textView_ = UITextView::initWithFrame(cell->bounds());
  // Width only: the text view keeps the row's initial height, which is the row's height.
  cell->textView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  cell->textView_->setAttributedText(nullptr);
  cell->textView_->setUserInteractionEnabled(true);
  // UITextView follows links only while it is not editable, so this line matters for more than
  // protecting the text.
  cell->textView_->setEditable(false);
  cell->textView_->setDelegate(std::static_pointer_cast<UITextViewDelegate>(cell));
  cell->contentView()->addSubview(cell->textView_);
  return cell;
}

void NVXPlaceListAttributionCell::setAttributions(
    std::shared_ptr<NSAttributedString> attributions) {
  attributions_ = std::move(attributions);
  textView_->setAttributedText(attributions_);
  // Null clears the label as well, so a reused row does not go on announcing its earlier credits.
  setAccessibilityLabel(attributions_ ? std::optional<std::string>(attributions_->string())
                                      : std::nullopt);
}

bool NVXPlaceListAttributionCell::textViewShouldInteractWithURLInRange(UITextView&,
                                                                       const std::string&,
                                                                       NSRange) {
  return true;
}

// Selection is undone afterwards and not switched off, because a UITextView that is not selectable
// stops responding to links too.
void NVXPlaceListAttributionCell::textViewDidChangeSelection(UITextView&) {
  // A credit line is not for copying; leave no selection behind.
  textView_->setSelectedRange(NSMakeRange(0, 0));
}
