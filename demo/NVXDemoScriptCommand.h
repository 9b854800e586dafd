#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What one line of a demo script asks the simulated user to do.
enum class NVXDemoScriptCommandKind {
  Location,          // location LAT LON: a device location fix
  Pan,               // pan DX DY: a drag on the open map above the list, in points
  WaitResults,       // wait results: until the list shows places and has come to rest
  Wait,              // wait SECONDS
  TapRow,            // tap row N: 0 is the top (focused) row, N >= 1 the N-th place below it
  TapMarker,         // tap marker N: the N-th result marker on the map, in the list's order
  Search,            // search TEXT: the search button, then TEXT typed into the search field
  ChooseSuggestion,  // choose suggestion N: the N-th suggestion of the text search, from 0
  Cancel,            // cancel: the picker is cancelled, as closing the window does
  Back,              // back: the navigation bar's left control
  Screenshot,        // screenshot PATH: the current frame as a PNG
};

// One command with its arguments; which fields count depends on the kind.
struct NVXDemoScriptCommand {
  NVXDemoScriptCommandKind kind = NVXDemoScriptCommandKind::WaitResults;
  // 1-based line of the script.
  int line = 0;
  // Location: latitude and longitude. Pan: dx and dy. Wait: seconds in first.
  double first = 0;
  double second = 0;
  // TapRow, TapMarker, ChooseSuggestion.
  int64_t index = 0;
  // Search: the text. Screenshot: the path.
  std::string text;
  // The line as written, without surrounding blanks, for messages.
  std::string source;
};

// Why a script was refused: the first bad line and what is wrong with it.
struct NVXDemoScriptError {
  int line = 0;
  std::string message;
};

// A whole script, or the first error in it.
struct NVXDemoScript {
  std::vector<NVXDemoScriptCommand> commands;
  std::optional<NVXDemoScriptError> error;
};
