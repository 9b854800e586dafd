#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "placepicker/api/NVXPickerLanguageScope.h"
#include "placepicker/api/NVXPlacePickerConfig.h"
#include "placepicker/list/NVXAwaitingLocationView.h"
#include "placepicker/list/NVXPlaceListOverlayViewController.h"
#include "placepicker/outside/Maps.h"
#include "placepicker/outside/Places.h"
#include "placepicker/resources/NVXMapCenterMarkerView.h"
#include "placepicker/screen/NVXPickerNearbySearch.h"
#include "placepicker/screen/NVXPickerOverlayPresenter.h"
#include "placepicker/screen/NVXPickerResultMarkers.h"
#include "placepicker/screen/NVXPickerScreenPresence.h"
#include "placepicker/screen/NVXPlacePickerContentViewControllerDelegate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIViewController.h"

// The picker screen: a map with a fixed pin, the result list over the lower part of the map,
// a title, an optional search button and Cancel button, and a full-screen error view for a
// session that cannot start. It reports a pick, a cancel or a failed session start to its
// delegate and never dismisses itself.
//
// The screen coordinates a few parts that each do one job: the result markers (markers, focus
// marker, pin), the overlay presenter (where the list lies, the map padding, the only record of
// whether the list shows), the nearby search (the requests, the retry, the answers as one
// results value) and its presence (shown, under its own text search, or away). Its own files
// hold the coordination, by concern: construction, appearance and outcome (this class's .cpp),
// the searches (...Search.cpp), the map's events (...MapAndPin.cpp), the text search
// (...TextSearch.cpp) and the full-screen error view (...ErrorView.cpp).
class NVXPlacePickerContentViewController final : public UIViewController,
                                                  public NVXMapViewDelegate,
                                                  public NVXAutocompleteViewControllerDelegate,
                                                  public NVXPlaceSelectorDelegate {
 public:
  // A missing configuration counts as no viewport and no text search.
  static std::shared_ptr<NVXPlacePickerContentViewController> initWithConfig(
      const std::shared_ptr<NVXPlacePickerConfig>& config);
  ~NVXPlacePickerContentViewController() override;

  // Construction and lifecycle.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void sessionWillStart();
  void sessionDidStart();
  bool showsCancelButton() const { return showsCancelButton_; }
  void setShowsCancelButton(bool shows);
  void cancelPlacePicker();
  // Logs the outcome of the current appearance, once.
  void logPlacePickerResult(const std::shared_ptr<NVXPlacePickerResult>& result);
  // A place chosen in the text search becomes the focused result.
  void didPickPlaceResult(const std::shared_ptr<NVXPlacePickerResult>& result);
  void appDidEnterBackground(const NSNotification& notification);
  void appWillEnterForeground(const NSNotification& notification);

  std::shared_ptr<NVXPlacePickerContentViewControllerDelegate> delegate() const {
    return delegate_.lock();
  }
  void setDelegate(std::weak_ptr<NVXPlacePickerContentViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::shared_ptr<NVXMapView>& map() const { return map_; }
  void setMap(std::shared_ptr<NVXMapView> map) { map_ = std::move(map); }
  const std::shared_ptr<NVXMapCenterMarkerView>& mapCenterMarkerView() const {
    return mapCenterMarkerView_;
  }
  void setMapCenterMarkerView(std::shared_ptr<NVXMapCenterMarkerView> view) {
    mapCenterMarkerView_ = std::move(view);
  }

  // Overlay placement and map padding: the overlay presenter's.
  void viewWillLayoutSubviews() override;
  double usableUIHeight() { return overlayPresenter_.usableUIHeight(); }
  double pinYPosition() { return overlayPresenter_.pinYPosition(); }
  void updateObscuredMapPadding() { overlayPresenter_.updateObscuredMapPadding(); }
  void setBottomPadding(double bottomPadding) { overlayPresenter_.setBottomPadding(bottomPadding); }
  void showResultOverlay() { overlayPresenter_.show(); }
  void hideResultOverlay() { overlayPresenter_.hide(); }
  void moveResultOverlayOnscreen() { overlayPresenter_.moveOnscreen(); }
  void moveResultOverlayOffscreen() { overlayPresenter_.moveOffscreen(); }

  // The map and the pin.
  void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, NSObject* object,
                                                   const NSKeyValueChange& change,
                                                   void* context) override;
  void mapViewWillMove(NVXMapView& mapView, bool gesture) override;
  void mapViewDidChangeCameraPosition(NVXMapView& mapView,
                                      const std::shared_ptr<NVXCameraPosition>& position) override;
  void mapViewIdleAtCameraPosition(NVXMapView& mapView,
                                   const std::shared_ptr<NVXCameraPosition>& position) override;
  bool mapViewDidTapMarker(NVXMapView& mapView, const std::shared_ptr<NVXMarker>& marker) override;
  bool didTapMyLocationButtonForMapView(NVXMapView& mapView) override;
  void observeMyLocation();
  void stopObservingMyLocation();
  // The spot under the pin's tip.
  CLLocationCoordinate2D pinCoordinate();

  // The searches.
  void updateNearbyPlacesWithCoordinate(CLLocationCoordinate2D coordinate) {
    nearbySearch_->updateNearbyPlacesWithCoordinate(coordinate);
  }
  void refreshNearbyResults(CLLocationCoordinate2D coordinate) {
    nearbySearch_->refreshNearbyResults(coordinate);
  }
  void displayPlaceResults(const std::vector<std::shared_ptr<NVXPlace>>& places) {
    markers_.showPlaces(places);
  }
  void focusPlaceResult(const std::shared_ptr<NVXPlacePickerResult>& result);
  void reissueLastCall();
  void placeSelectorDidPickPlace(std::shared_ptr<NVXPlacePickerResult> result) override;
  void placeSelectorDidTapTryAgainButton() override { reissueLastCall(); }

  // The text search and the full-screen error.
  void beginSearch();
  void viewControllerDidAutocompleteWithPlace(NVXAutocompleteViewController& controller,
                                              std::shared_ptr<NVXPlace> place) override;
  void viewControllerDidFailAutocompleteWithError(NVXAutocompleteViewController& controller,
                                                  std::shared_ptr<const NSError> error) override;
  void wasCancelled(NVXAutocompleteViewController& controller) override;
  void createNonRetryableError();

  static constexpr float kFocusZoom = 17;
  static const std::string kMapStyleJSON;

 private:
  friend class NVXPlacePickerContentViewControllerTestAccess;
  NVXPlacePickerContentViewController() = default;

  // An answer of the nearby search, into the list and onto the map.
  void showSearchResults(const NVXPickerSearchResults& results);
  // The list waits for a search: its updating and activity rows.
  void showSearching();
  void sessionAccountingAnswered(const std::shared_ptr<const NSError>& error);
  CGRect viewBoundsOrZero();
  void popTextSearch();
  // While the screen waits for the first location fix, the list's place says so.
  void showAwaitingLocation();
  void endAwaitingLocation();

  std::shared_ptr<NVXCoordinateBounds> initialViewport_;
  std::shared_ptr<NVXPlaceListOverlayViewController> resultOverlayViewController_;
  bool ignoreMapMovement_ = false;
  int64_t searchType_ = 0;
  // From the configuration: the client asked, the map's location source and, while the screen
  // lives, its language.
  std::shared_ptr<NVXPlacesClient> placesClient_;
  std::shared_ptr<NVXLocationSource> locationSource_;
  std::unique_ptr<NVXPickerLanguageScope> languageScope_;
  bool isObservingLocation_ = false;
  bool loggedPickerResult_ = false;
  bool delegateCalled_ = false;
  std::shared_ptr<UIView> fullScreenErrorView_;
  bool showsCancelButton_ = false;
  std::weak_ptr<NVXPlacePickerContentViewControllerDelegate> delegate_;
  std::shared_ptr<NVXMapView> map_;
  std::shared_ptr<NVXMapCenterMarkerView> mapCenterMarkerView_;
  // Only while the screen waits for the first location fix.
  std::shared_ptr<NVXAwaitingLocationView> awaitingLocationView_;

  // The parts (their fields hold the markers, the focus marker, the list's visibility, the
  // layout's last geometry, the last kind of request and whether the text search is shown).
  NVXPickerResultMarkers markers_;
  NVXPickerOverlayPresenter overlayPresenter_{*this};
  std::shared_ptr<NVXPickerNearbySearch> nearbySearch_;
  NVXPickerScreenPresence presence_{*this};
};
