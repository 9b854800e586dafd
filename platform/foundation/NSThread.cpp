#include "platform/foundation/NSThread.h"

#include <thread>

namespace {
// Static initialisation runs on the thread that starts the program.
const std::thread::id kMainThreadId = std::this_thread::get_id();
}  // namespace

bool NSThread::isMainThread() {
  return std::this_thread::get_id() == kMainThreadId;
}
