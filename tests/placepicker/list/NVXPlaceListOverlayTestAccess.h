/*
 * Gives the place list tests a shared way into the overlay's private views and state, along with
 * builders for places and results, a delegate that records what it is told, and a walk over the
 * constraints of a view tree. The accessors return pointers to the overlay's own objects, so
 * changing a view through them changes the live overlay. Tests feed built places and results into
 * the overlay, then compare what it shows or reports with those same objects.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "placepicker/list/NVXPlaceListAttributionCell.h"
#include "placepicker/list/NVXPlaceListOverlayViewController.h"
#include "placepicker/list/NVXPlaceSelectorDelegate.h"
#include "placepicker/outside/Places.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/NSLayoutConstraint.h"

// Reads the overlay's private parts, so the tests need no wider public interface.
class NVXPlaceListOverlayTestAccess {
 public:
  using Overlay = NVXPlaceListOverlayViewController;

  static std::shared_ptr<UITableView> table(const Overlay& o) { return o.resultListView_; }
  static std::shared_ptr<UIView> header(const Overlay& o) { return o.headerView_; }
  static std::shared_ptr<UIView> backdrop(const Overlay& o) { return o.backgroundView_; }
  static std::shared_ptr<UIView> errorPanel(const Overlay& o) { return o.retryableErrorScreen_; }
  static std::shared_ptr<UIView> monitor(const Overlay& o) { return o.layoutConstraintMonitor_; }
  static std::shared_ptr<UITableViewCell> updatingCell(const Overlay& o) {
    return o.updatingFocusedPlaceCell_;
  }
  static std::shared_ptr<UITableViewCell> activityCell(const Overlay& o) {
    return o.activityIndicatorCell_;
  }
  static std::shared_ptr<NSAttributedString> attributions(const Overlay& o) {
    return o.attributions_;
  }
  // Returned by reference, so it stays tied to the overlay's lifetime and follows later setter
  // calls. Nothing and an empty list are different states here.
  static const std::optional<Overlay::PlaceList>& displayedPlaces(const Overlay& o) {
    return o.displayedPlaces_;
  }
  static std::shared_ptr<UITextView> textView(const NVXPlaceListAttributionCell& cell) {
    return cell.textView_;
  }
};

namespace placelist_test {

// The coordinate and the type are the same for each place, so tests can tell places apart only by
// identifier, name, address and attributions.
inline std::shared_ptr<NVXPlace> makePlace(const std::string& id, const std::string& name,
                                           std::optional<std::string> address = std::nullopt,
                                           std::vector<std::string> attributions = {}) {
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      id, name, std::move(address), CLLocationCoordinate2D{48.85, 2.35}, {"cafe"},
      std::move(attributions));
}

// A null place is allowed and gives a result that carries no place.
inline std::shared_ptr<NVXPlacePickerResult> focusOn(const std::shared_ptr<NVXPlace>& place) {
  auto result = NVXPlacePickerResult::init();
  result->setPlace(place);
  result->setPlaceFrom(NVXPlacePickerResultSourceFocusedPlace);
  return result;
}

// n places "p0".."p<n-1>" named "Place 0"...
inline NVXPlaceListOverlayViewController::PlaceList manyPlaces(int n) {
  NVXPlaceListOverlayViewController::PlaceList places;
  for (int i = 0; i < n; ++i) {
    places.push_back(makePlace("p" + std::to_string(i), "Place " + std::to_string(i),
                               std::to_string(i) + " Main Street"));
  }
  return places;
}

// Remembers every report of the overlay.
class RecordingSelector : public NVXPlaceSelectorDelegate {
 public:
  void placeSelectorDidPickPlace(std::shared_ptr<NVXPlacePickerResult> result) override {
    picks.push_back(std::move(result));
  }
  void placeSelectorDidTapTryAgainButton() override { ++tryAgainTaps; }

  std::vector<std::shared_ptr<NVXPlacePickerResult>> picks;
  int tryAgainTaps = 0;
};

// Must exist before the overlay builds its texts. The destructor removes the override instead of
// restoring an earlier one, so the end of one instance also ends the effect of another that is
// still alive.
class EnglishTexts {
 public:
  EnglishTexts() { NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"en"}); }
  ~EnglishTexts() { NSBundle::setPreferredLanguagesOverride(std::nullopt); }
};

// Every active constraint installed in the view's tree, hosts in depth-first order.
inline std::vector<std::shared_ptr<NSLayoutConstraint>> constraintsInTree(const UIView& root) {
  std::vector<std::shared_ptr<NSLayoutConstraint>> all(root.constraints());
  for (const auto& child : root.subviews()) {
    // The root's own constraints come before those of its children, so constraints of one host
    // stay together in the order the host holds them.
    auto below = constraintsInTree(*child);
    all.insert(all.end(), below.begin(), below.end());
  }
  return all;
}

}  // namespace placelist_test
