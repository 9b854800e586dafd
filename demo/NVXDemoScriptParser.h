#pragma once

#include <string_view>
#include <variant>

#include "demo/NVXDemoScriptCommand.h"

// Reads the demo's script format: one command per line, words separated by blanks. Blank
// lines and lines whose first non-blank character is '#' are skipped; there are no comments
// after a command, so a search text may hold '#'. Keywords are lower case. A line ending in
// "\r\n" reads as one ending in "\n".
//
//   location LAT LON        degrees, latitude -90..90, longitude -180..180
//   pan DX DY               points; the finger moves at least 10 points (less would be a tap)
//   wait results            until the list shows places at rest (with a timeout)
//   wait SECONDS            more than 0, at most 600
//   tap row N               0 = the top (focused) row, N >= 1 = the N-th place below it
//   tap marker N            from 0, the result markers in the list's order
//   search TEXT             the rest of the line, not empty
//   choose suggestion N     from 0
//   cancel
//   back
//   screenshot PATH         the rest of the line, not empty
class NVXDemoScriptParser {
 public:
  static constexpr double kMaxWaitSeconds = 600;
  static constexpr double kMinPanDistance = 10;
  static constexpr int64_t kMaxIndex = 100000;

  // Every command, or the first bad line.
  static NVXDemoScript parseText(std::string_view text);
  // One line (numbered for the command and the message): a command, nothing for a blank or
  // comment line, or what is wrong.
  using LineResult = std::variant<std::monostate, NVXDemoScriptCommand, NVXDemoScriptError>;
  static LineResult parseLine(std::string_view line, int lineNumber);

  NVXDemoScriptParser() = delete;
};
