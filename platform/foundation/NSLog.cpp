/*
 * Sends messages to a replaceable sink, or to stderr when none is set; one mutex guards the sink.
 */
#include "platform/foundation/NSLog.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex& logMutex() {
  static std::mutex mutex;
  return mutex;
}

NSLogSink& currentSink() {
  static NSLogSink sink;
  return sink;
}

}  // namespace

void NSLog(const std::string& message) {
  NSLogSink sink;
  {
    std::lock_guard<std::mutex> lock(logMutex());
    // Copied so that the sink runs unlocked and can call back in here without a deadlock.
    sink = currentSink();
  }
  if (sink) {
    sink(message);
    return;
  }
  std::fprintf(stderr, "%s\n", message.c_str());
}

NSLogSink NSLogSetSink(NSLogSink sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  NSLogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}
