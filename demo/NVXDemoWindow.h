#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "demo/NVXDemoOptions.h"
#include "demo/NVXDemoOutcome.h"

class NVXDemoFrameRecorder;
class NVXDemoPickerSession;
class NVXPlacesAreaQuery;

// The demo on a real display: an SDL window showing the picker's window at up to 60 frames a
// second, scaled to fit the display, on the main run loop's real clock. A person's input
// becomes touches in window coordinates: a left-button drag is a finger, a click a tap, the
// wheel a two-finger pinch about the pointer (held while the wheel turns) or, over a list, a
// scroll of it; a touch screen's fingers are fingers; typed text, Backspace and Return go to
// the text field being edited; Escape taps the navigation bar's back (or Cancel) control;
// closing the window cancels. The keyboard also works as NVXDemoKeyboard says: Tab moves a
// focus ring through the map, its markers, the buttons and the rows, arrows move it from row to
// row or pan the map, Return taps what it is on, + and - zoom. Resizing the window resizes the
// screen (at the same pixels a point), and the picker is laid out again for it.
class NVXDemoWindow {
 public:
  using Sink = std::function<void(const std::string& line)>;

  struct Result {
    // How the picker ended; none when the loop had to give up (then see failure).
    std::optional<NVXDemoOutcome> outcome;
    std::string failure;
  };

  // Whether the program was built with the window.
  static bool isAvailable();
  // Why there is no window to open, without trying: empty when a display is named in the
  // environment.
  static std::string displayProblem();

  // Opens the window for the screen, or returns nullptr and why. `recordsFrames` makes the
  // frames go through an image that can also be written out. The map shows the places of
  // `placeDots` (which may be null) as dots.
  static std::unique_ptr<NVXDemoWindow> openForScreen(const NVXDemoScreenSize& screen,
                                                      bool recordsFrames,
                                                      std::shared_ptr<NVXPlacesAreaQuery> placeDots,
                                                      Sink log, std::string& error);
  ~NVXDemoWindow();
  NVXDemoWindow(const NVXDemoWindow&) = delete;
  NVXDemoWindow& operator=(const NVXDemoWindow&) = delete;

  // The window's title ("Place Picker Demo", in the user's language, unless set).
  void setTitle(const std::string& title);
  // Shows the presented session until its picker has closed. The recorder may be null;
  // `eachFrame`, when given, runs once a frame after the run loop's work (a program that plays
  // the user acts there).
  Result run(NVXDemoPickerSession& session, NVXDemoFrameRecorder* recorder,
             const std::function<void()>& eachFrame = {});

  struct Parts;

 private:
  explicit NVXDemoWindow(std::unique_ptr<Parts> parts);

  std::unique_ptr<Parts> parts_;
};
