#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "demo/NVXDemoOutcome.h"
#include "demo/NVXDemoScriptCommand.h"

class NVXDemoFrameRenderer;
class NVXDemoPickerSession;
class NVXDemoSessionClock;

// Plays a script against a presented picker: each command through the simulated user, in
// order, until the picker closes or the script ends (which cancels the picker). A command
// that cannot be done stops the session: the picker is cancelled and the failure names the
// script's line.
class NVXDemoScriptRunner {
 public:
  using Sink = std::function<void(const std::string& line)>;

  struct Result {
    // How the picker ended; none when the session failed.
    std::optional<NVXDemoOutcome> outcome;
    // "<script>:<line>: <what stood in the way>"; empty on success.
    std::string failure;
  };

  // How long the picker gets to close after its outcome or a cancel.
  static constexpr double kCloseTimeout = 5;

  // The renderer may be null: screenshots are then refused.
  NVXDemoScriptRunner(NVXDemoPickerSession& session, NVXDemoSessionClock& clock,
                      NVXDemoFrameRenderer* renderer, Sink log)
      : session_(session), clock_(clock), renderer_(renderer), log_(std::move(log)) {}

  Result run(const std::vector<NVXDemoScriptCommand>& commands, const std::string& scriptName);

 private:
  std::string perform(const NVXDemoScriptCommand& command);
  std::string screenshot(const std::string& path);
  // Cancels the picker if it still shows and lets it close.
  void close();
  void say(const std::string& line) const {
    if (log_) log_(line);
  }

  NVXDemoPickerSession& session_;
  NVXDemoSessionClock& clock_;
  NVXDemoFrameRenderer* renderer_;
  Sink log_;
};
