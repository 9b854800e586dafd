/*
 * Takes the demo from its arguments to an exit status. run() checks the options, applies them to
 * the shared screen, location source and places client, and then shows the picker in a window or
 * plays a script. That setup has to come first, because both paths read those shared objects when
 * they build their session. showWindow() may decline with -1, and run() then plays the built-in
 * script. Either path reports a finished pick through printOutcome() on standard output, while
 * messages go to standard error through say().
 */
#include "demo/NVXDemoProgram.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "demo/NVXDemoBuiltInSession.h"
#include "demo/NVXDemoFrameRecorder.h"
#include "demo/NVXDemoFrameRenderer.h"
#include "demo/NVXDemoObservedBackend.h"
#include "demo/NVXDemoOptionsParser.h"
#include "demo/NVXDemoPickerSession.h"
#include "demo/NVXDemoPlacesService.h"
#include "demo/NVXDemoPlaceDots.h"
#include "demo/NVXDemoProgressReporter.h"
#include "demo/NVXDemoScriptParser.h"
#include "demo/NVXDemoScriptRunner.h"
#include "demo/NVXDemoSessionClock.h"
#include "demo/NVXDemoTexts.h"
#include "placepicker/VorlenPlacePicker.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIScreen.h"
#include "sdk/maps/NVXLocationSource.h"
#include "sdk/places/NVXEmbeddedPlacesBackend.h"
#include "sdk/places/NVXInMemoryPlacesBackend.h"
#include "sdk/places/NVXNetworkPlacesBackend.h"

#ifndef NVX_DEMO_HAS_WINDOW
#define NVX_DEMO_HAS_WINDOW 0
#endif
#if NVX_DEMO_HAS_WINDOW
#include "demo/NVXDemoWindow.h"
#endif

namespace {

void say(const std::string& line) {
  std::cerr << "placepicker-demo: " << line << std::endl;
}

// The outcome's own status is only tested for zero; the number returned comes from the program's
// constants.
int printOutcome(const NVXDemoOutcome& outcome) {
  std::cout << outcome.json() << std::endl;
  return outcome.exitStatus() == 0 ? NVXDemoProgram::kExitOK : NVXDemoProgram::kExitPickerError;
}

// The script to play and the name its messages carry, or (after telling why) the exit status
// for a script that cannot be played.
struct LoadedScript {
  NVXDemoScript script;
  std::string name;
  int failureStatus = 0;
};

LoadedScript loadScript(const NVXDemoOptions& options) {
  LoadedScript loaded;
  std::string text;
  if (options.scriptPath) {
    loaded.name = *options.scriptPath;
    // With an error code passed in, is_directory() does not throw; a missing path gives false and
    // is caught by the stream test below.
    std::error_code ignored;
    bool folder = std::filesystem::is_directory(*options.scriptPath, ignored);
    std::ifstream file(*options.scriptPath, std::ios::binary);
    std::ostringstream contents;
    // An empty file sets the fail bit on contents, not on file, so it goes on to the parser as
    // empty text.
    if (file && !folder) contents << file.rdbuf();
    if (!file || file.bad() || folder) {
      say("cannot read the script " + loaded.name + (folder ? ": it is a folder" : ""));
      loaded.failureStatus = NVXDemoProgram::kExitUnreadableScript;
      return loaded;
    }
    text = contents.str();
  } else {
    loaded.name = "built-in session";
    // The built-in text depends on whether frames can be drawn in this build.
    text = NVXDemoBuiltInSession::scriptText(NVXDemoFrameRenderer::isAvailable());
  }
  loaded.script = NVXDemoScriptParser::parseText(text);
  if (loaded.script.error) {
    say(loaded.name + ":" + std::to_string(loaded.script.error->line) + ": " +
        loaded.script.error->message);
    loaded.failureStatus = NVXDemoProgram::kExitBadScript;
  }
  return loaded;
}

std::shared_ptr<NVXPlacePickerConfig> configFor(const NVXDemoOptions& options) {
  return NVXPlacePickerConfig::initWithViewportSearchType(options.viewport, options.searchType);
}

int playScript(const NVXDemoOptions& options, const LoadedScript& loaded,
               const std::shared_ptr<NVXPlacesAreaQuery>& placeDots,
               NVXDemoFrameRecorder* recorder) {
  // Declared first, so that it is destroyed after the reporter, clock and runner that refer to it.
  NVXDemoPickerSession session(configFor(options));
  NVXDemoProgressReporter progress(session, say);
  std::unique_ptr<NVXDemoFrameRenderer> renderer;
  if (NVXDemoFrameRenderer::isAvailable())
    renderer = std::make_unique<NVXDemoFrameRenderer>(UIScreen::mainScreen()->scale(), placeDots);
  bool recorderFailureTold = false;
  // The default backend, watched so that the session's clock waits for its thread.
  auto client = NVXPlacesClient::sharedClient();
  // Wraps whichever backend run() left on the shared client, and is installed before present() so
  // that the picker's searches go through it.
  auto backend = NVXDemoObservedBackend::initWithBackend(client->backend());
  client->setBackend(backend);
  // The first callback reports progress and then records a frame, if there is a recorder, a
  // renderer and a visible window; the second tells the clock whether the backend is still busy.
  NVXDemoSessionClock clock(
      [&](double time) {
        progress.check();
        auto window = session.window();
        if (!recorder || !renderer || !window) return;
        // Recording is tried again at the next call, but its failure is told only once.
        if (!recorder->record(renderer->render(*window, time)) && !recorderFailureTold) {
          say("frames are no longer written: " + recorder->failure());
          recorderFailureTold = true;
        }
      },
      [backend] { return backend->isWorking(); });
  session.present();
  clock.runTurns();
  // What the picker shows now is told before the next line is played.
  NVXDemoScriptRunner runner(session, clock, renderer.get(), [&](const std::string& line) {
    progress.check();
    say(line);
  });
  auto result = runner.run(loaded.script.commands, loaded.name);
  // Tells what changed after the last script message, before the closing lines are printed.
  progress.check();
  if (recorder && recorder->count() > 0)
    say(std::to_string(recorder->count()) + " frames written to " + recorder->folder());
  // An empty failure is taken to mean that the outcome is set, since it is dereferenced below
  // without another test.
  if (!result.failure.empty()) {
    say(result.failure);
    return NVXDemoProgram::kExitSessionFailed;
  }
  return printOutcome(*result.outcome);
}

// Shows the picker in a window when there is a display; returns -1 (after saying why) when
// there is none, so that the built-in session plays instead.
int showWindow(const NVXDemoOptions& options, const std::shared_ptr<NVXPlacesAreaQuery>& placeDots,
               NVXDemoFrameRecorder* recorder) {
#if NVX_DEMO_HAS_WINDOW
  // A display problem skips the opening, and a failed opening fills in the same string, so both
  // cases meet in the test for a null window below.
  std::string problem = NVXDemoWindow::displayProblem();
  std::unique_ptr<NVXDemoWindow> window;
  if (problem.empty()) {
    auto screen = UIScreen::mainScreen();
    NVXDemoScreenSize size{screen->bounds().size.width, screen->bounds().size.height,
                           screen->scale()};
    window = NVXDemoWindow::openForScreen(size, recorder != nullptr, placeDots, say, problem);
  }
  if (!window) {
    say(problem + "; playing the built-in session instead");
    return -1;
  }
  NVXDemoPickerSession session(configFor(options));
  session.present();
  auto result = window->run(session, recorder);
  // Released here and not at the return, so that the window is gone before the results are
  // printed.
  window.reset();
  if (recorder && recorder->count() > 0)
    say(std::to_string(recorder->count()) + " frames written to " + recorder->folder());
  // Here the missing outcome marks the failure, unlike in playScript(), which tests the failure
  // text.
  if (!result.outcome) {
    say(result.failure);
    return NVXDemoProgram::kExitSessionFailed;
  }
  return printOutcome(*result.outcome);
#else
  (void)options;
  (void)placeDots;
  (void)recorder;
  say(NVXDemoFrameRenderer::isAvailable()
          ? "this placepicker-demo was built without SDL2, so it has no window; playing the "
            "built-in session instead"
          : std::string(NVXDemoFrameRenderer::unavailableReason()) +
                "; playing the built-in session instead");
  return -1;
#endif
}

}  // namespace

int NVXDemoProgram::run(const std::vector<std::string>& arguments) {
  auto parsed = NVXDemoOptionsParser::parseArguments(arguments);
  if (!parsed.error.empty()) {
    say(parsed.error);
    std::cerr << "Try 'placepicker-demo --help'." << std::endl;
    return kExitUsage;
  }
  const NVXDemoOptions& options = parsed.options;
  if (options.help) {
    std::cout << NVXDemoOptionsParser::usageText();
    return kExitOK;
  }
  // Refused early, because without a renderer playScript() would record no frames.
  if (options.framesFolder && !NVXDemoFrameRenderer::isAvailable()) {
    say(std::string("--frames: ") + NVXDemoFrameRenderer::unavailableReason());
    return kExitUsage;
  }
  std::unique_ptr<NVXDemoFrameRecorder> recorder;
  if (options.framesFolder) {
    std::string problem;
    recorder = NVXDemoFrameRecorder::recorderForFolder(*options.framesFolder, problem);
    if (!recorder) {
      say("--frames: " + problem);
      return kExitUsage;
    }
  }
  if (std::dynamic_pointer_cast<NVXInMemoryPlacesBackend>(
          NVXPlacesClient::sharedClient()->backend()))
    say("no places database found: answering from the sample places of central Zurich; "
        "make data (tools/setup-data.sh) builds the full one");
  // Read before anything shows, so that a bad script is refused at once.
  bool wantsWindow = !options.scriptPath && !options.noWindow;
  LoadedScript loaded;
  // When a window is wanted the script waits, since it is needed only if showWindow() declines.
  if (!wantsWindow) {
    loaded = loadScript(options);
    if (loaded.failureStatus) return loaded.failureStatus;
  }

  if (options.language) {
    // The override is set even if the language has a problem; the problem is told and the run goes
    // on.
    NSBundle::setPreferredLanguagesOverride({{*options.language}});
    if (std::string problem = NVXDemoLanguageProblem(*options.language); !problem.empty())
      say(problem);
  }
  if (options.screen) {
    auto screen = UIScreen::mainScreen();
    // Bounds are in points and the scale is kept apart: 400 by 800 at scale 2 makes 800 by 1600
    // pixels.
    screen->setBounds(CGRectMake(0, 0, options.screen->width, options.screen->height));
    screen->setScale(options.screen->scale);
  }
  if (options.darkAppearance) UIScreen::mainScreen()->setUserInterfaceStyle(UIUserInterfaceStyleDark);
  if (options.location) {
    // Delivered before any session exists, so the source already has the position when the picker
    // starts.
    NVXLocationSource::sharedSource()->deliverLocation(CLLocation::initWithLatitudeLongitude(
        options.location->latitude, options.location->longitude));
  }

  if (options.databasePath) {
    std::error_code ignored;
    // False for a missing path and for a folder alike, and the error code keeps it from throwing.
    if (!std::filesystem::is_regular_file(*options.databasePath, ignored)) {
      say("--db " + *options.databasePath + ": there is no such file");
      return kExitUsage;
    }
    NVXPlacesClient::sharedClient()->setBackend(
        NVXEmbeddedPlacesBackend::initWithDatabasePath(*options.databasePath));
  }
  if (options.placesServiceURL) {
    std::string problem;
    auto network = NVXDemoNetworkPlacesBackend(*options.placesServiceURL, options.placesKeyFile,
                                               std::getenv("NVX_PLACES_CLIENT_KEY"), problem);
    if (!network) {
      say(problem);
      return kExitUsage;
    }
    // Comes after the database step, so with both options present this backend is the one that
    // stays.
    NVXPlacesClient::sharedClient()->setBackend(network);
  }

  // The map's place dots come from the file the picker answers from; only drawn maps need them.
  std::shared_ptr<NVXPlacesAreaQuery> placeDots;
  // Asked once the backend is final, but before playScript() puts its observer in front of it,
  // because areaQueryForBackend() looks at the backend's type.
  if (NVXDemoFrameRenderer::isAvailable())
    placeDots =
        NVXDemoPlaceDots::areaQueryForBackend(NVXPlacesClient::sharedClient()->backend(), say);

  if (wantsWindow) {
    int status = showWindow(options, placeDots, recorder.get());
    // Zero and above are real exit statuses. After -1, loadScript() picks the built-in session,
    // since a window is wanted only when no script path was given.
    if (status >= 0) return status;
    loaded = loadScript(options);
    if (loaded.failureStatus) return loaded.failureStatus;
  }
  return playScript(options, loaded, placeDots, recorder.get());
}
