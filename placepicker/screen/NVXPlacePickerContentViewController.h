#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "placepicker/api/NVXPlacePickerConfig.h"
#include "placepicker/list/NVXPlaceListOverlayViewController.h"
#include "placepicker/outside/Maps.h"
#include "placepicker/outside/Places.h"
#include "placepicker/resources/NVXMapCenterMarkerView.h"
#include "placepicker/screen/NVXPlacePickerContentViewControllerDelegate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIViewController.h"

// Which search ran last, for the retry.
enum NVXPlacePickerSearchRequestType : int64_t {
  NVXPlacePickerSearchRequestNone = 0,
  NVXPlacePickerSearchRequestRefresh = 1,  // the places around a known place
  NVXPlacePickerSearchRequestNearby = 2,   // snap-to-place around the pin
};

// The picker screen: a map with a fixed pin, the result list over the lower part of the map,
// a title, an optional search button and Cancel button, and a full-screen error view for a
// session that cannot start. It reports a pick, a cancel or a failed session start to its
// delegate and never dismisses itself.
//
// Its work is split by concern over several files: construction, appearance and outcome
// (NVXPlacePickerContentViewController.cpp), the searches (...Search.cpp), the map and the pin
// (...MapAndPin.cpp), the overlay's placement and the map padding (...OverlayPlacement.cpp),
// the text search and the full-screen error (...TextSearch.cpp).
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

  // Overlay placement and map padding.
  void viewWillLayoutSubviews() override;
  double usableUIHeight();
  double pinYPosition();
  void updateObscuredMapPadding();
  void setBottomPadding(double bottomPadding);
  void showResultOverlay();
  void hideResultOverlay();
  void moveResultOverlayOnscreen();
  void moveResultOverlayOffscreen();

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
  CLLocationCoordinate2D pinCoordinate();

  // The searches.
  void updateNearbyPlacesWithCoordinate(CLLocationCoordinate2D coordinate);
  void refreshNearbyResults(CLLocationCoordinate2D coordinate);
  void displayPlaceResults(const std::vector<std::shared_ptr<NVXPlace>>& places);
  void focusPlaceResult(const std::shared_ptr<NVXPlacePickerResult>& result);
  void reissueLastCall();
  void placeSelectorDidPickPlace(std::shared_ptr<NVXPlacePickerResult> result) override;
  void placeSelectorDidTapTryAgainButton() override;

  // The text search and the full-screen error.
  void beginSearch();
  void viewControllerDidAutocompleteWithPlace(NVXAutocompleteViewController& controller,
                                              std::shared_ptr<NVXPlace> place) override;
  void viewControllerDidFailAutocompleteWithError(NVXAutocompleteViewController& controller,
                                                  std::shared_ptr<const NSError> error) override;
  void wasCancelled(NVXAutocompleteViewController& controller) override;
  void createNonRetryableError();

  // The single-precision fractions the layout divides the usable height with: they add up to
  // exactly 1, so the control inset is 0 while the list shows.
  static constexpr float kOpenMapFraction = 0.66f;
  static constexpr float kCoveredFraction = 1.0f - kOpenMapFraction;
  static constexpr double kShowOverlayDuration = 0.8;
  static constexpr double kHideOverlayDuration = 0.4;
  static constexpr float kFocusZoom = 17;
  static const std::string kMapStyleJSON;

 private:
  friend class NVXPlacePickerContentViewControllerTestAccess;
  NVXPlacePickerContentViewController() = default;

  void snapToPlaceAnswered(const std::shared_ptr<NVXSnapToPlaceResponse>& response,
                           const std::shared_ptr<const NSError>& error);
  void nearbyRefreshAnswered(const std::shared_ptr<NVXPlaceLikelihoodList>& likelihoods,
                             const std::shared_ptr<const NSError>& error);
  void sessionAccountingAnswered(const std::shared_ptr<const NSError>& error);
  double topLayoutLength();
  double bottomLayoutLength();
  CGRect viewBoundsOrZero();
  void popTextSearch();

  std::shared_ptr<NVXCoordinateBounds> initialViewport_;
  std::shared_ptr<NVXMarker> placeIndicationMarker_;
  std::shared_ptr<NVXPlaceListOverlayViewController> resultOverlayViewController_;
  bool isResultOverlayVisible_ = false;
  bool ignoreMapMovement_ = false;
  int64_t searchType_ = 0;
  bool isObservingLocation_ = false;
  // Nothing until the first answer; then the markers of the last successful answer.
  std::shared_ptr<std::vector<std::shared_ptr<NVXMarker>>> mapMarkers_;
  double headerHeight_ = 0;
  double lastPinY_ = 0;
  bool loggedPickerResult_ = false;
  bool delegateCalled_ = false;
  std::shared_ptr<UIView> fullScreenErrorView_;
  bool autocompleteDisplayed_ = false;
  int64_t lastSearchRequestType_ = NVXPlacePickerSearchRequestNone;
  bool showsCancelButton_ = false;
  std::weak_ptr<NVXPlacePickerContentViewControllerDelegate> delegate_;
  std::shared_ptr<NVXMapView> map_;
  std::shared_ptr<NVXMapCenterMarkerView> mapCenterMarkerView_;
};
