// Construction, view building, the appearance cycle with the picker session, the outcome and
// its logging, the Cancel button, and the application's background and foreground.
#include "placepicker/screen/NVXPlacePickerContentViewController.h"

#include "placepicker/api/NVXPlacePickerReports.h"
#include "placepicker/resources/NVXPlacePickerResources.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationItem.h"

// Hides the icons of point-of-interest and transit labels and changes nothing else.
const std::string NVXPlacePickerContentViewController::kMapStyleJSON =
    R"([{"featureType":"poi","elementType":"labels.icon","stylers":[{"visibility":"off"}]},)"
    R"({"featureType":"transit","elementType":"labels.icon","stylers":[{"visibility":"off"}]}])";

// Prepares everything that needs no view; the map, pin and list wait for viewDidLoad. The screen
// must already be held by a shared pointer here, since the weak handlers and the observer
// registrations are made from it.
std::shared_ptr<NVXPlacePickerContentViewController>
NVXPlacePickerContentViewController::initWithConfig(
    const std::shared_ptr<NVXPlacePickerConfig>& config) {
  std::shared_ptr<NVXPlacePickerContentViewController> screen(
      new NVXPlacePickerContentViewController());
  screen->initialViewport_ = config ? config->viewport() : nullptr;
  if (screen->initialViewport_ && !screen->initialViewport_->isValid()) {
    // Dropping an invalid viewport makes it count as none: viewDidLoad then observes the location
    // instead of fitting the camera, and the outcome is logged without bounds.
    screen->initialViewport_.reset();
    NVXLogInvalidViewportDropped();
  }
  screen->searchType_ = config ? config->searchType() : 0;
  // The shared client and location source stand in only for a missing configuration; what a given
  // configuration returns is used as it is.
  screen->placesClient_ = config ? config->placesClient() : NVXPlacesClient::sharedClient();
  screen->locationSource_ = config ? config->locationSource() : NVXLocationSource::sharedSource();
  if (config && !config->language().empty())
    screen->languageScope_ = std::make_unique<NVXPickerLanguageScope>(config->language());
  // The screen owns the nearby search and the search is handed these handlers, so capturing a
  // strong pointer could keep the two alive in a circle. Once the screen is gone, results are
  // dropped and the away test answers false.
  std::weak_ptr<NVXPlacePickerContentViewController> weak = screen;
  screen->nearbySearch_ = NVXPickerNearbySearch::initWithHandlerAwayTest(
      [weak](const NVXPickerSearchResults& results) {
        if (auto self = weak.lock()) self->showSearchResults(results);
      },
      [weak] {
        auto self = weak.lock();
        return self && self->presence_.isAway();
      });
  screen->nearbySearch_->setPlacesClient(screen->placesClient_);
  auto center = NSNotificationCenter::defaultCenter();
  // Registered from construction on, so either notification can arrive before the view is loaded;
  // both handlers therefore check map_.
  center->addObserverSelectorNameObject(screen,
                                        &NVXPlacePickerContentViewController::appDidEnterBackground,
                                        UIApplicationDidEnterBackgroundNotification, nullptr);
  center->addObserverSelectorNameObject(
      screen, &NVXPlacePickerContentViewController::appWillEnterForeground,
      UIApplicationWillEnterForegroundNotification, nullptr);
  return screen;
}

// Ends the notification and location observations. The raw pointer is used because no shared
// pointer to the screen can be obtained any more at this point.
NVXPlacePickerContentViewController::~NVXPlacePickerContentViewController() {
  NSNotificationCenter::defaultCenter()->removeObserver(this);
  stopObservingMyLocation();
}

CGRect NVXPlacePickerContentViewController::viewBoundsOrZero() {
  auto root = view();
  return root ? root->bounds() : CGRectZero;
}

// ---- The views: the map with the pin, the list over it, the error view over both.

void NVXPlacePickerContentViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = selfPtr<NVXPlacePickerContentViewController>();
  auto strings = NVXPlacePickerResources::sharedResources();
  setTitle(strings->stringForID(NVXPlacePickerStringTitle));
  if (searchType_ != 0) {
    auto search = UIBarButtonItem::initWithBarButtonSystemItemTargetAction(
        UIBarButtonSystemItemSearch, self, &NVXPlacePickerContentViewController::beginSearch);
    search->setAccessibilityLabel(
        strings->stringForID(NVXPlacePickerStringSearchButtonAccessibilityLabel));
    navigationItem()->setRightBarButtonItem(search);
  }

  map_ = NVXMapView::initForPlacesWithFrame(viewBoundsOrZero());
  map_->setLocationSource(locationSource_);
  // An application that is not active at load starts with the layer off; appWillEnterForeground
  // can switch it on later.
  map_->setMyLocationEnabled(UIApplication::sharedApplication()->applicationState() ==
                             UIApplicationStateActive);
  map_->settings()->setIndoorPicker(false);
  map_->settings()->setMyLocationButton(true);
  map_->setDelegate(self);
  map_->setPaddingAdjustmentBehavior(NVXMapViewPaddingAdjustmentBehaviorAutomatic);
  map_->setMapStyle(NVXMapStyle::styleWithJSONStringError(kMapStyleJSON, nullptr));
  // The first camera position has one of two sources: a valid viewport is fitted at once,
  // otherwise the screen waits for the user's location.
  if (initialViewport_) {
    map_->moveCamera(NVXCameraUpdate::fitBounds(initialViewport_));
  } else {
    observeMyLocation();
  }
  map_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

  mapCenterMarkerView_ = NVXMapCenterMarkerView::init();
  mapCenterMarkerView_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                            UIViewAutoresizingFlexibleTopMargin);
  // The pin is a subview of the map, so its position is in the map's coordinates and it stays put
  // while the camera moves beneath it.
  map_->addSubview(mapCenterMarkerView_);
  view()->addSubview(map_);
  markers_.attach(map_, mapCenterMarkerView_);

  resultOverlayViewController_ = NVXPlaceListOverlayViewController::init();
  auto overlayView = resultOverlayViewController_->view();
  overlayView->setHidden(true);
  overlayView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                   UIViewAutoresizingFlexibleHeight);
  resultOverlayViewController_->setDelegate(self);
  // Not shown yet: the presenter starts with the list away.
  overlayPresenter_.attach(map_, mapCenterMarkerView_, resultOverlayViewController_);
  addChildViewController(resultOverlayViewController_);
  overlayView->setFrame(viewBoundsOrZero());
  view()->addSubview(overlayView);
  resultOverlayViewController_->didMoveToParentViewController(self);
  // Checked only now because observing may have begun above, before the list and its view existed.
  if (isObservingLocation_) showAwaitingLocation();

  // Comes after the list is in place so that the error view can lie over it; the next line relies
  // on fullScreenErrorView_ being set by this call.
  createNonRetryableError();
  fullScreenErrorView_->setHidden(true);
  moveResultOverlayOffscreen();
}

void NVXPlacePickerContentViewController::viewWillLayoutSubviews() {
  UIViewController::viewWillLayoutSubviews();
  // Has to run before listArea is read, which depends on the placement and lengths that this pass
  // works out.
  overlayPresenter_.layOut();
  if (awaitingLocationView_) {
    awaitingLocationView_->setFrame(overlayPresenter_.listArea());
    awaitingLocationView_->setBottomInset(bottomLayoutGuide()->length());
  }
}

// ---- The appearance cycle: one picker session per appearance, except on return from the
// text search, which is pushed onto the same stack.

void NVXPlacePickerContentViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // Asked before the session starts because it also ends the away state. Otherwise the away test
  // given to the nearby search would still answer true while sessionWillStart reissues a call.
  bool returningFromTextSearch = presence_.willAppear();
  if (!returningFromTextSearch) sessionWillStart();
}

void NVXPlacePickerContentViewController::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  // Both flags are reset on each appearance, the return from a text search included, so a pick
  // made after that return can be logged and reported.
  loggedPickerResult_ = false;
  delegateCalled_ = false;
  // Reads the text search flag before didAppear clears it; in the opposite order a return from the
  // text search would be accounted as a new session.
  if (!presence_.autocompleteDisplayed()) sessionDidStart();
  presence_.didAppear();
}

void NVXPlacePickerContentViewController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  bool leavingForTextSearch = presence_.willDisappear();
  // A null result stands for leaving without a pick. After a pick this does nothing, since the
  // outcome has already been logged for this appearance.
  if (!leavingForTextSearch) logPlacePickerResult(nullptr);
}

void NVXPlacePickerContentViewController::sessionWillStart() {
  if (fullScreenErrorView_) fullScreenErrorView_->setHidden(true);
  if (!resultOverlayViewController_) return;
  resultOverlayViewController_->prepareForReuse();
  // A failed search is tried again, and one that came due while the screen was away goes out.
  bool owed = nearbySearch_->takeOwedSearch();
  // The owed search is taken into a variable beforehand so that it is consumed even when the error
  // screen alone would decide; inside this condition the short circuit could skip it and leave it
  // owed.
  if (resultOverlayViewController_->showsRetryableErrorScreen() || owed) reissueLastCall();
}

void NVXPlacePickerContentViewController::sessionDidStart() {
  // The answer finds the screen while a front end still owns it; a screen that has been let go
  // is not kept alive by a service that answers late, or never.
  std::weak_ptr<NVXPlacePickerContentViewController> weak =
      weakSelf<NVXPlacePickerContentViewController>();
  placesClient_->accountPlacePickerSessionWithCallback(
      [weak](std::shared_ptr<const NSError> error) {
        if (auto self = weak.lock()) self->sessionAccountingAnswered(error);
      });
}

// Sorts the accounting answer: no error, or code -1, -2 or -3, leaves the picker usable, while
// another code, say -4, is reported to the delegate and brings up the full-screen error. The
// callback's strong pointer keeps the screen alive through the delegate call, so the error view
// can still be read afterwards.
void NVXPlacePickerContentViewController::sessionAccountingAnswered(
    const std::shared_ptr<const NSError>& error) {
  if (!error) return;
  int64_t code = error->code();
  if (code == -1 || code == -2 || code == -3) return;  // tolerated: the picker carries on
  if (auto receiver = delegate())
    receiver->placePickerContentViewControllerDidFailWithError(*this, error);
  if (fullScreenErrorView_) fullScreenErrorView_->setHidden(false);
}

// ---- The outcome

void NVXPlacePickerContentViewController::logPlacePickerResult(
    const std::shared_ptr<NVXPlacePickerResult>& result) {
  // The first outcome of an appearance wins; viewDidAppear opens the way for the next one.
  if (loggedPickerResult_) return;
  loggedPickerResult_ = true;
  NVXTollexClient::sharedInstance()->logPlacePickerResultBounds(result, initialViewport_);
}

void NVXPlacePickerContentViewController::placeSelectorDidPickPlace(
    std::shared_ptr<NVXPlacePickerResult> result) {
  // The delegate may let go of the screen while handling the pick; this reference keeps it alive
  // until the method returns.
  auto keep = selfPtr<NVXPlacePickerContentViewController>();
  logPlacePickerResult(result);
  // A second pick in the same appearance stops here. The flag is set even when there is no
  // delegate to tell.
  if (delegateCalled_) return;
  delegateCalled_ = true;
  if (auto receiver = delegate()) {
    // A null result is passed on as a null place, so the delegate has to accept one.
    receiver->placePickerContentViewControllerDidPickPlace(*this,
                                                           result ? result->place() : nullptr);
  }
}

void NVXPlacePickerContentViewController::setShowsCancelButton(bool shows) {
  // An unchanged value leaves the present button alone; a real change replaces or removes whatever
  // is the left item.
  if (shows == showsCancelButton_) return;
  showsCancelButton_ = shows;
  if (shows) {
    auto cancel = UIBarButtonItem::initWithBarButtonSystemItemTargetAction(
        UIBarButtonSystemItemCancel, selfPtr<NVXPlacePickerContentViewController>(),
        &NVXPlacePickerContentViewController::cancelPlacePicker);
    cancel->setAccessibilityIdentifier("Cancel");
    navigationItem()->setLeftBarButtonItem(cancel);
  } else {
    navigationItem()->setLeftBarButtonItem(nullptr);
  }
}

// Only tells the delegate. Nothing is logged here: the null outcome is logged in viewWillDisappear
// once the screen is taken down.
void NVXPlacePickerContentViewController::cancelPlacePicker() {
  if (auto receiver = delegate()) receiver->placePickerContentViewControllerDidCancel(*this);
}

// ---- Background and foreground: only the my-location layer follows them.

void NVXPlacePickerContentViewController::appDidEnterBackground(const NSNotification&) {
  // There is no map until viewDidLoad; a screen loaded later sets the layer from the application's
  // state itself.
  if (map_) map_->setMyLocationEnabled(false);
}

void NVXPlacePickerContentViewController::appWillEnterForeground(const NSNotification&) {
  if (map_) map_->setMyLocationEnabled(true);
}
