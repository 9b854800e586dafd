/*
 * Runs one modal picker and answers questions about it by walking, on each call, from the picker's
 * controller to its navigation stack, view, window and list. The picker's callbacks write the
 * shared State, which outcome() and hasEnded() read. Once State is marked ended, screen() gives
 * null, and the finders built on it, such as map(), list() and window(), do too. The checks on the
 * list also build on each other: restingPlaceCount() and listIsEmpty() need listIsAtRest(), which
 * needs screenIsOnTop().
 */
#include "demo/NVXDemoPickerSession.h"

#include "demo/NVXDemoViewSearch.h"
#include "placepicker/VorlenPlacePicker.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewAnimation.h"

NVXDemoPickerSession::NVXDemoPickerSession(std::shared_ptr<NVXPlacePickerConfig> config)
    : picker_(NVXPlacePicker::initWithConfig(std::move(config))) {}

NVXDemoPickerSession::~NVXDemoPickerSession() {
  cancel();
}

void NVXDemoPickerSession::present() {
  // A local copy is captured because naming state_ inside the lambdas would capture the session
  // itself.
  auto state = state_;
  picker_->pickPlaceWithResultCallbackDidDisappearCallback(
      [state](std::shared_ptr<NVXPlace> place, std::shared_ptr<const NSError> error) {
        // The first result stays; a second call would change nothing.
        if (!state->outcome)
          state->outcome =
              NVXDemoOutcome::withCallbackArguments(std::move(place), std::move(error));
      },
      [state] {
        // A refused configuration disappears without showing anything.
        if (!state->outcome) state->outcome = NVXDemoOutcome{};
        // Set after the outcome is filled in, so a session that has ended always has one.
        state->ended = true;
      });
}

void NVXDemoPickerSession::cancel() {
  if (state_->outcome || !picker_->placePickerController()) return;
  if (!window()) return;  // never shown, or already gone
  picker_->placePickerController()->cancelPlacePicker();
}

const std::optional<NVXDemoOutcome>& NVXDemoPickerSession::outcome() const {
  return state_->outcome;
}

bool NVXDemoPickerSession::hasEnded() const {
  return state_->ended;
}

std::shared_ptr<UIWindow> NVXDemoPickerSession::window() const {
  // The navigation stack's view stays in the window while the text search covers the screen.
  auto nav = navigation();
  // isViewLoaded() is asked first because view() loads a missing view, and a mere question must
  // not build one.
  auto view = nav && nav->isViewLoaded() ? nav->view() : nullptr;
  auto shown = view ? view->window() : nullptr;
  return shown && !shown->isHidden() ? shown : nullptr;
}

std::shared_ptr<NVXPlacePickerContentViewController> NVXDemoPickerSession::screen() const {
  if (state_->ended) return nullptr;
  return picker_->placePickerController();
}

bool NVXDemoPickerSession::screenIsOnTop() const {
  auto nav = navigation();
  return nav && nav->topViewController() == screen() && picker_->pushAnimationHasFinished();
}

std::shared_ptr<NVXMapView> NVXDemoPickerSession::map() const {
  auto screenController = screen();
  return screenController ? screenController->map() : nullptr;
}

std::shared_ptr<NVXPlaceListOverlayViewController> NVXDemoPickerSession::list() const {
  auto screenController = screen();
  if (!screenController) return nullptr;
  for (const auto& child : screenController->childViewControllers()) {
    // The list is recognised by its type among the child controllers; the first match is taken.
    if (auto overlay = std::dynamic_pointer_cast<NVXPlaceListOverlayViewController>(child))
      return overlay;
  }
  return nullptr;
}

std::shared_ptr<UITableView> NVXDemoPickerSession::listTable() const {
  auto overlay = list();
  return overlay && overlay->isViewLoaded() ? NVXDemoFindView<UITableView>(overlay->view(), true)
                                            : nullptr;
}

std::shared_ptr<UINavigationController> NVXDemoPickerSession::navigation() const {
  auto screenController = screen();
  return screenController ? screenController->navigationController() : nullptr;
}

std::shared_ptr<UINavigationBar> NVXDemoPickerSession::navigationBar() const {
  auto shown = window();
  return shown ? NVXDemoFindView<UINavigationBar>(shown) : nullptr;
}

bool NVXDemoPickerSession::isAnimating() const {
  double now = NSRunLoop::mainRunLoop().currentTime();
  for (const auto& record : UIViewAnimationLog::shared().records()) {
    // Both tests must hold: a record that is not completed but is not running at this moment does
    // not count.
    if (!record.completed && record.isRunningAt(now)) return true;
  }
  return false;
}

bool NVXDemoPickerSession::listIsAtRest() const {
  auto overlay = list();
  auto table = listTable();
  if (!screenIsOnTop() || !overlay || !table || isAnimating()) return false;
  auto overlayView = overlay->view();
  // The list may sit at most half a point below its resting top: y = 0.4 passes, y = 300 while it
  // slides up does not.
  if (overlayView->isHidden() || overlayView->frame().origin.y > 0.5) return false;
  return !table->isTracking() && !table->isDragging() && !table->isDecelerating();
}

std::size_t NVXDemoPickerSession::restingPlaceCount() const {
  if (!listIsAtRest() || listShowsError()) return 0;
  const auto& places = list()->places();
  return places ? places->size() : 0;
}

bool NVXDemoPickerSession::listShowsError() const {
  auto overlay = list();
  return overlay && screenIsOnTop() && overlay->showsRetryableErrorScreen();
}

bool NVXDemoPickerSession::listIsEmpty() const {
  auto overlay = list();
  // Null places do not count as empty; only a list that is there and has no entries does.
  return overlay && listIsAtRest() && !overlay->showsRetryableErrorScreen() && overlay->places() &&
         overlay->places()->empty();
}
