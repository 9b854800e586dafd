#pragma once

#include <memory>
#include <optional>

#include "demo/NVXDemoOutcome.h"

class NVXMapView;
class NVXPlaceListOverlayViewController;
class NVXPlacePicker;
class NVXPlacePickerConfig;
class NVXPlacePickerContentViewController;
class UINavigationBar;
class UINavigationController;
class UITableView;
class UIWindow;

// One presentation of the modal picker, and the parts of its screen a user sees and touches.
// Every finder returns nullptr while the part is not there (before the presentation, after it
// ended, or while another screen is on top where that matters). Main thread only.
class NVXDemoPickerSession {
 public:
  explicit NVXDemoPickerSession(std::shared_ptr<NVXPlacePickerConfig> config);
  ~NVXDemoPickerSession();
  NVXDemoPickerSession(const NVXDemoPickerSession&) = delete;
  NVXDemoPickerSession& operator=(const NVXDemoPickerSession&) = delete;

  // Asks for a place.
  void present();
  // What closing the window does: the picker is cancelled (nothing once an outcome is known).
  void cancel();

  // The outcome, once the picker delivered it.
  const std::optional<NVXDemoOutcome>& outcome() const;
  // Whether the picker's window has gone after the outcome.
  bool hasEnded() const;

  // The picker's window while it shows.
  std::shared_ptr<UIWindow> window() const;
  std::shared_ptr<NVXPlacePickerContentViewController> screen() const;
  // Whether the picker screen (not the text search) is on top and its push has finished.
  bool screenIsOnTop() const;
  std::shared_ptr<NVXMapView> map() const;
  std::shared_ptr<NVXPlaceListOverlayViewController> list() const;
  std::shared_ptr<UITableView> listTable() const;
  std::shared_ptr<UINavigationController> navigation() const;
  std::shared_ptr<UINavigationBar> navigationBar() const;

  // What a person sees. The list is at rest when it is on screen, nothing is animating and
  // it is not being scrolled.
  bool isAnimating() const;
  bool listIsAtRest() const;
  // The number of places the search found, while the list shows them at rest; 0 otherwise.
  std::size_t restingPlaceCount() const;
  // The list shows its error panel (the search failed; it offers to try again).
  bool listShowsError() const;
  // Whether the search under the pin answered with no places at all.
  bool listIsEmpty() const;

 private:
  // Written by the picker's callbacks, which share it: a session that goes first leaves them
  // nothing dangling.
  struct State {
    std::optional<NVXDemoOutcome> outcome;
    bool ended = false;
  };

  std::shared_ptr<NVXPlacePicker> picker_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};
