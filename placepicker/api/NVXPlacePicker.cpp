/*
 * Runs one presentation at a time: a request puts the picker screen on a navigation stack over the
 * underlay, in a new window, and the picker retains itself until the dismissal. A pick or cancel
 * calls the result callback and pops to the underlay, and the navigation stack's report that the
 * underlay is shown then dismisses the window. A failure waits until the screen has been shown,
 * then reports the error and dismisses directly. The same screen and underlay serve every
 * presentation, so the flags are reset at each request.
 */
#include "placepicker/api/NVXPlacePicker.h"

#include "placepicker/api/NVXPlacePickerError.h"
#include "placepicker/api/NVXPlacePickerReports.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSThread.h"
#include "platform/uikit/UIScreen.h"

std::shared_ptr<NVXPlacePicker> NVXPlacePicker::initWithConfig(
    std::shared_ptr<NVXPlacePickerConfig> config) {
  // Built in a factory because the screen's delegate below is the shared pointer, which a
  // constructor does not have yet.
  std::shared_ptr<NVXPlacePicker> picker(new NVXPlacePicker());
  picker->config_ = std::move(config);
  picker->client_ =
      picker->config_ ? picker->config_->placesClient() : NVXPlacesClient::sharedClient();
  auto viewport = picker->config_ ? picker->config_->viewport() : nullptr;
  // No viewport is accepted; only one that is present and invalid is refused. The early return
  // leaves the screen and the underlay null, so a pick request has to test initError_ before it
  // uses them.
  if (viewport && !viewport->isValid()) {
    NVXReportInvalidViewportConfiguration();
    picker->initError_ = NVXPlacePickerInvalidViewportError();
    return picker;
  }
  picker->placePickerController_ =
      NVXPlacePickerContentViewController::initWithConfig(picker->config_);
  picker->placePickerController_->setDelegate(picker);
  picker->underlayViewController_ = UIViewController::init();
  return picker;
}

void NVXPlacePicker::pickPlaceWithCallback(NVXPlaceResultCallback callback) {
  pickPlaceWithResultCallbackDidDisappearCallback(std::move(callback), [] {});
}

void NVXPlacePicker::pickPlaceWithResultCallbackDidDisappearCallback(
    NVXPlaceResultCallback callback, NVXPlacePickerDidDisappearCallback didDisappearCallback) {
  if (initError_) {
    if (callback) callback(nullptr, initError_);
    if (didDisappearCallback) didDisappearCallback();
    return;
  }
  if (!NSThread::isMainThread()) {
    NSException::raise("NVXThreadException", "The API method must be called from the main thread");
  }
  // The window doubles as the "showing" flag. It stays set until dismissImmediately, so a request
  // made from inside the result callback is answered here as well, and the running presentation's
  // callbacks are left untouched.
  if (placePickerWindow_) {
    if (callback) callback(nullptr, NVXPlacePickerAlreadyShowingError());
    if (didDisappearCallback) didDisappearCallback();
    return;
  }
  auto self = selfPtr<NVXPlacePicker>();
  selfRetainer_ = self;
  pushAnimationHasFinished_ = false;
  // Actions left from an earlier presentation that never showed its screen are dropped.
  pushAnimationCompleted_.clear();
  // The underlay is the root, so there is a screen to pop back to, and its appearance can signal
  // the end.
  auto navigation = UINavigationController::initWithRootViewController(underlayViewController_);
  placeHasBeenPicked_ = false;
  navigation->pushViewControllerAnimated(placePickerController_, true);
  navigation->setDelegate(self);
  completionCallback_ = std::move(callback);
  didDisappearCallback_ = std::move(didDisappearCallback);
  auto screen = UIScreen::mainScreen();
  placePickerWindow_ = UIWindow::initWithFrame(screen ? screen->bounds() : CGRectZero);
  placePickerWindow_->setRootViewController(navigation);
  placePickerWindow_->makeKeyAndVisible();
}

void NVXPlacePicker::onPushAnimationCompletion(std::function<void()> action) {
  if (pushAnimationHasFinished_) {
    action();
  } else {
    pushAnimationCompleted_.push_back(std::move(action));
  }
}

void NVXPlacePicker::navigationControllerDidShowViewControllerAnimated(
    const std::shared_ptr<UINavigationController>&, const std::shared_ptr<UIViewController>& shown,
    bool) {
  // A dismissal may release the last owner of this picker.
  auto keep = selfPtr<NVXPlacePicker>();
  if (shown == placePickerController_ && !pushAnimationHasFinished_) {
    // Set before the actions run, so that one added meanwhile runs at once. The list is moved to a
    // local because an action may dismiss the picker, which clears the member.
    pushAnimationHasFinished_ = true;
    auto actions = std::move(pushAnimationCompleted_);
    pushAnimationCompleted_.clear();
    for (auto& action : actions)
      action();
    return;
  }
  if (shown != underlayViewController_) return;  // the text search, or the screen shown again
  // The underlay is shown: the presentation ends after the pop of a pick or a cancel, or when
  // the user went back, which is a cancel. Before the screen was ever shown it is neither.
  if (!placeHasBeenPicked_ && !pushAnimationHasFinished_) return;
  // Going back has made no report yet, so the cancel is delivered here; after a pick or cancel
  // this is skipped and only the dismissal remains.
  if (!placeHasBeenPicked_) placePickerDidSelectPlace(nullptr);
  dismissImmediately();
}

void NVXPlacePicker::placePickerDidSelectPlace(const std::shared_ptr<NVXPlace>& place) {
  // The first outcome wins; later picks or cancels in the same presentation do nothing.
  if (placeHasBeenPicked_) return;
  placeHasBeenPicked_ = true;
  if (auto navigation = placePickerController_->navigationController()) {
    navigation->popToViewControllerAnimated(underlayViewController_, true);
  }
  // Calls a copy, so the function object outlives its call even if the member is cleared
  // meanwhile.
  if (auto callback = completionCallback_) callback(place, nullptr);
  completionCallback_ = nullptr;
}

void NVXPlacePicker::placePickerContentViewControllerDidPickPlace(
    NVXPlacePickerContentViewController&, const std::shared_ptr<NVXPlace>& place) {
  placePickerDidSelectPlace(place);
}

void NVXPlacePicker::placePickerContentViewControllerDidCancel(
    NVXPlacePickerContentViewController&) {
  placePickerDidSelectPlace(nullptr);
}

void NVXPlacePicker::placePickerContentViewControllerDidFailWithError(
    NVXPlacePickerContentViewController&, const std::shared_ptr<const NSError>& error) {
  auto self = selfPtr<NVXPlacePicker>();
  // The action owns the picker, so it stays alive while the error waits for the screen.
  onPushAnimationCompletion([self, error] {
    if (self->placeHasBeenPicked_) return;  // the pick's own pop ends the presentation
    if (auto callback = self->completionCallback_) callback(nullptr, error);
    self->dismissImmediately();
  });
}

// A second call finds the window and callbacks already cleared and does nothing more, so two
// waiting errors report only the first.
void NVXPlacePicker::dismissImmediately() {
  // Keeps the picker alive to the end of this method, though the callback or the reset of
  // selfRetainer_ may drop its other owners.
  auto keep = selfPtr<NVXPlacePicker>();
  if (auto didDisappear = didDisappearCallback_) didDisappear();
  if (auto window = placePickerWindow_) {
    window->setHidden(true);
    window->setRootViewController(nullptr);
  }
  placePickerWindow_.reset();
  completionCallback_ = nullptr;
  didDisappearCallback_ = nullptr;
  // Actions still waiting for a screen this presentation never showed are dropped with it: they
  // own the picker, which would otherwise own them for good.
  pushAnimationCompleted_.clear();
  selfRetainer_.reset();
}
