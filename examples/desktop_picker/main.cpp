// Shows the picker in a desktop window, in German, with the device standing at Zürich main
// station, and prints the outcome. A person picks with the mouse; with --play SHOT.png the
// program plays the user instead: once the list shows places it draws the window into
// SHOT.png and taps the first place below the top row (without a display, run it with
// SDL_VIDEODRIVER=offscreen).
//
//   desktop_picker [--play SHOT.png] [--db places.db]
#include <cstdio>
#include <cstring>
#include <string>

#include "desktop/NVXDesktopPicker.h"
#include "desktop/NVXWindowImage.h"
#include "placepicker/testing/NVXPlacePickerTestDriver.h"
#include "platform/uikit/UIApplication.h"

int main(int argc, char** argv) {
  std::string shot;
  NVXPlacePickerSettings settings;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--play") == 0) shot = argv[i + 1];
    else if (std::strcmp(argv[i], "--db") == 0) settings.placesDatabasePath = argv[i + 1];
  }
  settings.language = "de";
  // The application's own positioning would feed this source; here one fix.
  settings.locationSource = NVXLocationSource::init();
  settings.locationSource->deliverLocation(CLLocation::initWithLatitudeLongitude(47.3779, 8.5403));
  // No viewport: the map opens on the device location.
  auto config = NVXPlacePickerConfig::initWithViewportSearchTypeSettings(nullptr, 1, settings);

  NVXDesktopWindowOptions options;
  options.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  NVXPlacePickerTestDriver user;
  bool tapped = false;
  std::string problem;
  if (!shot.empty()) {
    options.eachFrame = [&] {
      if (tapped || user.rowNames().size() < 2) return;
      auto window = UIApplication::sharedApplication()->keyWindow();
      problem = window ? NVXWriteWindowPNG(*window, shot) : "no window";
      if (problem.empty()) problem = user.tapRowAtIndex(1);
      tapped = true;
    };
  }

  auto outcome = NVXPickPlaceInDesktopWindow(config, options);
  if (!problem.empty()) std::fprintf(stderr, "playing the user: %s\n", problem.c_str());
  if (!outcome.windowProblem.empty()) {
    std::fprintf(stderr, "no window: %s\n", outcome.windowProblem.c_str());
    return 1;
  }
  if (outcome.place) {
    std::printf("picked %s: %s\n", outcome.place->name().c_str(),
                outcome.place->formattedAddress().value_or("").c_str());
  } else if (outcome.error) {
    std::printf("failed: %s\n", outcome.error->description().c_str());
    return 2;
  } else {
    std::printf("cancelled\n");
  }
  return problem.empty() ? 0 : 1;
}
