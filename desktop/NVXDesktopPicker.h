#pragma once

#include <functional>
#include <memory>
#include <string>

#include "placepicker/VorlenPlacePicker.h"

// The picker on a desktop: one call shows the modal picker in a window of the desktop (SDL2,
// drawn by the SDK's renderer), lets the person pick with the mouse and keyboard, and returns
// the outcome once the picker has closed. Without a display SDL's offscreen or dummy video
// driver (SDL_VIDEODRIVER=offscreen) still shows it, in a window nobody sees, for programs
// that play the user themselves through eachFrame. Main thread only.
struct NVXDesktopWindowOptions {
  // The simulated phone screen, in points, and its pixels a point.
  double width = 390;
  double height = 844;
  double scale = 2;
  // The window's title; empty: the picker's own title text.
  std::string title;
  // Runs once a frame while the picker shows, after the run loop's work: a program or a test
  // that plays the user acts here (see NVXPlacePickerTestDriver).
  std::function<void()> eachFrame;
  // Where the window's progress lines go; null: nowhere.
  std::function<void(const std::string&)> log;
};

struct NVXDesktopPickerOutcome {
  // The picker's result callback: (place, nothing) a pick, (nothing, nothing) a cancel (also
  // when the person closes the window), (nothing, error) a failure.
  std::shared_ptr<NVXPlace> place;
  std::shared_ptr<const NSError> error;
  // Not empty when no window could be shown, or it did not close properly: why. The picker
  // then delivered nothing.
  std::string windowProblem;
};

// Whether this build has the desktop window (the SDK found SDL2 when it was built).
bool NVXDesktopWindowIsAvailable();

NVXDesktopPickerOutcome NVXPickPlaceInDesktopWindow(std::shared_ptr<NVXPlacePickerConfig> config,
                                                    const NVXDesktopWindowOptions& options = {});
