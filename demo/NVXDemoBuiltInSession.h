#pragma once

#include <string>

// The session played when there is no display and no script: the places around the device,
// a look at them (kept as a screenshot when the program can draw), a pan to the next street,
// and a pick of the first place listed below the top row.
class NVXDemoBuiltInSession {
 public:
  // Where the screenshot goes, relative to the current folder.
  static constexpr const char* kScreenshotPath = "placepicker-demo.png";

  // The script; `withScreenshot` adds the screenshot line.
  static std::string scriptText(bool withScreenshot);

  NVXDemoBuiltInSession() = delete;
};
