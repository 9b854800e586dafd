#include <algorithm>
#include <string>
#include <unordered_set>

#include "placepicker/list/NVXPlaceListOverlayViewController.h"
#include "placepicker/resources/NVXPlaceIconHelper.h"
#include "placepicker/resources/NVXPlacePickerColors.h"
#include "placepicker/resources/NVXPlacePickerResources.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIFont.h"

// The list's content: which sections and rows exist, what each row shows, how tall it is and
// what a tap on it reports.

namespace {

const std::string& emptyString() {
  static const std::string empty;
  return empty;
}

const std::string& nameOf(const std::shared_ptr<NVXPlace>& place) {
  return place ? place->name() : emptyString();
}

const std::string& addressOf(const std::shared_ptr<NVXPlace>& place) {
  return place && place->formattedAddress() ? *place->formattedAddress() : emptyString();
}

}  // namespace

// ---- The fixed rows

void NVXPlaceListOverlayViewController::makeFixedRows() {
  updatingFocusedPlaceCell_ =
      UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyleDefault, "updatingCell");
  auto label = updatingFocusedPlaceCell_->textLabel();
  label->setText(
      NVXPlacePickerResources::sharedResources()->stringForID(NVXPlacePickerStringUpdatingPlaces));
  updatingFocusedPlaceCell_->setBackgroundColor(NVXPlacePickerColors::blueBackgroundColor());
  label->setTextColor(UIColor::whiteColor());

  activityIndicatorCell_ = UITableViewCell::initWithStyleReuseIdentifier(
      UITableViewCellStyleDefault, "activityIndicatorCell");
  auto content = activityIndicatorCell_->contentView();
  auto indicator =
      UIActivityIndicatorView::initWithActivityIndicatorStyle(UIActivityIndicatorViewStyleGray);
  indicator->setFrame(content->bounds());
  indicator->startAnimating();
  // Centred in the row whatever height the row gets.
  indicator->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                 UIViewAutoresizingFlexibleHeight);
  content->addSubview(indicator);
}

// ---- Places, focus and attributions

void NVXPlaceListOverlayViewController::showSearching() {
  places_.reset();
  focusedPlaceResult_.reset();
  updateAttributions();
  reloadRows();
}

void NVXPlaceListOverlayViewController::showResults(
    PlaceList places, std::shared_ptr<NVXPlacePickerResult> focusedPlaceResult) {
  places_ = std::move(places);
  focusedPlaceResult_ = std::move(focusedPlaceResult);
  updateAttributions();
  reloadRows();
  setShowsRetryableErrorScreen(false);
}

void NVXPlaceListOverlayViewController::setPlaces(std::optional<PlaceList> places) {
  places_ = std::move(places);
  updateAttributions();
  reloadRows();
}

void NVXPlaceListOverlayViewController::setFocusedPlaceResult(
    std::shared_ptr<NVXPlacePickerResult> focusedPlaceResult) {
  focusedPlaceResult_ = std::move(focusedPlaceResult);
  reloadRows();
}

void NVXPlaceListOverlayViewController::reloadRows() {
  updateDisplayedPlaces();
  resultListView_->reloadData();
}

void NVXPlaceListOverlayViewController::updateDisplayedPlaces() {
  if (!places_) {
    displayedPlaces_.reset();
    return;
  }
  displayedPlaces_ = *places_;
  auto focusedPlace = focusedPlaceResult_ ? focusedPlaceResult_->place() : nullptr;
  if (!focusedPlace) return;
  // Only the first place with the focused identifier is the focused one; others stay listed.
  const std::string& key = focusedPlace->placeID();
  auto found = std::find_if(
      displayedPlaces_->begin(), displayedPlaces_->end(),
      [&key](const std::shared_ptr<NVXPlace>& place) { return place && place->placeID() == key; });
  if (found != displayedPlaces_->end()) displayedPlaces_->erase(found);
}

void NVXPlaceListOverlayViewController::updateAttributions() {
  attributions_.reset();
  if (!places_) return;
  // Each distinct string once, in the order it first occurs.
  std::vector<std::string> distinct;
  std::unordered_set<std::string> seen;
  for (const auto& place : *places_) {
    if (!place) continue;
    for (const std::string& attribution : place->htmlAttributions()) {
      if (seen.insert(attribution).second) distinct.push_back(attribution);
    }
  }
  if (distinct.empty()) return;
  auto converted = NVXConvertHTMLArrayToAttributedString(distinct);
  if (!converted) return;
  auto text = NSMutableAttributedString::initWithAttributedString(*converted);
  // One size for the whole credit line; links and other attributes stay.
  NSTextAttributes attributes;
  attributes.font = UIFont::systemFontOfSize(kAttributionFontSize);
  text->addAttributesRange(attributes, NSMakeRange(0, text->length()));
  attributions_ = std::move(text);
}

// ---- Sections and rows

int64_t NVXPlaceListOverlayViewController::numberOfSectionsInTableView(UITableView&) {
  return attributions_ ? 3 : 2;
}

int64_t NVXPlaceListOverlayViewController::tableViewNumberOfRowsInSection(UITableView&,
                                                                          int64_t section) {
  switch (section) {
    case kFocusSection:
      return 1;
    case kResultsSection:
      if (hasDisplayedPlaces()) return static_cast<int64_t>(displayedPlaces_->size());
      // The activity row while nothing is known; no row when the only place is the focused one.
      return !places_ || places_->empty() ? 1 : 0;
    case kAttributionSection:
      return attributions_ ? 1 : 0;
    default:
      return 0;
  }
}

std::shared_ptr<UITableViewCell> NVXPlaceListOverlayViewController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  // One identifier per position: a row view is only ever reused where it was shown.
  std::string identifier = NSStringWithFormat("%@", indexPath);
  switch (indexPath.section()) {
    case kFocusSection:
      if (!focusedPlaceResult_) return updatingFocusedPlaceCell_;
      return focusedPlaceCell(tableView, identifier);
    case kResultsSection: {
      if (!hasDisplayedPlaces()) return activityIndicatorCell_;
      int64_t row = indexPath.row();
      if (row < 0 || row >= static_cast<int64_t>(displayedPlaces_->size())) return nullptr;
      return placeCell(tableView, identifier, (*displayedPlaces_)[static_cast<std::size_t>(row)]);
    }
    case kAttributionSection: {
      auto cell = attributionsCellForTableViewIdentifier(tableView, identifier);
      cell->setAttributions(attributions_);
      return cell;
    }
    default:
      return nullptr;
  }
}

std::shared_ptr<UITableViewCell> NVXPlaceListOverlayViewController::focusedPlaceCell(
    UITableView& tableView, const std::string& identifier) {
  auto cell = tableViewCellForTableViewIdentifier(tableView, identifier);
  const auto& place = focusedPlaceResult_->place();
  const std::string& address = addressOf(place);
  if (!address.empty()) {
    cell->primaryTextLabel()->setText(nameOf(place));
    cell->secondaryTextLabel()->setText(address);
  } else {
    cell->primaryTextLabel()->setText(NVXPlacePickerResources::sharedResources()->stringForID(
        NVXPlacePickerStringSelectThisLocation));
    cell->secondaryTextLabel()->setText(nameOf(place));
  }
  cell->typeIcon()->setImage(NVXWhiteIconForPlace(place));
  cell->setBackgroundColor(NVXPlacePickerColors::blueBackgroundColor());
  cell->primaryTextLabel()->setTextColor(UIColor::whiteColor());
  cell->secondaryTextLabel()->setTextColor(UIColor::whiteColor());
  return cell;
}

std::shared_ptr<UITableViewCell> NVXPlaceListOverlayViewController::placeCell(
    UITableView& tableView, const std::string& identifier, const std::shared_ptr<NVXPlace>& place) {
  auto cell = tableViewCellForTableViewIdentifier(tableView, identifier);
  cell->primaryTextLabel()->setText(nameOf(place));
  cell->secondaryTextLabel()->setText(addressOf(place));
  cell->typeIcon()->setImage(NVXWhiteIconForPlace(place));
  // The row's own colours, which follow the appearance as its background does.
  cell->setBackgroundColor(NVXPlacePickerColors::listBackgroundColor());
  cell->primaryTextLabel()->setTextColor(NVXPlacePickerColors::placeNameColor());
  cell->secondaryTextLabel()->setTextColor(NVXPlacePickerColors::placeAddressColor());
  return cell;
}

std::shared_ptr<NVXPlaceTableViewCell>
NVXPlaceListOverlayViewController::tableViewCellForTableViewIdentifier(
    UITableView& tableView, const std::string& identifier) {
  if (auto reused = std::dynamic_pointer_cast<NVXPlaceTableViewCell>(
          tableView.dequeueReusableCellWithIdentifier(identifier))) {
    return reused;
  }
  auto cell = NVXPlaceTableViewCell::initWithReuseIdentifier(identifier);
  cell->typeIcon()->setImage(NVXWhiteIconForPlace(nullptr));
  return cell;
}

std::shared_ptr<NVXPlaceListAttributionCell>
NVXPlaceListOverlayViewController::attributionsCellForTableViewIdentifier(
    UITableView& tableView, const std::string& identifier) {
  if (auto reused = std::dynamic_pointer_cast<NVXPlaceListAttributionCell>(
          tableView.dequeueReusableCellWithIdentifier(identifier))) {
    return reused;
  }
  return NVXPlaceListAttributionCell::initWithReuseIdentifier(identifier);
}

// ---- Heights, display and taps

std::optional<double> NVXPlaceListOverlayViewController::tableViewHeightForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  switch (indexPath.section()) {
    case kResultsSection:
      if (places_) return kRowHeight;
      // The activity row fills what the header and the first row leave of the root view.
      return std::max(rootBounds().size.height - headerHeight_ - kRowHeight, 0.0);
    case kAttributionSection: {
      // As tall as the row view is; nothing in the list resizes it.
      auto cell = tableViewCellForRowAtIndexPath(tableView, indexPath);
      if (!cell) return std::nullopt;
      return cell->bounds().size.height;
    }
    default:
      return kRowHeight;
  }
}

void NVXPlaceListOverlayViewController::tableViewWillDisplayCellForRowAtIndexPath(
    UITableView&, UITableViewCell& cell, const NSIndexPath&) {
  // Rows highlight only while there is a focused place to pick; taps report either way.
  cell.setSelectionStyle(focusedPlaceResult_ ? UITableViewCellSelectionStyleDefault
                                             : UITableViewCellSelectionStyleNone);
}

void NVXPlaceListOverlayViewController::tableViewDidSelectRowAtIndexPath(
    UITableView&, const NSIndexPath& indexPath) {
  // The row stays selected until the overlay leaves the screen.
  switch (indexPath.section()) {
    case kFocusSection:
      if (focusedPlaceResult_) reportPick(focusedPlaceResult_);
      return;
    case kResultsSection: {
      int64_t row = indexPath.row();
      if (!hasDisplayedPlaces() || row < 0 ||
          row >= static_cast<int64_t>(displayedPlaces_->size())) {
        return;  // the activity row
      }
      auto result = NVXPlacePickerResult::init();
      result->setPlace((*displayedPlaces_)[static_cast<std::size_t>(row)]);
      result->setPlaceFrom(NVXPlacePickerResultSourceListOrMarker);
      // The position among the listed places, which do not include the focused one.
      result->setPlaceIndex(row);
      reportPick(result);
      return;
    }
    default:
      return;
  }
}

void NVXPlaceListOverlayViewController::reportPick(
    const std::shared_ptr<NVXPlacePickerResult>& result) {
  // A row without a place (a snap answer with no focused place, an empty entry) offers
  // nothing to pick: reporting it would end the picker with no place.
  if (!result->place()) return;
  if (auto receiver = delegate_.lock()) receiver->placeSelectorDidPickPlace(result);
}
