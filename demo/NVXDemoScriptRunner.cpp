/*
 * Plays commands one after another, logging each before it runs and stopping at the first that
 * answers with a problem. perform() passes a command to the simulated user, the clock or
 * screenshot(), and an empty string from any of them means success. Both ways out of run() pass
 * through close(), so the picker has been given its chance to end before the result is returned.
 */
#include "demo/NVXDemoScriptRunner.h"

#include <filesystem>

#include "demo/NVXDemoFrameRenderer.h"
#include "demo/NVXDemoPickerSession.h"
#include "demo/NVXDemoSessionClock.h"
#include "demo/NVXDemoUser.h"
#include "platform/uikit/UIWindow.h"

NVXDemoScriptRunner::Result NVXDemoScriptRunner::run(
    const std::vector<NVXDemoScriptCommand>& commands, const std::string& scriptName) {
  Result result;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const auto& command = commands[i];
    // Looked at before each command, since the one before may have closed the picker. That is no
    // failure: with five commands and an outcome after the second, i is 2 and the log speaks of 3
    // lines not played.
    if (session_.outcome()) {
      say("the picker closed; " + std::to_string(commands.size() - i) +
          " later line(s) from line " + std::to_string(command.line) + " on were not played");
      break;
    }
    say("line " + std::to_string(command.line) + ": " + command.source);
    std::string problem = perform(command);
    if (!problem.empty()) {
      result.failure = scriptName + ":" + std::to_string(command.line) + ": " + problem;
      // The outcome is left unset even if closing produces one, because a failed session must not
      // look like a finished one.
      close();
      return result;
    }
  }
  close();
  result.outcome = session_.outcome();
  if (!result.outcome) result.failure = scriptName + ": the picker did not close";
  return result;
}

std::string NVXDemoScriptRunner::perform(const NVXDemoScriptCommand& command) {
  // Made anew for each command, so what lasts between commands lives in the session and the clock.
  NVXDemoUser user(session_, clock_);
  switch (command.kind) {
    case NVXDemoScriptCommandKind::Location:
      return user.deliverLocation({command.first, command.second});
    case NVXDemoScriptCommandKind::Pan:
      return user.pan(command.first, command.second);
    case NVXDemoScriptCommandKind::WaitResults:
      return user.waitForResults();
    case NVXDemoScriptCommandKind::Wait:
      clock_.advanceBy(command.first);
      return {};
    case NVXDemoScriptCommandKind::TapRow:
      return user.tapRow(command.index);
    case NVXDemoScriptCommandKind::TapMarker:
      return user.tapMarker(command.index);
    case NVXDemoScriptCommandKind::Search:
      return user.search(command.text);
    case NVXDemoScriptCommandKind::ChooseSuggestion:
      return user.chooseSuggestion(command.index);
    case NVXDemoScriptCommandKind::Cancel:
      return user.cancel();
    case NVXDemoScriptCommandKind::Back:
      return user.back();
    case NVXDemoScriptCommandKind::Screenshot:
      return screenshot(command.text);
  }
  return "unknown command";
}

std::string NVXDemoScriptRunner::screenshot(const std::string& path) {
  // Two different obstacles share this exit: a run without a renderer, and a renderer that is not
  // available at all. The message tells which.
  if (!renderer_ || !NVXDemoFrameRenderer::isAvailable())
    return NVXDemoFrameRenderer::isAvailable() ? "this session has no renderer for screenshots"
                                               : NVXDemoFrameRenderer::unavailableReason();
  // Runs what earlier commands left ready, so the picture shows their effect, without moving
  // session time.
  clock_.runTurns();
  auto window = session_.window();
  if (!window) return "the picker is not showing: nothing to take a screenshot of";
  std::string problem = renderer_->writePNG(*window, clock_.now(), path);
  if (!problem.empty()) return "screenshot: " + problem;
  // The overload with an error code does not throw a filesystem error, so a path that cannot be
  // made absolute does not undo a screenshot already written.
  std::error_code ignored;
  say("screenshot written to " + std::filesystem::absolute(path, ignored).string());
  return {};
}

void NVXDemoScriptRunner::close() {
  // An outcome may be there before the picker has ended, so the wait below is needed with or
  // without a cancel. Its result is dropped; run() judges by the outcome.
  if (!session_.outcome()) session_.cancel();
  clock_.waitUntil([this] { return session_.hasEnded(); }, kCloseTimeout);
}
