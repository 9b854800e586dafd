#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "placepicker/api/NVXPlacePickerConfig.h"
#include "placepicker/outside/Places.h"
#include "placepicker/screen/NVXPlacePickerContentViewControllerDelegate.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"

class NVXPlacePickerContentViewController;  // the picker screen, inside the module

// Receives the outcome: (place, nothing) for a pick, (nothing, nothing) for a cancel and
// (nothing, error) for a failure.
using NVXPlaceResultCallback =
    std::function<void(std::shared_ptr<NVXPlace>, std::shared_ptr<const NSError>)>;
using NVXPlacePickerDidDisappearCallback = std::function<void()>;

// The one-call picker: shows the picker screen full-screen in a window of its own, inside a
// navigation stack over an empty underlay, hands the outcome to the result callback and, once
// the window is gone, calls the did-disappear callback. It holds itself while it shows, so the
// application may drop it right after asking. Main thread only.
class NVXPlacePicker final : public NSObject,
                             public NVXPlacePickerContentViewControllerDelegate,
                             public UINavigationControllerDelegate {
 public:
  // Never fails; a refused configuration (a viewport present but not valid) makes every pick
  // request answer error -3.
  static std::shared_ptr<NVXPlacePicker> initWithConfig(
      std::shared_ptr<NVXPlacePickerConfig> config);

  void pickPlaceWithCallback(NVXPlaceResultCallback callback);
  // Off the main thread this raises NSException "NVXThreadException" (unless the configuration
  // was refused, which is answered from any thread). While a presentation shows, a further
  // request gets error -4 and its own did-disappear callback at once.
  void pickPlaceWithResultCallbackDidDisappearCallback(
      NVXPlaceResultCallback callback, NVXPlacePickerDidDisappearCallback didDisappearCallback);

  const std::shared_ptr<NVXPlacePickerConfig>& config() const { return config_; }
  const std::shared_ptr<NVXPlacePickerContentViewController>& placePickerController() const {
    return placePickerController_;
  }
  bool pushAnimationHasFinished() const { return pushAnimationHasFinished_; }

  // The screen's reports.
  void placePickerContentViewControllerDidPickPlace(
      NVXPlacePickerContentViewController& screen, const std::shared_ptr<NVXPlace>& place) override;
  void placePickerContentViewControllerDidFailWithError(
      NVXPlacePickerContentViewController& screen,
      const std::shared_ptr<const NSError>& error) override;
  void placePickerContentViewControllerDidCancel(
      NVXPlacePickerContentViewController& screen) override;
  // The navigation stack's reports.
  void navigationControllerDidShowViewControllerAnimated(
      const std::shared_ptr<UINavigationController>& navigationController,
      const std::shared_ptr<UIViewController>& shown, bool animated) override;

 private:
  friend class NVXPlacePickerTestAccess;
  NVXPlacePicker() = default;

  // Delivers a pick (or, with nothing, a cancel) once per presentation.
  void placePickerDidSelectPlace(const std::shared_ptr<NVXPlace>& place);
  // Runs the action once the screen has been shown in this presentation.
  void onPushAnimationCompletion(std::function<void()> action);
  void dismissImmediately();

  std::shared_ptr<UIViewController> underlayViewController_;
  std::shared_ptr<UIWindow> placePickerWindow_;
  NVXPlaceResultCallback completionCallback_;
  NVXPlacePickerDidDisappearCallback didDisappearCallback_;
  std::shared_ptr<const NSError> initError_;
  std::shared_ptr<NVXPlacesClient> client_;
  bool placeHasBeenPicked_ = false;
  std::shared_ptr<NVXPlacePicker> selfRetainer_;
  std::vector<std::function<void()>> pushAnimationCompleted_;
  bool pushAnimationHasFinished_ = false;
  std::shared_ptr<NVXPlacePickerConfig> config_;
  std::shared_ptr<NVXPlacePickerContentViewController> placePickerController_;
};
