/*
 * Runs a place search screen: a text field above a table that lists recent places while the field
 * is blank and suggestions once there is text. Each edit raises a generation number, and an edit
 * with text also asks the places client; an answer counts only while its number is still the
 * latest. The table reads its rows from a source object that the controller refills and reloads in
 * one step. Picking a row, cancelling or a search error sets finished_, after which edits, answers
 * and taps do nothing, so the delegate hears at most one outcome.
 */
#include "sdk/places/NVXAutocompleteViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIAccessibility.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationItem.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXDeveloperLog.h"
#include "sdk/places/NVXPlaceCategoryIcons.h"
#include "sdk/places/NVXPlaceTableViewCell.h"
#include "sdk/places/NVXPlacesClient.h"
#include "sdk/places/NVXPlacesResources.h"
#include "sdk/places/NVXRecentPlaces.h"
#include "sdk/places/NVXSearchHighlight.h"

namespace {

constexpr double kFieldMargin = 16;
constexpr double kFieldHeight = 36;
constexpr double kFieldSpacing = 8;
constexpr double kFieldCornerRadius = 10;
constexpr double kRecentHeaderHeight = 40;
constexpr double kNoResultsTop = 48;
constexpr double kNoResultsImageWidth = 150;
constexpr double kNoResultsImageHeight = 100;

// A faint box on the screen's background, and a heading fainter than the rows' names, in
// either appearance.
const UIColor kFieldBackground =
    UIColor::colorWithLightDark({0.93, 0.93, 0.94, 1}, {0.11, 0.11, 0.12, 1});
const UIColor kHeadingColor =
    UIColor::colorWithLightDark({0.43, 0.43, 0.45, 1}, {0.55, 0.55, 0.58, 1});

// True for empty text as well, since all_of holds for an empty range. A cleared field and one with
// only spaces therefore both lead back to the recent places.
bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
}

}  // namespace

// The table's rows: the controller's current suggestions, their names with the text they were
// found for in bold.
class NVXAutocompleteResultsSource final : public UITableViewDataSource,
                                           public UITableViewDelegate {
 public:
  explicit NVXAutocompleteResultsSource(NVXAutocompleteViewController& controller)
      : controller_(controller) {}

  // Replaced by showResults just before it reloads the table, so that the row count and the cells
  // come from the same list.
  NVXPlaceList places;
  // What the shown places were found for; empty for the recent places.
  std::string query;

  int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t) override {
    return static_cast<int64_t>(places.size());
  }

  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(
      UITableView& tableView, const NSIndexPath& indexPath) override {
    // The cast gives nullptr both when no cell is waiting for reuse and when the waiting one has
    // another class; a new cell is made in either case.
    auto cell = std::dynamic_pointer_cast<NVXPlaceTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(
            NVXAutocompleteViewController::kCellReuseIdentifier));
    if (!cell) {
      cell = NVXPlaceTableViewCell::initWithReuseIdentifier(
          NVXAutocompleteViewController::kCellReuseIdentifier);
      // Half the badge's size as the radius makes it a circle. It is set once here because reused
      // cells keep it.
      cell->iconBadge()->setCornerRadius(NVXPlaceTableViewCell::kBadgeSize / 2);
    }
    auto row = static_cast<std::size_t>(indexPath.row());
    // A row past the end of the list still gets a cell, only without new content, instead of
    // reading outside the list.
    if (row < places.size()) {
      const auto& place = places[row];
      auto name = cell->primaryTextLabel();
      // Recent places were not found by a text, so there is nothing to make bold in their names.
      if (query.empty()) {
        name->setText(place->name());
      } else {
        name->setAttributedText(NVXHighlightedName(place->name(), query, name->font()));
      }
      // Set even when there is no address, or a reused cell would go on showing the one from its
      // earlier row.
      cell->secondaryTextLabel()->setText(place->formattedAddress().value_or(""));
      std::string category = NVXPlaceIconCategoryForPlace(place);
      cell->typeIcon()->setImage(NVXPlaceCategoryGlyph(category));
      cell->iconBadge()->setBackgroundColor(NVXPlaceCategoryBadgeColor(category));
      cell->setNeedsLayout();
    }
    return cell;
  }

  std::optional<double> tableViewHeightForRowAtIndexPath(UITableView&,
                                                         const NSIndexPath&) override {
    return NVXPlaceTableViewCell::kRowHeight;
  }

  void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override {
    controller_.didSelectRow(indexPath.row());
  }

 private:
  // The controller owns this source and outlives it.
  NVXAutocompleteViewController& controller_;
};

// The source needs a reference to the controller, so the controller is constructed first and the
// source made straight after. Later code uses source_ without a null check and relies on this.
std::shared_ptr<NVXAutocompleteViewController> NVXAutocompleteViewController::initForPlacePicker() {
  std::shared_ptr<NVXAutocompleteViewController> controller(new NVXAutocompleteViewController());
  controller->source_ = std::make_shared<NVXAutocompleteResultsSource>(*controller);
  controller->recentPlaces_ = NVXRecentPlaces::sharedRecentPlaces();
  auto resources = NVXPlacesResources::sharedResources();
  auto cancel = UIBarButtonItem::initWithTitleTargetAction(
      resources->stringForID(NVXPlacesStringCancel), controller,
      &NVXAutocompleteViewController::cancelTapped);
  cancel->setAccessibilityIdentifier(kCancelAccessibilityIdentifier);
  controller->navigationItem()->setLeftBarButtonItem(cancel);
  return controller;
}

NVXAutocompleteViewController::~NVXAutocompleteViewController() {
  // The table may outlive the controller in a test's hands; it must not reach a gone source.
  if (resultsTable_) {
    resultsTable_->setDataSource(std::weak_ptr<UITableViewDataSource>());
    resultsTable_->setDelegate(std::weak_ptr<UITableViewDelegate>());
  }
}

void NVXAutocompleteViewController::setRecentPlaces(std::shared_ptr<NVXRecentPlaces> recentPlaces) {
  recentPlaces_ = std::move(recentPlaces);
  // While suggestions are showing, the new store is only remembered; its places appear the next
  // time the field is blank.
  if (isViewLoaded() && showsRecentPlaces_) showRecentPlaces();
}

const NVXPlaceList& NVXAutocompleteViewController::results() const {
  // Can be read before the view is loaded, because the source exists from creation and starts with
  // an empty list.
  return source_->places;
}

std::shared_ptr<UITextField> NVXAutocompleteViewController::searchField() {
  // The controls are made in loadView, so loading first keeps this from returning nullptr.
  loadViewIfNeeded();
  return searchField_;
}

std::shared_ptr<UITableView> NVXAutocompleteViewController::resultsTable() {
  loadViewIfNeeded();
  return resultsTable_;
}

std::shared_ptr<UILabel> NVXAutocompleteViewController::noResultsLabel() {
  loadViewIfNeeded();
  return noResultsLabel_;
}

// Builds the whole view tree with provisional frames, 390 points wide; viewWillLayoutSubviews sets
// the real ones for the field, the table and the no-results views. The recent header is built here
// once and kept, as it is put on the table and taken off again while the user types.
void NVXAutocompleteViewController::loadView() {
  auto resources = NVXPlacesResources::sharedResources();
  auto root = UIView::initWithFrame(CGRectMake(0, 0, 390, 844));
  root->setBackgroundColor(UIColor::systemBackgroundColor());

  searchField_ = UITextField::init();
  searchField_->setPlaceholder(resources->stringForID(NVXPlacesStringSearchPlaceholder));
  searchField_->setBackgroundColor(kFieldBackground);
  searchField_->setCornerRadius(kFieldCornerRadius);
  searchField_->setLeftView(
      UIImageView::initWithImage(UIImage::systemImageNamed("magnifyingglass")));
  searchField_->setLeftViewMode(UITextFieldViewModeAlways);
  searchField_->setClearButtonMode(UITextFieldViewModeWhileEditing);
  searchField_->setReturnKeyType(UIReturnKeySearch);
  searchField_->setAccessibilityIdentifier(kSearchFieldAccessibilityIdentifier);
  searchField_->setAccessibilityLabel(
      resources->stringForID(NVXPlacesStringSearchFieldAccessibilityLabel));
  searchField_->setAccessibilityTraits(UIAccessibilityTraitSearchField);
  searchField_->addTargetActionForControlEvents(selfPtr<NVXAutocompleteViewController>(),
                                                &NVXAutocompleteViewController::queryChanged,
                                                UIControlEventEditingChanged);
  root->addSubview(searchField_);

  resultsTable_ =
      UITableView::initWithFrameStyle(CGRectMake(0, 0, 390, 600), UITableViewStylePlain);
  resultsTable_->setRowHeight(NVXPlaceTableViewCell::kRowHeight);
  resultsTable_->setAccessibilityIdentifier(kResultsTableAccessibilityIdentifier);
  resultsTable_->setDataSource(source_);
  resultsTable_->setDelegate(source_);
  root->addSubview(resultsTable_);
  recentHeader_ = makeRecentHeader();

  noResultsImage_ = UIImageView::initWithImage(resources->imageNamed("sad_cloud"));
  noResultsImage_->setHidden(true);
  root->addSubview(noResultsImage_);
  noResultsLabel_ = UILabel::init();
  noResultsLabel_->setText(resources->stringForID(NVXPlacesStringNoResults));
  noResultsLabel_->setTextAlignment(NSTextAlignmentCenter);
  noResultsLabel_->setTextColor(UIColor::grayColor());
  noResultsLabel_->setAccessibilityIdentifier(kNoResultsAccessibilityIdentifier);
  noResultsLabel_->setHidden(true);
  root->addSubview(noResultsLabel_);

  setView(root);
  // Comes last because it fills the table and sets the visibility of both no-results views, all of
  // which must exist by then.
  showRecentPlaces();
}

// "Recent" on the left, "Clear" on the right, above the recent places.
std::shared_ptr<UIView> NVXAutocompleteViewController::makeRecentHeader() {
  auto resources = NVXPlacesResources::sharedResources();
  auto header = UIView::initWithFrame(CGRectMake(0, 0, 390, kRecentHeaderHeight));
  header->setAccessibilityIdentifier(kRecentHeaderAccessibilityIdentifier);
  header->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  auto heading = UILabel::init();
  heading->setText(resources->stringForID(NVXPlacesStringRecent));
  heading->setFont(UIFont::boldSystemFontOfSize(15));
  heading->setTextColor(kHeadingColor);
  heading->setAccessibilityTraits(UIAccessibilityTraitHeader | UIAccessibilityTraitStaticText);
  CGSize size = heading->intrinsicContentSize();
  // The width is 390 - 32 - 80 = 278, so the heading ends at 294 and leaves the right side to the
  // button.
  heading->setFrame(CGRectMake(kFieldMargin, std::round((kRecentHeaderHeight - size.height) / 2),
                               std::max(0.0, 390 - 2 * kFieldMargin - 80), size.height));
  heading->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  header->addSubview(heading);
  auto clear = UIButton::buttonWithType(UIButtonTypeSystem);
  clear->setTitleForState(resources->stringForID(NVXPlacesStringClear), UIControlStateNormal);
  clear->setAccessibilityLabel(resources->stringForID(NVXPlacesStringClearRecentPlaces));
  clear->setAccessibilityIdentifier(kClearRecentAccessibilityIdentifier);
  clear->addTargetActionForControlEvents(selfPtr<NVXAutocompleteViewController>(),
                                         &NVXAutocompleteViewController::clearRecentTapped,
                                         UIControlEventTouchUpInside);
  CGSize button = clear->intrinsicContentSize();
  clear->setFrame(CGRectMake(390 - kFieldMargin - button.width,
                             std::round((kRecentHeaderHeight - button.height) / 2), button.width,
                             button.height));
  // The flexible left margin keeps the button at its distance from the right edge when the table
  // widens the header.
  clear->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
  header->addSubview(clear);
  return header;
}

void NVXAutocompleteViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  if (!delegate()) NVXViewControllerLogMissingDelegate(*this);
}

void NVXAutocompleteViewController::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  // The keyboard must not come up again on a screen that has already given its outcome.
  if (!finished_) searchField_->becomeFirstResponder();
}

void NVXAutocompleteViewController::viewWillLayoutSubviews() {
  UIViewController::viewWillLayoutSubviews();
  CGRect bounds = view()->bounds();
  // Everything below is stacked from this value. With a top guide of 100 the field runs from 108
  // to 144, the table starts at 152, the image runs from 200 to 300 and the label starts at 308.
  // Widths and heights are held at zero or more for very small bounds.
  double top = topLayoutGuide()->length() + kFieldSpacing;
  double width = bounds.size.width;
  searchField_->setFrame(
      CGRectMake(kFieldMargin, top, std::max(0.0, width - 2 * kFieldMargin), kFieldHeight));
  double tableTop = top + kFieldHeight + kFieldSpacing;
  resultsTable_->setFrame(
      CGRectMake(0, tableTop, width, std::max(0.0, bounds.size.height - tableTop)));
  double imageTop = tableTop + kNoResultsTop;
  noResultsImage_->setFrame(CGRectMake(std::round((width - kNoResultsImageWidth) / 2), imageTop,
                                       kNoResultsImageWidth, kNoResultsImageHeight));
  double lineHeight = noResultsLabel_->font().lineHeight();
  noResultsLabel_->setFrame(CGRectMake(kFieldMargin,
                                       imageTop + kNoResultsImageHeight + kFieldSpacing,
                                       std::max(0.0, width - 2 * kFieldMargin), lineHeight));
}

void NVXAutocompleteViewController::queryChanged() {
  if (finished_) return;
  // Raised before the blank check, so that clearing the field also makes a pending answer stale.
  // Typing "ca" and then "caf" gives 1 and 2, and the answer for 1 is dropped even if it comes
  // last.
  uint64_t generation = ++generation_;
  std::string query = searchField_->text();
  if (isBlank(query)) {
    showRecentPlaces();
    return;
  }
  // The recent places go at the first letter: what shows next answers the text.
  if (showsRecentPlaces_) {
    showsRecentPlaces_ = false;
    resultsTable_->setTableHeaderView(nullptr);
    // Empties the table without the no-results message, since the search has not been answered
    // yet. Later letters skip this step and leave the previous suggestions in place until the new
    // answer comes.
    showResults({}, false);
  }
  // A weak reference, so that a slow search does not keep a dismissed screen alive. The generation
  // and the text are captured by value because both may have changed when the answer comes.
  std::weak_ptr<NVXAutocompleteViewController> weakSelf = selfPtr<NVXAutocompleteViewController>();
  placesClient()->autocompleteQueryBoundsCallback(
      query, bounds_, [weakSelf, generation, query](auto places, auto error) {
        if (auto self = weakSelf.lock())
          self->didReceiveAnswer(generation, query, std::move(places), std::move(error));
      });
}

std::shared_ptr<NVXPlacesClient> NVXAutocompleteViewController::placesClient() const {
  // The shared client is looked up at each search, so a client set later is used from the next
  // edit on.
  return placesClient_ ? placesClient_ : NVXPlacesClient::sharedClient();
}

void NVXAutocompleteViewController::showRecentPlaces() {
  // Having no store is treated like an empty one: no rows, and no header either, as there would be
  // nothing to clear.
  NVXPlaceList recent = recentPlaces_ ? recentPlaces_->places() : NVXPlaceList{};
  showsRecentPlaces_ = true;
  // An old query left here would make parts of the recent names bold.
  source_->query.clear();
  resultsTable_->setTableHeaderView(recent.empty() ? nullptr : recentHeader_);
  showResults(std::move(recent), false);
}

void NVXAutocompleteViewController::clearRecentTapped() {
  // The header goes away with the first letter, but a tap already under way could still arrive; it
  // must not erase the store or replace the suggestions.
  if (finished_ || !showsRecentPlaces_) return;
  if (recentPlaces_) recentPlaces_->removeAllPlaces();
  showRecentPlaces();
}

void NVXAutocompleteViewController::didReceiveAnswer(uint64_t generation, const std::string& query,
                                                     std::shared_ptr<NVXPlaceList> places,
                                                     std::shared_ptr<const NSError> error) {
  // A late answer for text the user has since changed.
  if (finished_ || generation != generation_) return;
  if (error) {
    // Set before the delegate is called, so that anything the delegate triggers on this controller
    // finds it finished. The rows on screen stay as they were.
    finished_ = true;
    if (auto delegate = delegateForFinishing())
      delegate->viewControllerDidFailAutocompleteWithError(*this, std::move(error));
    return;
  }
  NVXPlaceList shown = places ? *places : NVXPlaceList{};
  // The rows dereference each place, so null entries have to go. Doing it before the emptiness
  // test means that a list of nothing but nulls shows the no-results message.
  std::erase(shown, nullptr);
  bool empty = shown.empty();
  showsRecentPlaces_ = false;
  source_->query = query;
  resultsTable_->setTableHeaderView(nullptr);
  showResults(std::move(shown), empty);
}

// The one place where the rows change. The flag is separate from the list because an empty table
// is also normal before an answer and when there are no recent places.
void NVXAutocompleteViewController::showResults(NVXPlaceList places, bool showNoResults) {
  source_->places = std::move(places);
  resultsTable_->reloadData();
  noResultsLabel_->setHidden(!showNoResults);
  // When the picture could not be loaded its view stays hidden and the label appears alone.
  noResultsImage_->setHidden(!showNoResults || !noResultsImage_->image());
}

void NVXAutocompleteViewController::cancelTapped() {
  if (finished_) return;
  finished_ = true;
  if (auto delegate = delegateForFinishing()) delegate->wasCancelled(*this);
}

void NVXAutocompleteViewController::didSelectRow(int64_t row) {
  // The row is checked against the present list, which may have been replaced since the table drew
  // the tapped row.
  if (finished_ || row < 0 || row >= static_cast<int64_t>(source_->places.size())) return;
  finished_ = true;
  selectedIndex_ = row;
  // A reference of its own keeps the place alive through the delegate call, whatever happens to
  // the list meanwhile.
  auto place = source_->places[static_cast<std::size_t>(row)];
  // Remembered before the delegate is told, and also when there is no delegate, so the choice is
  // in the recent places by the time the screen's owner reacts.
  if (recentPlaces_) recentPlaces_->addPlace(place);
  if (auto delegate = delegateForFinishing())
    delegate->viewControllerDidAutocompleteWithPlace(*this, std::move(place));
}

std::shared_ptr<NVXAutocompleteViewControllerDelegate>
NVXAutocompleteViewController::delegateForFinishing() {
  // The returned strong reference keeps the delegate alive during the call that follows. With no
  // delegate the outcome is only logged, and the controller stays finished.
  auto delegate = this->delegate();
  if (!delegate) NVXViewControllerLogMissingDelegate(*this);
  return delegate;
}
