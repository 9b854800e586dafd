/*
 * Words developer messages and sends them through writeLine, to the installed sink or else to
 * standard error. The sink is one process-wide value guarded by sinkMutex(); both are
 * function-local statics, created at first use, so logging also works while other static objects
 * are still being built.
 */
#include "sdk/places/NVXDeveloperLog.h"

#include <cstdio>
#include <mutex>

#include "platform/uikit/UIViewController.h"
#include "sdk/places/NVXSDKName.h"

namespace {

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

NVXDeveloperLogSink& currentSink() {
  static NVXDeveloperLogSink sink;
  return sink;
}

void writeLine(const std::string& line) {
  // The sink is copied under the lock and called after its release, so a sink that itself logs or
  // installs another sink does not deadlock on this non-recursive mutex.
  NVXDeveloperLogSink sink;
  {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink = currentSink();
  }
  if (sink) {
    sink(line);
    return;
  }
  // Text and line break go out in one fwrite, so that lines from several threads do not split
  // between the two.
  std::string withNewline = line + "\n";
  std::fwrite(withNewline.data(), 1, withNewline.size(), stderr);
}

}  // namespace

NVXDeveloperLogSink NVXDeveloperLogSetSink(NVXDeveloperLogSink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  NVXDeveloperLogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

void NVXLogDeveloperMessageImpl(const std::string& message) {
  writeLine(message);
}

void NVXReportErrorInternal(int domain, int code, int subcode, int file, int line,
                            const std::string& format, const std::vector<std::string>& arguments) {
  writeLine(NVXLocaraSDKName() + " internal error " + std::to_string(domain) + "." +
            std::to_string(code) + "." + std::to_string(subcode) + " at " + std::to_string(file) +
            ":" + std::to_string(line) + ": " + NSStringFromFormatArguments(format, arguments));
}

void NVXViewControllerLogMissingDelegate(const UIViewController& controller) {
  writeLine(NVXLocaraSDKName() + ": " + controller.className() +
            " has no delegate; set one before presenting it, or its results are lost.");
}
