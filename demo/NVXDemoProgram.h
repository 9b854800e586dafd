#pragma once

#include <string>
#include <vector>

// placepicker-demo from its arguments to its exit status: reads the options, presents the
// picker over the places client's default data, shows it in a window or plays a scripted
// session, and prints the outcome as one JSON line on standard output. Everything else a
// person may want to know goes to standard error, each line starting "placepicker-demo: ".
class NVXDemoProgram {
 public:
  // Exit statuses (the sysexits values where one fits).
  static constexpr int kExitOK = 0;
  static constexpr int kExitSessionFailed = 1;
  static constexpr int kExitPickerError = 2;
  static constexpr int kExitUsage = 64;
  static constexpr int kExitBadScript = 65;
  static constexpr int kExitUnreadableScript = 66;

  // The arguments after the program name.
  static int run(const std::vector<std::string>& arguments);

  NVXDemoProgram() = delete;
};
