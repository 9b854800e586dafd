/*
 * Shows the modal picker in a desktop window, blocks until it ends, and folds the result into one
 * struct. A problem with the window itself goes to windowProblem and leaves place and error null.
 * In a build without the window, the call only reports that reason.
 */
#include "desktop/NVXDesktopPicker.h"

#include "demo/NVXDemoPickerSession.h"
#include "placepicker/resources/NVXPlacePickerResources.h"
#include "platform/uikit/UIScreen.h"

#if NVX_DEMO_HAS_WINDOW
#include "demo/NVXDemoWindow.h"
#endif

bool NVXDesktopWindowIsAvailable() {
#if NVX_DEMO_HAS_WINDOW
  return true;
#else
  return false;
#endif
}

NVXDesktopPickerOutcome NVXPickPlaceInDesktopWindow(std::shared_ptr<NVXPlacePickerConfig> config,
                                                    const NVXDesktopWindowOptions& options) {
  NVXDesktopPickerOutcome outcome;
#if NVX_DEMO_HAS_WINDOW
  // The negated test also refuses NaN, which fails every comparison.
  if (!(options.width > 0 && options.height > 0 && options.scale > 0)) {
    outcome.windowProblem = "the screen's size and scale must be positive";
    return outcome;
  }
  // The main screen is shared, so this reaches beyond the call. The defaults, 390 by 844 points at
  // scale 2, give 780 by 1688 pixels.
  auto screen = UIScreen::mainScreen();
  screen->setBounds(CGRectMake(0, 0, options.width, options.height));
  screen->setScale(options.scale);
  auto log = options.log ? options.log : [](const std::string&) {};
  std::string problem;
  // Frames are not recorded, and the map gets no place dots.
  auto window = NVXDemoWindow::openForScreen({options.width, options.height, options.scale},
                                             false, nullptr, log, problem);
  if (!window) {
    outcome.windowProblem = problem;
    return outcome;
  }
  // Made first, so that the title is in the configuration's language.
  NVXDemoPickerSession session(std::move(config));
  window->setTitle(options.title.empty() ? NVXPlacePickerResources::sharedResources()->stringForID(
                                               NVXPlacePickerStringTitle)
                                         : options.title);
  session.present();
  auto result = window->run(session, nullptr, options.eachFrame);
  // No outcome means the loop gave up. A cancel does have one, with place and error both null, and
  // passes on below.
  if (!result.outcome) {
    outcome.windowProblem = result.failure;
    return outcome;
  }
  outcome.place = result.outcome->place;
  outcome.error = result.outcome->error;
#else
  (void)config;
  (void)options;
  outcome.windowProblem = "the SDK was built without SDL2, so it has no desktop window";
#endif
  return outcome;
}
