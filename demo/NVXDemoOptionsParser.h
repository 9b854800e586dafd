#pragma once

#include <string>
#include <vector>

#include "demo/NVXDemoOptions.h"

// Reads placepicker-demo's command line. Each option takes its value as the next argument or
// after '=' (--location=47.37,8.54); a later option replaces an earlier one. Values are
// checked here, so that a bad one is refused before anything starts.
class NVXDemoOptionsParser {
 public:
  // The arguments after the program name.
  static NVXDemoOptionsParseResult parseArguments(const std::vector<std::string>& arguments);
  // The --help text.
  static std::string usageText();

  static constexpr double kMinScreenPoints = 200;
  static constexpr double kMaxScreenPoints = 4000;
  static constexpr double kMaxScreenScale = 4;

  NVXDemoOptionsParser() = delete;
};
