#pragma once

// The main thread is the thread that started the program; it owns the main run loop.
class NSThread {
 public:
  static bool isMainThread();
};
