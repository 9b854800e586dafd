#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"
#include "sdk/places/NVXPlace.h"
#include "sdk/places/NVXPlacesCallbacks.h"

class NVXPlacesClient;
class NVXAutocompleteViewController;
class NVXAutocompleteResultsSource;
class NVXCoordinateBounds;
class NVXRecentPlaces;

// Hears how a text search screen ended. Exactly one of the three is called, once; the screen
// does not dismiss itself: the delegate does.
class NVXAutocompleteViewControllerDelegate {
 public:
  virtual ~NVXAutocompleteViewControllerDelegate() = default;
  // The user chose a suggestion; the controller's selectedIndex() is its position.
  virtual void viewControllerDidAutocompleteWithPlace(NVXAutocompleteViewController& controller,
                                                      std::shared_ptr<NVXPlace> place) = 0;
  // The search failed (the places service's error).
  virtual void viewControllerDidFailAutocompleteWithError(NVXAutocompleteViewController& controller,
                                                          std::shared_ptr<const NSError> error) = 0;
  // The user tapped Cancel.
  virtual void wasCancelled(NVXAutocompleteViewController& controller) = 0;
};

// The place picker's text search screen: a search field at the top (a rounded box with a
// magnifier and a clear button) and the places whose names start with the text below it
// (NVXPlacesClient's text search, those inside the bounds first), each row with its
// category's glyph on a coloured badge, the typed text in bold in its name, and its address;
// Cancel is the left bar button item (accessibility identifier "Cancel").
//
// Each change of the text asks anew; only the answer to the newest text is shown, older ones
// are dropped when they arrive. An empty text asks nothing and shows the recent places under
// a "Recent" heading with a Clear button (nothing when there are none). An answer with no
// places (or with neither places nor error) shows "No results"; an error ends the screen
// through the delegate's failure call. A chosen place, found or recent, becomes the newest
// recent place. After the delegate has been told anything, the screen ignores further taps
// and answers.
class NVXAutocompleteViewController final : public UIViewController {
 public:
  static constexpr const char* kCancelAccessibilityIdentifier = "Cancel";
  static constexpr const char* kSearchFieldAccessibilityIdentifier = "NVXAutocompleteSearchField";
  static constexpr const char* kResultsTableAccessibilityIdentifier = "NVXAutocompleteResults";
  static constexpr const char* kNoResultsAccessibilityIdentifier = "NVXAutocompleteNoResults";
  static constexpr const char* kRecentHeaderAccessibilityIdentifier = "NVXAutocompleteRecent";
  static constexpr const char* kClearRecentAccessibilityIdentifier = "NVXAutocompleteClearRecent";
  static constexpr const char* kCellReuseIdentifier = "NVXPlaceTableViewCell";

  static std::shared_ptr<NVXAutocompleteViewController> initForPlacePicker();
  ~NVXAutocompleteViewController() override;

  // Not owned.
  std::shared_ptr<NVXAutocompleteViewControllerDelegate> delegate() const {
    return delegate_.lock();
  }
  void setDelegate(std::weak_ptr<NVXAutocompleteViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // The area whose places come first; null for none. Applies from the next change of the text.
  const std::shared_ptr<NVXCoordinateBounds>& autocompleteBounds() const { return bounds_; }
  void setAutocompleteBounds(std::shared_ptr<NVXCoordinateBounds> bounds) {
    bounds_ = std::move(bounds);
  }
  // The row of the chosen suggestion (or recent place); -1 until one is chosen.
  int64_t selectedIndex() const { return selectedIndex_; }
  // Where chosen places are remembered and offered again; the shared list unless set.
  const std::shared_ptr<NVXRecentPlaces>& recentPlaces() const { return recentPlaces_; }
  void setRecentPlaces(std::shared_ptr<NVXRecentPlaces> recentPlaces);
  // The client the suggestions are asked of: the shared one unless set (null restores it).
  std::shared_ptr<NVXPlacesClient> placesClient() const;
  void setPlacesClient(std::shared_ptr<NVXPlacesClient> client) { placesClient_ = std::move(client); }

  // The shown places, best first: suggestions, or the recent places while the text is empty.
  const NVXPlaceList& results() const;
  // Whether the list shows the recent places.
  bool showsRecentPlaces() const { return showsRecentPlaces_; }
  // The views, loaded with the view.
  std::shared_ptr<UITextField> searchField();
  std::shared_ptr<UITableView> resultsTable();
  std::shared_ptr<UILabel> noResultsLabel();

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillLayoutSubviews() override;

 private:
  friend class NVXAutocompleteResultsSource;

  NVXAutocompleteViewController() = default;

  void queryChanged();
  void cancelTapped();
  void clearRecentTapped();
  void showRecentPlaces();
  std::shared_ptr<UIView> makeRecentHeader();
  void didSelectRow(int64_t row);
  void didReceiveAnswer(uint64_t generation, const std::string& query,
                        std::shared_ptr<NVXPlaceList> places, std::shared_ptr<const NSError> error);
  void showResults(NVXPlaceList places, bool showNoResults);
  // The delegate, or null (and the missing delegate logged) when it is gone.
  std::shared_ptr<NVXAutocompleteViewControllerDelegate> delegateForFinishing();

  std::weak_ptr<NVXAutocompleteViewControllerDelegate> delegate_;
  std::shared_ptr<NVXCoordinateBounds> bounds_;
  int64_t selectedIndex_ = -1;
  std::shared_ptr<NVXPlacesClient> placesClient_;
  // Counts the texts asked for; an answer for an older one is dropped.
  uint64_t generation_ = 0;
  bool finished_ = false;
  bool showsRecentPlaces_ = false;
  std::shared_ptr<NVXRecentPlaces> recentPlaces_;

  std::shared_ptr<NVXAutocompleteResultsSource> source_;
  std::shared_ptr<UITextField> searchField_;
  std::shared_ptr<UITableView> resultsTable_;
  std::shared_ptr<UIImageView> noResultsImage_;
  std::shared_ptr<UILabel> noResultsLabel_;
  std::shared_ptr<UIView> recentHeader_;
};
