#pragma once

#include <cstddef>
#include <functional>
#include <string>

class NVXDemoPickerSession;

// Tells a person (on standard error) what the picker shows as it changes: the picker on
// screen, each list of places that comes to rest and where, the error panel, an empty answer,
// the text search, the end. Checked once a frame; each state is told once when it begins.
class NVXDemoProgressReporter {
 public:
  using Sink = std::function<void(const std::string& line)>;

  NVXDemoProgressReporter(const NVXDemoPickerSession& session, Sink sink)
      : session_(session), sink_(std::move(sink)) {}

  void check();

 private:
  enum class State { Waiting, Shown, Places, Error, Empty, TextSearch, Ended };

  State currentState() const;
  std::string describe(State state) const;

  const NVXDemoPickerSession& session_;
  Sink sink_;
  State told_ = State::Waiting;
};
